// The account-opening QR text as the main window takes it: each input is the "data" text of a
// well-formed "/getclientqrcode" reply. A text of the right shape gives the account and is
// rendered on the QR thread; the window's label shows a picture of its size less the border.
#include "core/ProcessValues.h"
#include "fuzz/support/DataReply.h"
#include "fuzz/support/SlotHarness.h"
#include "mainwindow/QrAccount.h"
#include "mainwindow/Veskar.h"
#include "service/Endpoints.h"

#include <QLabel>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Veskar *const window = [] {
        slotHarness::start();
        return new Veskar("0123456789ABCDEF0123456789ABCDEF", nullptr);
    }();
    static const QLabel *const label = window->findChild<QLabel *>("label_qrcode");
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const std::optional<QString> account = accountOfQrText(text);
    const QByteArray before = netbarAccount;

    slotHarness::feed(*window, slotHarness::bodyWithData(endpoint::getClientQrCode, data, size));

    if (netbarAccount != (account ? account->toLocal8Bit() : before))
        __builtin_trap();
    if (label->pixmap(Qt::ReturnByValue).size() != label->size() - QSize(8, 8))
        __builtin_trap();
    return 0;
}
