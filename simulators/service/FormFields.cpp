#include "simulators/service/FormFields.h"

#include <QTextCodec>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

#if defined(__SSE2__)
const int stride = 16;

// Copies the `stride` bytes at `from` to `to` and tells how many come before the first '%' or
// '+' among them. Any byte from 0x80 up among them sets `high`.
int copyPlain(const char *from, char *to, int *high)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to), bytes);
    *high |= _mm_movemask_epi8(bytes);
    const int found = _mm_movemask_epi8(_mm_or_si128(
        _mm_cmpeq_epi8(bytes, _mm_set1_epi8('%')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('+'))));
    return found ? __builtin_ctz(unsigned(found)) : stride;
}
#else
const int stride = 8;

int copyPlain(const char *from, char *to, int *high)
{
    // The high bit of each byte that is '%' or '+', exact from the lowest (first) byte up to
    // the first one found (the classic test for a zero byte, applied to the word XORed with
    // each of the two).
    const quint64 ones = 0x0101010101010101ull;
    const quint64 highs = 0x8080808080808080ull;
    quint64 word;
    std::memcpy(&word, from, 8);
    std::memcpy(to, &word, 8);
    *high |= (word & highs) != 0;
    const quint64 percent = word ^ (ones * '%');
    const quint64 plus = word ^ (ones * '+');
    const quint64 found = (((percent - ones) & ~percent) | ((plus - ones) & ~plus)) & highs;
    return found ? __builtin_ctzll(found) / 8 : stride;
}
#endif

// The bytes of [from, to) with %XX and "+" decoded, or nothing for a malformed %. `ascii` tells
// whether they are all below 0x80, seen on the way: a photo needs no second look.
std::optional<QByteArray> percentDecoded(const char *from, const char *to, bool *ascii)
{
    // A byte from 0x80 up in [from, to) stands for itself (an escape is ASCII).
    int highBits = 0;
    QByteArray out(int(to - from), Qt::Uninitialized);
    char *next = out.data();
    const char *at = from;
    while (at < to) {
        // A stride at a time up to the next escape: most of a Base64 photo. The decoded text is
        // never longer than what is left, so the stride fits where it lands.
        if (to - at >= stride) {
            const int plain = copyPlain(at, next, &highBits);
            next += plain;
            at += plain;
            if (plain == stride)
                continue;
        }
        const char c = *at;
        if (c == '+') {
            *next++ = ' ';
        } else if (c != '%') {
            highBits |= c & 0x80;
            *next++ = c;
        } else {
            const int high = to - at > 1 ? hexValue(at[1]) : -1;
            const int low = to - at > 2 ? hexValue(at[2]) : -1;
            if (high < 0 || low < 0)
                return std::nullopt;
            highBits |= high & 0x8; // its first digit 8 or more: the byte is from 0x80 up
            *next++ = char(high * 16 + low);
            at += 2;
        }
        ++at;
    }
    out.truncate(int(next - out.data()));
    *ascii = highBits == 0;
    return out;
}

bool isUtf8(const QByteArray &bytes)
{
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

const char *find(const char *from, const char *to, char c)
{
    const void *found = std::memchr(from, c, size_t(to - from));
    return found ? static_cast<const char *>(found) : to;
}

} // namespace

std::optional<FormFields> FormFields::parse(const QByteArray &encoded, QString *error)
{
    // Walked in place: a body with two photos is half a megabyte, not worth copying per pair.
    FormFields fields;
    const char *const end = encoded.constData() + encoded.size();
    for (const char *pair = encoded.constData(); pair < end;) {
        const char *const pairEnd = find(pair, end, '&');
        if (pairEnd == pair) {
            ++pair;
            continue;
        }
        const char *const eq = find(pair, pairEnd, '=');
        bool nameAscii = true;
        bool valueAscii = true;
        const auto name = percentDecoded(pair, eq, &nameAscii);
        const auto value
            = eq < pairEnd ? percentDecoded(eq + 1, pairEnd, &valueAscii) : QByteArray();
        if (!name || !value) {
            *error = QStringLiteral("百分号编码不正确");
            return std::nullopt;
        }
        if ((!nameAscii && !isUtf8(*name)) || name->isEmpty()) {
            *error = QStringLiteral("参数名不正确");
            return std::nullopt;
        }
        const QString key = QString::fromUtf8(*name);
        if (fields.m_values.contains(key)) {
            *error = QStringLiteral("参数 %1 重复").arg(key);
            return std::nullopt;
        }
        fields.m_values.insert(key, *value);
        if (!valueAscii)
            fields.m_beyondAscii.insert(key);
        pair = pairEnd + 1;
    }
    return fields;
}

bool FormFields::contains(const QString &name) const
{
    return m_values.contains(name);
}

QString FormFields::value(const QString &name) const
{
    return QString::fromUtf8(m_values.value(name));
}

QByteArray FormFields::bytes(const QString &name) const
{
    return m_values.value(name);
}

QString FormFields::checkNames(const QStringList &required, const QStringList &optional) const
{
    for (const QString &name : required) {
        if (!m_values.contains(name))
            return QStringLiteral("缺少参数 %1").arg(name);
    }
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        if (!required.contains(it.key()) && !optional.contains(it.key()))
            return QStringLiteral("未知参数 %1").arg(it.key());
    }
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        if (m_beyondAscii.contains(it.key()) && !isUtf8(it.value()))
            return QStringLiteral("参数 %1 不是 UTF-8 文本").arg(it.key());
    }
    return {};
}
