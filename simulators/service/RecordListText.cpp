#include "simulators/service/RecordListText.h"

#include "simulators/service/JsonText.h"

#include <algorithm>
#include <charconv>

namespace {

template <int size> void appendLiteral(QByteArray &out, const char (&text)[size])
{
    out.append(text, size - 1);
}

void appendNumber(QByteArray &out, qint64 number)
{
    char digits[24];
    const char *const end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, int(end - digits));
}

} // namespace

RecordListText::RecordListText()
    : m_text("[")
{
}

void RecordListText::add(
    qint64 actualCost, qint64 balance, const QByteArray &created, const QByteArray &personId)
{
    if (m_text.size() > 1)
        m_text.append(',');
    // The members' quotes as they stand inside the data string.
    appendLiteral(m_text, "{\\\"ActualCost\\\":");
    appendNumber(m_text, actualCost);
    appendLiteral(m_text, ",\\\"Balance\\\":");
    appendNumber(m_text, balance);
    appendLiteral(m_text, ",\\\"Create\\\":");
    const int time = m_text.size();
    JsonText::appendNestedString(m_text, created);
    // Escaping writes no blank: the one here is the time's own.
    std::replace(m_text.begin() + time, m_text.end(), ' ', 'T');
    appendLiteral(m_text, ",\\\"PersonId\\\":");
    JsonText::appendNestedString(m_text, personId);
    m_text.append('}');
}

QByteArray RecordListText::take()
{
    m_text.append(']');
    QByteArray text;
    text.swap(m_text);
    m_text = "[";
    return text;
}
