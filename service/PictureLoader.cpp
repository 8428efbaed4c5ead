#include "service/PictureLoader.h"

#include <QBuffer>
#include <QImageReader>

namespace {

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
    return isSane(QImageReader(&buffer).size());
}

QImage PictureLoader::load(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!isSane(reader.size()))
        return {};
    return reader.read();
}
