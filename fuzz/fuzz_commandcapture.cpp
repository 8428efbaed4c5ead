// The machine code's reading of what the hardware helper printed, with both of its markers.
#include "platform/CommandCapture.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray captured(reinterpret_cast<const char *>(data), int(size));
    const struct
    {
        const char *marker;
        int skip;
    } commands[] = { { "UUID", 5 }, { "ProcessorId", 12 } };
    for (const auto &command : commands) {
        char out[identifierBufferSize] = {};
        extractAfterMarker(captured, command.marker, command.skip, out, identifierBufferSize);
        // The caller's zero-filled buffer keeps its terminating zero.
        if (out[identifierBufferSize - 1] != '\0')
            __builtin_trap();
    }
    return 0;
}
