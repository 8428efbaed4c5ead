#include "simulators/service/FormFields.h"

#include <QTextCodec>

#include <algorithm>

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

std::optional<QByteArray> percentDecoded(const QByteArray &text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    char *next = out.data();
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            *next++ = text[i] == '+' ? ' ' : text[i];
            continue;
        }
        const int high = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0)
            return std::nullopt;
        *next++ = char(high * 16 + low);
        i += 2;
    }
    out.truncate(int(next - out.data()));
    return out;
}

bool isAscii(const QByteArray &bytes)
{
    return std::all_of(
        bytes.cbegin(), bytes.cend(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isUtf8(const QByteArray &bytes)
{
    // Photos are long and plain ASCII: that answer needs no decoding.
    if (isAscii(bytes))
        return true;
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

} // namespace

std::optional<FormFields> FormFields::parse(const QByteArray &encoded, QString *error)
{
    FormFields fields;
    for (const QByteArray &pair : encoded.split('&')) {
        if (pair.isEmpty())
            continue;
        const int eq = pair.indexOf('=');
        const auto name = percentDecoded(eq < 0 ? pair : pair.left(eq));
        const auto value = percentDecoded(eq < 0 ? QByteArray() : pair.mid(eq + 1));
        if (!name || !value) {
            *error = QStringLiteral("百分号编码不正确");
            return std::nullopt;
        }
        if (!isUtf8(*name) || name->isEmpty()) {
            *error = QStringLiteral("参数名不正确");
            return std::nullopt;
        }
        const QString key = QString::fromUtf8(*name);
        if (fields.m_values.contains(key)) {
            *error = QStringLiteral("参数 %1 重复").arg(key);
            return std::nullopt;
        }
        fields.m_values.insert(key, *value);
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
        if (!isUtf8(it.value()))
            return QStringLiteral("参数 %1 不是 UTF-8 文本").arg(it.key());
    }
    return {};
}
