// The client's bounded picture loader: any file the service may send as a captcha or photo.
#include "service/PictureLoader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QImage picture = PictureLoader::load(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)));
    if (picture.width() > PictureLoader::maxSide || picture.height() > PictureLoader::maxSide)
        __builtin_trap();
    return 0;
}
