// The "data" of the login's captcha replies: an id and a picture in Base64.
#include "login/CaptchaData.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CaptchaData::parse(QString::fromUtf8(reinterpret_cast<const char *>(data), int(size)));
    return 0;
}
