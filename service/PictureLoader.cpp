#include "service/PictureLoader.h"

#include <QBuffer>
#include <QImageReader>

namespace {

// Formats whose header states the size of the one picture they hold. A GIF's header gives only
// its screen, and a frame inside may be far larger.
bool isTrustedFormat(const QByteArray &format)
{
    return format == "png" || format == "jpeg" || format == "bmp";
}

bool isSane(const QSize &size)
{
    return size.isValid() && !size.isEmpty() && size.width() <= PictureLoader::maxSide
        && size.height() <= PictureLoader::maxSide;
}

} // namespace

bool PictureLoader::isWithinBound(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return isTrustedFormat(reader.format()) && isSane(reader.size());
}

QImage PictureLoader::load(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!isTrustedFormat(reader.format()) || !isSane(reader.size()))
        return {};
    return reader.read();
}
