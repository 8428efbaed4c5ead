/*
 * Escapes UTF-8 text for JSON by copying the stretches between special bytes whole and writing an
 * escape for each special byte. Text is first made valid UTF-8, so bytes beyond ASCII can be
 * copied as they are. Escaping twice runs the same pass over its own output, and plain text skips
 * both passes.
 */
#include "simulators/service/JsonText.h"

#include <QString>

#include <algorithm>
#include <array>

namespace {

bool needsEscape(char c)
{
    // Unsigned, since a signed char would make bytes from 0x80 up negative and so pass for
    // controls.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || c == '"' || c == '\\';
}

// The letter after the backslash of a two-byte escape; 0 where \u00XX is written.
char shortEscape(char c)
{
    switch (c) {
    case '"':
        return '"';
    case '\\':
        return '\\';
    case '\b':
        return 'b';
    case '\f':
        return 'f';
    case '\n':
        return 'n';
    case '\r':
        return 'r';
    case '\t':
        return 't';
    default:
        return 0;
    }
}

bool isHigh(char c)
{
    return static_cast<unsigned char>(c) >= 0x80;
}

// Qt writes what it decoded: malformed UTF-8 comes out as replacement characters.
QByteArray decodable(const QByteArray &text)
{
    if (std::none_of(text.cbegin(), text.cend(), isHigh))
        return text;
    return QString::fromUtf8(text).toUtf8();
}

} // namespace

void JsonText::appendEscaped(QByteArray &out, const QByteArray &text)
{
    static const char hex[] = "0123456789abcdef";
    const QByteArray valid = decodable(text);
    const char *run = valid.constData();
    const char *const end = run + valid.size();
    for (const char *at = run; at < end; ++at) {
        if (!needsEscape(*at))
            continue;
        // Flushes the bytes before the special one; the next run starts after it, so the byte
        // itself is left out.
        out.append(run, int(at - run));
        run = at + 1;
        out.append('\\');
        if (const char letter = shortEscape(*at)) {
            out.append(letter);
        } else {
            const auto byte = static_cast<unsigned char>(*at);
            out.append("u00", 3).append(hex[byte >> 4]).append(hex[byte & 0xf]);
        }
    }
    out.append(run, int(end - run));
}

void JsonText::appendString(QByteArray &out, const QByteArray &text)
{
    out.append('"');
    appendEscaped(out, text);
    out.append('"');
}

void JsonText::appendNestedEscaped(QByteArray &out, const QByteArray &text)
{
    if (isPlain({ text.constData(), std::size_t(text.size()) })) {
        out.append(text);
        return;
    }
    QByteArray inner;
    // One quote becomes \" in the first pass and \\\" in the second.
    appendEscaped(inner, text);
    appendEscaped(out, inner);
}

bool JsonText::isPlain(std::string_view text)
{
    // A look-up per byte: a list asks it for 20,000 texts.
    static constexpr auto plain = [] {
        std::array<bool, 256> bytes {};
        for (int c = 0x20; c < 0x80; ++c)
            bytes[c] = c != '"' && c != '\\';
        return bytes;
    }();
    return std::all_of(
        text.cbegin(), text.cend(), [](char c) { return plain[static_cast<unsigned char>(c)]; });
}
