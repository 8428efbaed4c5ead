#include "simulators/service/Base64Text.h"

#include <array>

namespace {

const signed char invalid = -1;
const signed char lineBreak = -2;
const signed char padding = -3;

std::array<signed char, 256> makeTable()
{
    std::array<signed char, 256> table;
    table.fill(invalid);
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    table['\r'] = lineBreak;
    table['\n'] = lineBreak;
    table['='] = padding;
    return table;
}

} // namespace

std::optional<QByteArray> Base64Text::decode(const QByteArray &text)
{
    static const std::array<signed char, 256> table = makeTable();
    const auto digit = [](char c) { return table[static_cast<unsigned char>(c)]; };
    QByteArray out(text.size() / 4 * 3 + 3, Qt::Uninitialized);
    char *next = out.data();
    quint32 group = 0;
    int digits = 0; // of the group being read
    int pads = 0;
    const char *at = text.constData();
    const char *const end = at + text.size();
    while (at < end) {
        // Whole groups of four digits, the bulk of any photo, without looking at each alone.
        while (digits == 0 && pads == 0 && end - at >= 4) {
            const int a = digit(at[0]);
            const int b = digit(at[1]);
            const int c = digit(at[2]);
            const int d = digit(at[3]);
            if ((a | b | c | d) < 0)
                break;
            const quint32 whole
                = quint32(a) << 18 | quint32(b) << 12 | quint32(c) << 6 | quint32(d);
            *next++ = char(whole >> 16);
            *next++ = char(whole >> 8);
            *next++ = char(whole);
            at += 4;
        }
        if (at == end)
            break;
        const signed char value = digit(*at++);
        if (value >= 0 && pads == 0) {
            group = group << 6 | quint32(value);
            if (++digits == 4) {
                *next++ = char(group >> 16);
                *next++ = char(group >> 8);
                *next++ = char(group);
                digits = 0;
                group = 0;
            }
        } else if (value == padding) {
            ++pads;
        } else if (value != lineBreak) {
            return std::nullopt;
        }
    }
    // A last group of two or three digits holds one or two bytes; padding only completes it.
    if (digits == 1 || (pads > 0 && (digits < 2 || digits + pads != 4)))
        return std::nullopt;
    if (digits >= 2)
        *next++ = char(group >> (digits == 2 ? 4 : 10));
    if (digits == 3)
        *next++ = char(group >> 2);
    out.truncate(int(next - out.data()));
    return out;
}
