#include "simulators/service/Base64Text.h"

#include <QtEndian>

#include <array>
#include <cstring>

namespace {

const signed char invalid = -1;
const signed char lineBreak = -2;
const signed char padding = -3;
const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::array<signed char, 256> makeTable()
{
    std::array<signed char, 256> table;
    table.fill(invalid);
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    table['\r'] = lineBreak;
    table['\n'] = lineBreak;
    table['='] = padding;
    return table;
}

// For whole groups of four digits: each digit's six bits already in their place of the three
// bytes (written big-endian), and a high bit for anything that is no digit, so that a group
// costs four lookups and one test.
struct GroupTables
{
    static constexpr quint32 notADigit = 0x80000000u;

    GroupTables()
    {
        for (auto &table : shifted)
            table.fill(notADigit);
        for (quint32 i = 0; i < 64; ++i) {
            const auto c = static_cast<unsigned char>(alphabet[i]);
            shifted[0][c] = i << 18;
            shifted[1][c] = i << 12;
            shifted[2][c] = i << 6;
            shifted[3][c] = i;
        }
    }

    quint32 group(const char *at) const
    {
        return shifted[0][static_cast<unsigned char>(at[0])]
            | shifted[1][static_cast<unsigned char>(at[1])]
            | shifted[2][static_cast<unsigned char>(at[2])]
            | shifted[3][static_cast<unsigned char>(at[3])];
    }

    std::array<std::array<quint32, 256>, 4> shifted;
};

} // namespace

std::optional<QByteArray> Base64Text::decode(const QByteArray &text)
{
    static const std::array<signed char, 256> table = makeTable();
    static const GroupTables groups;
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
            const quint32 whole = groups.group(at);
            if (whole & GroupTables::notADigit)
                break;
            // Four bytes written, three kept: the output has room for one more group.
            const quint32 bytes = qToBigEndian(whole << 8);
            std::memcpy(next, &bytes, sizeof bytes);
            next += 3;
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
