// The shape rule of the account-opening QR text: the account found lies inside the text.
#include "mainwindow/QrAccount.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const std::optional<QString> account = accountOfQrText(text);
    if (account && !text.contains(*account))
        __builtin_trap();
    return 0;
}
