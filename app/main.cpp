#include "app/FormFonts.h"
#include "app/OperatorMessage.h"
#include "app/PicturePreload.h"
#include "app/TokenKeyCheck.h"
#include "capture/card/ReadThread.h"
#include "core/ConsoleLine.h"
#include "core/LogMessageHandler.h"
#include "core/MachineCode.h"
#include "core/ProcessValues.h"
#include "core/QCheckThread.h"
#include "core/Settings.h"
#include "login/QLoginDialog.h"
#include "mainwindow/Veskar.h"
#include "platform/FontConfiguration.h"
#include "platform/FontSubstitutions.h"
#include "platform/RasterWindows.h"
#include "platform/SingleInstanceGuard.h"
#include "service/Endpoints.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include <future>
#include <memory>

namespace {

// How long closing the client waits for the card reader thread to finish its cycle.
constexpr int readerStopTimeoutMs = 3000;

// Runs the operator login; true when the service accepted it and user.ini has been read back.
bool logIn(const char *machineCode)
{
    QLoginDialog dialog(machineCode, nullptr);
    dialog.exec();
    if (dialog.resultCode != endpoint::loginSuccessCode)
        return false;
    loadSettings();
    return true;
}

// Runs the main window with its polling threads until it closes; true when the operator asked to
// log in again. `pictures`, when given, are handed to the style sheets before the window shows.
bool runMainWindow(const char *machineCode, PicturePreload *pictures)
{
    Veskar window(machineCode, nullptr);
    if (pictures)
        pictures->install(); // before the style sheets first look for them, when the window shows
    window.show();

    QCheckThread checkThread;
    QObject::connect(&checkThread, &QCheckThread::CheckClient, &window, &Veskar::check_client);
    checkThread.start(QThread::InheritPriority);

    // Cards read on demand come from F5 in the window; otherwise a reader thread polls.
    std::unique_ptr<ReadThread> readThread;
    if (modelShoudongduka != 1) {
        readThread = std::make_unique<ReadThread>();
        QObject::connect(
            readThread.get(), &ReadThread::UpdateUserInfo, &window, &Veskar::update_info);
        readThread->start(QThread::InheritPriority);
    }

    QApplication::exec();
    // A reader library stuck in a call must not keep the closed client running (and its guard
    // held): after a bounded wait that thread is left to end with the process.
    if (readThread && !readThread->stopWithin(readerStopTimeoutMs))
        readThread.release();
    // Locals end in reverse order: the reader thread and the check thread are joined before the
    // window goes.
    return window.wantsLoginAgain();
}

// The network manager's generic bearer engine wakes a thread every 10 seconds to poll the
// network interfaces, which the client never asks about; an operator's own value is kept.
void keepBearerQuiet()
{
    const char *exclusion = "QT_EXCLUDE_GENERIC_BEARER";
    if (!qEnvironmentVariableIsSet(exclusion))
        qputenv(exclusion, QByteArrayLiteral("1"));
}

} // namespace

int main(int argc, char *argv[])
{
    SingleInstanceGuard guard(QStringLiteral("veskarApplication"));
    if (guard.anotherCopyRuns())
        return 0;

    useRasterWindowsOnly();
    keepBearerQuiet();
    // The font configuration and the machine code's helper programs need no display: they run
    // while the application object connects to it.
    std::future<void> fontConfiguration = std::async(std::launch::async, readFontConfiguration);
    char machineCode[260] = {};
    std::future<bool> machineCodeTaken
        = std::async(std::launch::async, computeMachineCode, machineCode);
    QApplication app(argc, argv);
    // The main window's pictures are decoded while the window is built: not before the
    // application object exists, since a picture reader looks up the image plugins along the
    // library paths the application object sets up.
    PicturePreload pictures(Veskar::pictures());
    fontConfiguration.wait();
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(
        PicturePreload::read(QStringLiteral(":/client_images/images/logo.png")))));
    installFontSubstitutions();
    qInstallMessageHandler(logMessageHandler);

    // Under Wine the commands take longer than everything above; the wait loads what the window
    // needs first. Nothing is shown before the machine code is known.
    preloadFormFonts();
    if (!machineCodeTaken.get()) {
        consoleLine("get machine code error");
        showOperatorMessage(QStringLiteral("机器码获取失败"));
        QApplication::closeAllWindows();
        return 0;
    }

    loadServiceSettings();
    if (loadSettings() < 0 && (!tokenKeyReady() || !logIn(machineCode)))
        return 0;

    // "重新登录" closes the window; the login then runs as at a first start. The application
    // object and then the guard end last.
    PicturePreload *decodedPictures = &pictures;
    while (runMainWindow(machineCode, decodedPictures)) {
        decodedPictures = nullptr; // in the pixmap cache since the first window
        if (!logIn(machineCode))
            return 0;
    }
    return 0;
}
