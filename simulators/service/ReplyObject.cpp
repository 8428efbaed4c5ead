/*
 * Builds a JSON object out of members already turned into JSON text. The insert overloads and
 * insertString hand that text to insertJson, which keeps m_members sorted by name, and toJson and
 * toJsonText join it through written(), differing only in the string type returned. Values go out
 * as given, so insertString relies on its caller for a complete, quoted string.
 */
#include "simulators/service/ReplyObject.h"

#include "simulators/service/JsonText.h"

#include <algorithm>

void ReplyObject::insert(const char *name, int value)
{
    insertJson(name, QByteArray::number(value));
}

void ReplyObject::insert(const char *name, const QString &value)
{
    QByteArray json;
    JsonText::appendString(json, value.toUtf8());
    insertJson(name, std::move(json));
}

void ReplyObject::insertString(const char *name, QByteArray jsonString)
{
    insertJson(name, std::move(jsonString));
}

void ReplyObject::insertJson(const char *name, QByteArray json)
{
    const QByteArray key(name);
    const auto at = std::lower_bound(m_members.begin(), m_members.end(), key,
        [](const auto &member, const QByteArray &wanted) { return member.first < wanted; });
    // A name given again keeps its place and takes the later value, so no name appears twice.
    if (at != m_members.end() && at->first == key)
        at->second = std::move(json);
    else
        m_members.insert(at, { key, std::move(json) });
}

QByteArray ReplyObject::toJson() const
{
    return written<QByteArray>();
}

std::string ReplyObject::toJsonText() const
{
    return written<std::string>();
}

template <typename Text> Text ReplyObject::written() const
{
    // Braces, and per member its quoted name, a colon and a comma (one too many).
    int size = 2;
    // For {"a":1} this reserves 2 + 1 + 1 + 4 = 8 bytes, and 7 are written.
    for (const auto &[name, value] : m_members)
        size += name.size() + value.size() + 4;
    Text json;
    json.reserve(size);
    json += '{';
    for (const auto &[name, value] : m_members) {
        if (json.size() > 1)
            json += ',';
        json += '"';
        json.append(name.constData(), name.size());
        json.append("\":", 2);
        json.append(value.constData(), value.size());
    }
    json += '}';
    return json;
}
