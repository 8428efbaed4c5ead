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
    QByteArray out(text.size() / 4 * 3 + 3, Qt::Uninitialized);
    char *next = out.data();
    quint32 group = 0;
    int digits = 0; // of the group being read
    int pads = 0;
    for (const char c : text) {
        const signed char value = table[static_cast<unsigned char>(c)];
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
