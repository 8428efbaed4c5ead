// The picture loader's JPEG marker walk, which counts the scans before any decoder sees a
// picture from outside. What it accepts, libjpeg reads as the same size.
#include "service/PictureHeader.h"
#include "service/PictureLoader.h"

#include <QBuffer>
#include <QImageReader>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    const PictureHeader header = PictureHeader::walkJpeg(bytes, PictureLoader::maxScans);
    if (!header.isValid())
        return 0;
    if (header.scans < 1 || header.scans > PictureLoader::maxScans + 1)
        __builtin_trap();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    const QSize decoded = reader.size();
    if (decoded.isValid() && decoded != header.size)
        __builtin_trap();
    return 0;
}
