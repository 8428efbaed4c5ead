#include "simulators/service/RecordListText.h"

#include "simulators/service/JsonText.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

// A row's own text, the members' quotes as they stand inside the data string.
constexpr std::string_view costName = "{\\\"ActualCost\\\":";
constexpr std::string_view balanceName = ",\\\"Balance\\\":";
constexpr std::string_view createdName = ",\\\"Create\\\":\\\"";
constexpr std::string_view personIdName = "\\\",\\\"PersonId\\\":\\\"";
constexpr std::string_view rowEnd = "\\\"}";
constexpr std::string_view listStart = "\"[";
constexpr std::string_view listEnd = "]\"";
constexpr int numberBytes = 20; // the longest qint64 in decimal, its sign included
// Before a row: the list's start or a comma.
constexpr int fixedBytes = int(listStart.size() + costName.size() + balanceName.size()
                               + createdName.size() + personIdName.size() + rowEnd.size())
    + 2 * numberBytes;
constexpr int firstRoom = 64 * 1024;

char *put(char *at, std::string_view text)
{
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

char *putNumber(char *at, qint64 number)
{
    return std::to_chars(at, at + numberBytes, number).ptr;
}

QByteArray nestedEscaped(std::string_view text)
{
    QByteArray escaped;
    JsonText::appendNestedEscaped(escaped, QByteArray(text.data(), int(text.size())));
    return escaped;
}

std::string_view view(const QByteArray &bytes)
{
    return { bytes.constData(), std::size_t(bytes.size()) };
}

} // namespace

void RecordListText::add(
    qint64 actualCost, qint64 balance, std::string_view created, std::string_view personId)
{
    if (JsonText::isPlain(created) && JsonText::isPlain(personId)) {
        addRow(actualCost, balance, created, personId);
        return;
    }
    // Quotes, controls or bytes beyond ASCII: escaped for the list, then for the data string.
    addRow(actualCost, balance, view(nestedEscaped(created)), view(nestedEscaped(personId)));
}

QByteArray RecordListText::take()
{
    // The list's start comes with the first row: an empty list has none yet.
    char *const start = room(int(listStart.size() + listEnd.size()));
    char *at = start;
    if (m_size == 0)
        at = put(at, listStart);
    at = put(at, listEnd);
    m_text.resize(m_size + int(at - start));
    m_size = 0;
    QByteArray text;
    text.swap(m_text);
    return text;
}

void RecordListText::addRow(
    qint64 actualCost, qint64 balance, std::string_view created, std::string_view personId)
{
    char *const start = room(fixedBytes + int(created.size() + personId.size()));
    char *at = m_size == 0 ? put(start, listStart) : put(start, ",");
    at = putNumber(put(at, costName), actualCost);
    at = putNumber(put(at, balanceName), balance);
    char *const time = put(at, createdName);
    at = put(time, created);
    // Escaping writes no blank: the one here is the time's own.
    std::replace(time, at, ' ', 'T');
    at = put(put(put(at, personIdName), personId), rowEnd);
    m_size += int(at - start);
}

char *RecordListText::room(int bytes)
{
    if (m_size + bytes > m_text.size())
        m_text.resize(std::max({ m_size + bytes, 2 * m_text.size(), firstRoom }));
    return m_text.data() + m_size;
}
