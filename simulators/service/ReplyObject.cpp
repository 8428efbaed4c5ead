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

void ReplyObject::insertEscaped(const char *name, const QByteArray &escapedText)
{
    QByteArray json;
    json.reserve(escapedText.size() + 2);
    json.append('"').append(escapedText).append('"');
    insertJson(name, std::move(json));
}

void ReplyObject::insertJson(const char *name, QByteArray json)
{
    const QByteArray key(name);
    const auto at = std::lower_bound(m_members.begin(), m_members.end(), key,
        [](const auto &member, const QByteArray &wanted) { return member.first < wanted; });
    if (at != m_members.end() && at->first == key)
        at->second = std::move(json);
    else
        m_members.insert(at, { key, std::move(json) });
}

QByteArray ReplyObject::toJson() const
{
    QByteArray json("{");
    for (const auto &[name, value] : m_members) {
        if (json.size() > 1)
            json += ',';
        json.append('"').append(name).append("\":").append(value);
    }
    json += '}';
    return json;
}
