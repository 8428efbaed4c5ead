// The picture loader's PNG chunk walk, which runs before any decoder sees a picture from
// outside. What it accepts, libpng reads as the same size.
#include "service/PictureHeader.h"

#include <QBuffer>
#include <QImageReader>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    const PictureHeader header = PictureHeader::walkPng(bytes);
    if (!header.isValid())
        return 0;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    const QSize decoded = reader.size();
    if (decoded.isValid() && decoded != header.size)
        __builtin_trap();
    return 0;
}
