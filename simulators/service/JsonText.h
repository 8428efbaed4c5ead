#ifndef VESKAR_JSONTEXT_H
#define VESKAR_JSONTEXT_H

#include <QByteArray>

#include <string_view>

// JSON string literals written straight from UTF-8 bytes, escaped exactly as QJsonDocument
// writes them, for replies too large to build as QJsonValues: the record list of a day is a
// megabyte of text that would otherwise pass through UTF-16 and back.
class JsonText
{
public:
    // Appends `text` to `out` escaped, as the content of a JSON string without its quotes.
    static void appendEscaped(QByteArray &out, const QByteArray &text);
    // Appends `text` as a quoted JSON string.
    static void appendString(QByteArray &out, const QByteArray &text);
    // Appends the content of the JSON string of `text` (without its quotes), escaped again as
    // the content of a JSON string: what a string inside JSON text becomes when that text is
    // itself sent as a string.
    static void appendNestedEscaped(QByteArray &out, const QByteArray &text);
    // Whether `text` comes out of both escapings unchanged: ASCII without quotes, backslashes
    // or controls, as record times and identity numbers are.
    static bool isPlain(std::string_view text);
};

#endif // VESKAR_JSONTEXT_H
