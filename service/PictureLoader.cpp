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

QSize PictureLoader::headerSize(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

bool PictureLoader::isWithinBound(const QByteArray &bytes)
{
    return isSane(headerSize(bytes));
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
