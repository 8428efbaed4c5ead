#include "service/PictureLoader.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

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

// libpng reserves what a chunk declares (up to 2 GB) before it finds the file shorter, so every
// chunk must lie within the file, up to the IEND without which no PNG loads.
bool pngChunksFit(const QByteArray &bytes)
{
    const int signatureSize = 8;
    const int chunkFrame = 12; // length, type and CRC around the data
    for (qint64 at = signatureSize; at + 8 <= bytes.size();) {
        const auto *chunk = reinterpret_cast<const uchar *>(bytes.constData() + at);
        const qint64 next = at + chunkFrame + qFromBigEndian<quint32>(chunk);
        if (next > bytes.size())
            return false;
        if (bytes.mid(int(at) + 4, 4) == "IEND")
            return true;
        at = next;
    }
    return false;
}

bool headerWithinBound(QImageReader &reader, const QByteArray &bytes)
{
    return isSane(reader) && (reader.format() != "png" || pngChunksFit(bytes));
}

} // namespace

bool PictureLoader::isWithinBound(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return headerWithinBound(reader, bytes);
}

QImage PictureLoader::load(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!headerWithinBound(reader, bytes))
        return {};
    return reader.read();
}
