#include "service/PictureLoader.h"

#include <QBuffer>
#include <QImageReader>

namespace {

// Formats whose header states the size that decoding makes. A GIF's does not: its frames may
// be larger than the screen its header declares.
const QByteArrayList boundedFormats { "png", "jpeg", "bmp" };

quint32 bigEndian32(const char *bytes)
{
    const auto *u = reinterpret_cast<const uchar *>(bytes);
    return quint32(u[0]) << 24 | quint32(u[1]) << 16 | quint32(u[2]) << 8 | quint32(u[3]);
}

// libpng sets aside what a chunk declares before reading it, so one small file that declares a
// chunk of gigabytes takes gigabytes: every chunk must lie inside the file, up to IEND.
bool pngChunksFit(const QByteArray &bytes)
{
    const int signature = 8;
    const int framing = 12; // length, type and CRC around each chunk's data
    for (qint64 at = signature; at + framing <= bytes.size();) {
        const qint64 length = bigEndian32(bytes.constData() + at);
        if (length > bytes.size() - at - framing)
            return false;
        if (bytes.mid(int(at) + 4, 4) == "IEND")
            return true;
        at += framing + length;
    }
    return false;
}

bool isSane(QImageReader &reader, const QByteArray &bytes)
{
    const QSize size = reader.size();
    return boundedFormats.contains(reader.format()) && size.isValid() && !size.isEmpty()
        && size.width() <= PictureLoader::maxSide && size.height() <= PictureLoader::maxSide
        && (reader.format() != "png" || pngChunksFit(bytes));
}

// A reader over the picture's bytes, with the buffer it reads from.
struct BufferedReader
{
    explicit BufferedReader(const QByteArray &bytes)
    {
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
    }

    QBuffer buffer;
    QImageReader reader;
};

} // namespace

bool PictureLoader::isWithinBound(const QByteArray &bytes)
{
    BufferedReader picture(bytes);
    return isSane(picture.reader, bytes);
}

QImage PictureLoader::load(const QByteArray &bytes)
{
    BufferedReader picture(bytes);
    return isSane(picture.reader, bytes) ? picture.reader.read() : QImage();
}
