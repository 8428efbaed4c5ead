#include "service/PictureLoader.h"

#include <QBuffer>
#include <QImageReader>

namespace {

// Formats whose header states the size that decoding makes. A GIF's does not: its frames may
// be larger than the screen its header declares.
const QByteArrayList boundedFormats { "png", "jpeg", "bmp" };

bool isSane(QImageReader &reader)
{
    const QSize size = reader.size();
    return boundedFormats.contains(reader.format()) && size.isValid() && !size.isEmpty()
        && size.width() <= PictureLoader::maxSide && size.height() <= PictureLoader::maxSide;
}

} // namespace

bool PictureLoader::isWithinBound(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return isSane(reader);
}

QImage PictureLoader::load(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!isSane(reader))
        return {};
    return reader.read();
}
