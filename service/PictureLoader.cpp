#include "service/PictureLoader.h"

#include "service/PictureHeader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace {

// A reader over the picture's bytes, with the buffer it reads from, for the one format the
// walk found: the decoder never guesses another one from the content.
struct BufferedReader
{
    BufferedReader(const QByteArray &bytes, const QByteArray &format)
    {
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
        reader.setFormat(format);
        reader.setAutoDetectImageFormat(false);
    }

    QBuffer buffer;
    QImageReader reader;
};

// The header as walked; a BMP's is a fixed record that Qt reads without reserving anything.
PictureHeader walk(const QByteArray &bytes)
{
    if (bytes.startsWith("BM")) {
        BufferedReader bmp(bytes, "bmp");
        return { QByteArrayLiteral("bmp"), bmp.reader.size() };
    }
    const PictureHeader png = PictureHeader::walkPng(bytes);
    return png.isValid() ? png : PictureHeader::walkJpeg(bytes, PictureLoader::maxScans);
}

bool isSane(const PictureHeader &header)
{
    const QSize size = header.size;
    return header.isValid() && size.isValid() && !size.isEmpty()
        && size.width() <= PictureLoader::maxSide && size.height() <= PictureLoader::maxSide
        && header.scans <= PictureLoader::maxScans;
}

} // namespace

bool PictureLoader::isWithinBound(const QByteArray &bytes)
{
    return isSane(walk(bytes));
}

QImage PictureLoader::load(const QByteArray &bytes)
{
    const PictureHeader header = walk(bytes);
    if (!isSane(header))
        return QImage();
    BufferedReader picture(bytes, header.format);
    // The decoder's own reading of the header must agree with the walk's.
    if (picture.reader.size() != header.size)
        return QImage();
    return picture.reader.read();
}

QImage PictureLoader::loadFile(const QString &path)
{
    // A FIFO or a device would block the read, a folder never loads.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > maxFileBytes)
        return QImage();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    return load(file.read(maxFileBytes + 1));
}
