// The verification flow's reading of the upload's reply text.
#include "capture/VerificationVerdict.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    VerificationVerdict::read(QString::fromUtf8(reinterpret_cast<const char *>(data), int(size)));
    return 0;
}
