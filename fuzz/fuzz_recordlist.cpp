// The inner JSON of "/clientrecord" as the record dialog reads it.
#include "dialogs/RecordList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    RecordList::fromData(QString::fromUtf8(reinterpret_cast<const char *>(data), int(size)));
    return 0;
}
