#include "dialogs/RecordListScanner.h"

#include <limits>

std::optional<std::optional<RecordList>> RecordListScanner::scan(const QString &text)
{
    RecordListScanner scanner(text);
    RecordList records;
    bool spoilt = false;
    if (!scanner.list(records, spoilt))
        return std::nullopt;
    if (spoilt)
        return std::optional<RecordList>();
    return std::optional<RecordList>(std::move(records));
}

RecordListScanner::RecordListScanner(const QString &text)
    : at(text.constData())
    , end(text.constData() + text.size())
{
}

// The whole text must be read before a spoilt record decides anything: a text that is not JSON
// further on is QJsonDocument's to report.
bool RecordListScanner::list(RecordList &records, bool &spoilt)
{
    skipBlanks();
    if (!take('['))
        return false;
    skipBlanks();
    if (!take(']')) {
        do {
            skipBlanks();
            if (!record(records, spoilt))
                return false;
            skipBlanks();
        } while (take(','));
        if (!take(']'))
            return false;
    }
    skipBlanks();
    return atEnd();
}

bool RecordListScanner::record(RecordList &records, bool &spoilt)
{
    if (!take('{'))
        return false;
    static const QLatin1String known[] = { QLatin1String("Create"), QLatin1String("PersonId"),
        QLatin1String("ActualCost"), QLatin1String("Balance") };
    Value read[4];
    bool seen[4] = {};
    skipBlanks();
    if (!take('}')) {
        do {
            skipBlanks();
            QStringView key;
            QString escapedKey;
            if (!string(key, escapedKey))
                return false;
            skipBlanks();
            if (!take(':'))
                return false;
            skipBlanks();
            int slot = 0;
            while (slot < 4 && key != known[slot])
                ++slot;
            Value skipped;
            if (!value(slot < 4 ? read[slot] : skipped))
                return false;
            if (slot < 4) {
                if (seen[slot])
                    return false; // which of two QJsonObject keeps is its own affair
                seen[slot] = true;
            }
            skipBlanks();
        } while (take(','));
        if (!take('}'))
            return false;
    }
    if (spoilt)
        return true;
    // As QJsonValue reads them: a string that is none is empty, a number that is none (or not
    // an int) is 0.
    const auto text
        = [](const Value &v) { return v.kind == Kind::Text ? v.text.toString() : QString(); };
    const auto whole = [](const Value &v) {
        const bool fits = v.kind == Kind::Number && v.number >= std::numeric_limits<int>::min()
            && v.number <= std::numeric_limits<int>::max();
        return fits ? int(v.number) : 0;
    };
    const std::optional<QString> time = RecordList::shownTime(text(read[0]));
    if (!time) {
        spoilt = true;
        return true;
    }
    records.total += whole(read[2]);
    records.rows.append({ *time, text(read[1]), whole(read[3]) });
    return true;
}

bool RecordListScanner::value(Value &into)
{
    if (atEnd())
        return false;
    const QChar c = *at;
    if (c == QLatin1Char('"')) {
        into.kind = Kind::Text;
        return string(into.text, into.escaped);
    }
    if (c == QLatin1Char('-') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
        into.kind = Kind::Number;
        return number(into.number);
    }
    into.kind = Kind::Other;
    return word("true") || word("false") || word("null"); // objects and arrays: no answer
}

// The string as it stands in the text, or, when it holds escapes, in `escaped` with them
// resolved (and `view` over that).
bool RecordListScanner::string(QStringView &view, QString &escaped)
{
    if (!take('"'))
        return false;
    const QChar *start = at;
    bool hasEscapes = false;
    for (;;) {
        if (atEnd())
            return false;
        const ushort c = at->unicode();
        if (c == '"')
            break;
        if (c < 0x20 || QChar::isSurrogate(c))
            return false;
        if (c != '\\') {
            ++at;
            continue;
        }
        // An escape: the text so far, then the escaped character; \u is left to QJsonDocument.
        hasEscapes = true;
        escaped.append(start, int(at - start));
        if (++at == end)
            return false;
        static const char escapes[] = "\"\"\\\\//b\bf\fn\nr\rt\t";
        const char *found = nullptr;
        for (const char *e = escapes; *e; e += 2) {
            if (at->unicode() == uchar(e[0]))
                found = e;
        }
        if (!found)
            return false;
        escaped.append(QLatin1Char(found[1]));
        start = ++at;
    }
    if (hasEscapes) {
        escaped.append(start, int(at - start));
        view = escaped;
    } else {
        view = QStringView(start, at - start);
    }
    ++at;
    return true;
}

// Whole numbers only: fractions and exponents are QJsonDocument's, and so are numbers of more
// digits than a qint64 surely holds and the leading zeros JSON does not allow.
bool RecordListScanner::number(qint64 &into)
{
    const bool negative = take('-');
    const QChar *digits = at;
    qint64 value = 0;
    while (!atEnd() && at->unicode() >= '0' && at->unicode() <= '9') {
        if (at - digits == 18)
            return false;
        value = value * 10 + (at->unicode() - '0');
        ++at;
    }
    const int count = int(at - digits);
    if (count == 0 || (count > 1 && digits->unicode() == '0'))
        return false;
    if (!atEnd() && (at->unicode() == '.' || at->unicode() == 'e' || at->unicode() == 'E'))
        return false;
    into = negative ? -value : value;
    return true;
}

bool RecordListScanner::word(const char *literal)
{
    const QChar *p = at;
    for (; *literal; ++literal, ++p) {
        if (p == end || p->unicode() != uchar(*literal))
            return false;
    }
    at = p;
    return true;
}

void RecordListScanner::skipBlanks()
{
    while (!atEnd()
        && (*at == QLatin1Char(' ') || *at == QLatin1Char('\t') || *at == QLatin1Char('\n')
            || *at == QLatin1Char('\r')))
        ++at;
}

bool RecordListScanner::take(char c)
{
    if (atEnd() || *at != QLatin1Char(c))
        return false;
    ++at;
    return true;
}
