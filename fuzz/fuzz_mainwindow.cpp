// The main window's reply slot with any reply body: points, customers, QR texts and the inner
// JSON of "/getclientinfo". A customer's verification is not started (one counts as running):
// the flow's own reading of replies has a fuzzer of its own.
#include "core/ProcessValues.h"
#include "fuzz/support/SlotHarness.h"
#include "mainwindow/Veskar.h"

#include <QTextEdit>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Veskar *const window = [] {
        slotHarness::start();
        verificationBusy = true;
        return new Veskar("0123456789ABCDEF0123456789ABCDEF", nullptr);
    }();
    slotHarness::feed(*window, data, size);
    // Refusals are appended to the log pane: cleared, so a long run does not grow it.
    window->findChild<QTextEdit *>("textEdit")->clear();
    return 0;
}
