/*
 * Splits a captcha reply's text at its comma and decodes the second piece from Base64.
 */
#include "login/CaptchaData.h"

#include "service/PictureLoader.h"

#include <QStringList>

std::optional<CaptchaData> CaptchaData::parse(const QString &data)
{
    // Empty pieces count: ",QUJD" gives an empty id, "7,a,b" nothing.
    const QStringList pieces = data.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (pieces.size() != 2)
        return std::nullopt;
    return CaptchaData { pieces[0],
        PictureLoader::load(QByteArray::fromBase64(pieces[1].toLocal8Bit())) };
}
