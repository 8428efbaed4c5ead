#include "simulators/service/Base64Text.h"

#include <QtEndian>

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// Decodes up to `count` blocks of 32 digits from `at` into 24 bytes each at `next`, for as long
// as a whole block is digits, and tells how many it decoded. Writes 32 bytes for each block: the
// caller leaves room for 8 beyond the last.
using BlockDecoder = std::size_t (*)(const char *at, std::size_t count, char *next);

std::size_t noBlocks(const char *, std::size_t, char *)
{
    return 0;
}

#if defined(__x86_64__)
#define VESKAR_AVX2 __attribute__((target("avx2"), always_inline)) inline

// 0xFF in each byte of `bytes` from `low` to `high`. Signed bytes: anything from 0x80 up is
// below every range.
VESKAR_AVX2 __m256i within(__m256i bytes, char low, char high)
{
    return _mm256_and_si256(_mm256_cmpgt_epi8(bytes, _mm256_set1_epi8(char(low - 1))),
        _mm256_cmpgt_epi8(_mm256_set1_epi8(char(high + 1)), bytes));
}

// `add` in each byte of one kind of digit: what turns its letter into its value.
VESKAR_AVX2 __m256i offset(__m256i kind, int add)
{
    return _mm256_and_si256(kind, _mm256_set1_epi8(char(add)));
}

// AVX2: 32 digits tested and turned into their six bits at once, then packed.
__attribute__((target("avx2"))) std::size_t avx2Blocks(
    const char *at, std::size_t count, char *next)
{
    const __m256i plusSign = _mm256_set1_epi8('+');
    const __m256i slashSign = _mm256_set1_epi8('/');
    const __m256i pairWeights = _mm256_set1_epi32(0x01400140);
    const __m256i groupWeights = _mm256_set1_epi32(0x00011000);
    const __m256i byteOrder = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1,
        -1, 2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i laneOrder = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
    std::size_t block = 0;
    for (; block < count; ++block, at += 32, next += 24) {
        const __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at));
        const __m256i upper = within(text, 'A', 'Z');
        const __m256i lower = within(text, 'a', 'z');
        const __m256i digit = within(text, '0', '9');
        const __m256i plus = _mm256_cmpeq_epi8(text, plusSign);
        const __m256i slash = _mm256_cmpeq_epi8(text, slashSign);
        const __m256i valid = _mm256_or_si256(
            _mm256_or_si256(upper, lower), _mm256_or_si256(digit, _mm256_or_si256(plus, slash)));
        if (_mm256_movemask_epi8(valid) != -1)
            break; // the scalar loop looks at this block
        const __m256i add
            = _mm256_or_si256(_mm256_or_si256(offset(upper, -'A'), offset(lower, 26 - 'a')),
                _mm256_or_si256(offset(digit, 52 - '0'),
                    _mm256_or_si256(offset(plus, 62 - '+'), offset(slash, 63 - '/'))));
        const __m256i values = _mm256_add_epi8(text, add);
        // Two digits into twelve bits in each 16-bit lane, two of those into 24 in each 32-bit.
        const __m256i pairs = _mm256_maddubs_epi16(values, pairWeights);
        const __m256i groups = _mm256_madd_epi16(pairs, groupWeights);
        // The three bytes of each group, most significant first, packed to the front.
        const __m256i packed
            = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(groups, byteOrder), laneOrder);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(next), packed);
    }
    return block;
}
#endif

BlockDecoder blockDecoder()
{
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2"))
        return avx2Blocks;
#endif
    return noBlocks;
}

} // namespace

std::optional<QByteArray> Base64Text::decode(const QByteArray &text)
{
    static const std::array<signed char, 256> table = makeTable();
    static const GroupTables groups;
    static const BlockDecoder blocks = blockDecoder();
    const auto digit = [](char c) { return table[static_cast<unsigned char>(c)]; };
    QByteArray out(text.size() / 4 * 3 + 3, Qt::Uninitialized);
    char *next = out.data();
    quint32 group = 0;
    int digits = 0; // of the group being read
    int pads = 0;
    const char *at = text.constData();
    const char *const end = at + text.size();
    while (at < end) {
        // The bulk of a photo a block at a time, stopping 16 digits short of the end: the output
        // then has room for what a block writes beyond its 24 bytes.
        if (digits == 0 && pads == 0 && end - at >= 48) {
            const std::size_t decoded = blocks(at, std::size_t(end - at - 16) / 32, next);
            at += 32 * decoded;
            next += 24 * decoded;
        }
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
