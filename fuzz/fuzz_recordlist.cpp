// The inner JSON of "/clientrecord" as the record dialog reads it: where the one-pass scanner
// answers, it must give what a QJsonDocument of the same text gives.
#include "dialogs/RecordList.h"
#include "dialogs/RecordListScanner.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const std::optional<std::optional<RecordList>> scanned = RecordListScanner::scan(text);
    if (scanned && !(*scanned == RecordList::fromJsonDocument(text)))
        std::abort();
    return 0;
}
