// The record dialog's reply slot with any reply body, the records' inner JSON among it.
#include "dialogs/QRecordDialog.h"
#include "dialogs/RecordReplyReader.h"
#include "fuzz/support/SlotHarness.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QRecordDialog *const dialog = [] {
        slotHarness::start();
        return new QRecordDialog("0123456789ABCDEF0123456789ABCDEF", nullptr);
    }();
    slotHarness::feed(*dialog, data, size);
    // The reply is read on the dialog's reader thread; what it gives is shown before the next.
    dialog->findChild<RecordReplyReader *>()->finishPending();
    return 0;
}
