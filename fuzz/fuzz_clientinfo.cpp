// The inner JSON of "/getclientinfo" as the main window reads it: each input is the "data" text
// of a well-formed reply, so every one reaches the second parse and its "accountinfo".
#include "fuzz/support/DataReply.h"
#include "fuzz/support/SlotHarness.h"
#include "mainwindow/Veskar.h"
#include "service/Endpoints.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Veskar *const window = [] {
        slotHarness::start();
        return new Veskar("0123456789ABCDEF0123456789ABCDEF", nullptr);
    }();
    slotHarness::feed(*window, slotHarness::bodyWithData(endpoint::getClientInfo, data, size));
    return 0;
}
