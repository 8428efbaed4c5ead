// The development service's photo check: Base64 text of a picture, judged from its header. The
// one-pass decoder must agree with Qt's on whatever it accepts.
#include "simulators/service/Base64Text.h"
#include "simulators/service/PhotoData.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    PhotoData::decodePicture(text);
    const auto decoded = Base64Text::decode(text);
    if (decoded
        && *decoded != QByteArray::fromBase64(QByteArray(text).replace('\r', "").replace('\n', "")))
        __builtin_trap();
    return 0;
}
