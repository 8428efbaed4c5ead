/*
 * Turns photos into Base64 text and back, and draws a sample face. Incoming text must decode and
 * its bytes pass the picture check, or nothing is returned; outgoing bytes are encoded in one go
 * and then cut into lines.
 */
#include "simulators/service/PhotoData.h"

#include "service/PictureLoader.h"
#include "simulators/service/Base64Text.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

std::optional<QByteArray> PhotoData::decodePicture(const QByteArray &base64)
{
    const auto bytes = Base64Text::decode(base64);
    // The header tells the format and size, which is all the rule asks: no decoding.
    if (!bytes || !PictureLoader::isWithinBound(*bytes))
        return std::nullopt;
    return bytes;
}

QByteArray PhotoData::wrappedBase64(const QByteArray &bytes)
{
    const QByteArray text = bytes.toBase64();
    QByteArray wrapped;
    // Two bytes for each 76 characters is one in 38: 200 characters reserve 207 bytes and need
    // 204, for two breaks.
    wrapped.reserve(text.size() + text.size() / 38 + 2);
    for (int i = 0; i < text.size(); i += 76) {
        // Breaks go between lines only, so the text does not end in one.
        if (i > 0)
            wrapped.append("\r\n");
        wrapped.append(text.mid(i, 76));
    }
    return wrapped;
}

QByteArray PhotoData::sampleFaceJpeg()
{
    QImage image(102, 126, QImage::Format_RGB32);
    image.fill(QColor(200, 220, 240));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 40, 50));
    painter.drawEllipse(QRectF(21, 14, 60, 56)); // hair
    painter.setBrush(QColor(240, 205, 170));
    painter.drawEllipse(QRectF(26, 24, 50, 62)); // face
    painter.drawRect(QRectF(43, 82, 16, 14)); // neck
    painter.setBrush(QColor(60, 90, 150));
    painter.drawEllipse(QRectF(6, 92, 90, 70)); // shoulders
    painter.setBrush(QColor(30, 30, 30));
    painter.drawEllipse(QRectF(38, 48, 7, 5));
    painter.drawEllipse(QRectF(57, 48, 7, 5));
    painter.setPen(QPen(QColor(170, 80, 80), 2));
    // Angles are in sixteenths of a degree, counter-clockwise from three o'clock: 200 to 340
    // degrees is the lower curve, a smile.
    painter.drawArc(QRectF(42, 62, 18, 10), 200 * 16, 140 * 16);
    painter.end();

    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return jpeg;
}
