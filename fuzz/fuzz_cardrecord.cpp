// The nine text buffers a reader library fills, filled to the brim with any bytes (no
// terminating zero), decoded and printed as the reader thread does.
#include "capture/card/CardRecord.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CardTextBuffers texts;
    std::memcpy(&texts, data, std::min(size, sizeof texts));
    cardRecordFrom(texts);
    writeCardTextLines(texts);
    return 0;
}
