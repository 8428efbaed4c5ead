// The development service's form parser: any query or body a client may send.
#include "simulators/service/FormFields.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString error;
    const auto fields = FormFields::parse(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)), &error);
    if (!fields) {
        // A refusal always tells why.
        if (error.isEmpty())
            __builtin_trap();
        return 0;
    }
    fields->checkNames({ "token", "machine" }, { "name", "zp2" });
    fields->value("name");
    fields->bytes("zp2");
    return 0;
}
