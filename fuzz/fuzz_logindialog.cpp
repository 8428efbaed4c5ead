// The login dialog's reply slot with any reply body: captchas, SMS tokens, refusals shown in
// message boxes (closed again at once) and the accepted login, which writes user.ini.
#include "fuzz/support/SlotHarness.h"
#include "login/QLoginDialog.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QLoginDialog *const dialog = [] {
        slotHarness::start();
        return new QLoginDialog("0123456789ABCDEF0123456789ABCDEF", nullptr);
    }();
    slotHarness::feed(*dialog, data, size);
    return 0;
}
