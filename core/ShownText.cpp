/*
 * Runs both entry points through one filter that works on single UTF-16 units; they differ only in
 * whether a newline survives.
 */
#include "core/ShownText.h"

namespace shownText {

namespace {

bool isBidiControl(char16_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

QString withoutControls(const QString &text, bool keepLineBreaks)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        const bool lineBreak = c == QLatin1Char('\n');
        // A newline is itself a control character, hence its exemption: "a\tb\r\nc" displays as
        // "ab\nc" and prints as "abc".
        if ((lineBreak && keepLineBreaks)
            || (c.category() != QChar::Other_Control && !isBidiControl(c.unicode())))
            kept.append(c);
    }
    return kept;
}

} // namespace

QString forDisplay(const QString &text)
{
    return withoutControls(text, true);
}

QString forConsole(const QString &text)
{
    return withoutControls(text, false);
}

} // namespace shownText
