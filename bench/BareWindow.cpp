// The yardstick of the start-up and idle benchmarks: the least a Qt Widgets program does to show
// a window like the client's main window (frameless, translucent, 859x613, no OpenGL
// integration), built with the same compiler, flags and Qt as the client. With --poll it also
// runs two threads that poll as the client's do and nothing else: one wakes every second, the
// other every two seconds and then wakes the GUI thread.
#include <QApplication>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

namespace {

// A thread that calls `tick` every `intervalMs` until it is destroyed.
std::unique_ptr<QThread> poller(int intervalMs, std::atomic<bool> &stop, std::function<void()> tick)
{
    std::unique_ptr<QThread> thread(QThread::create([=, &stop] {
        while (!stop) {
            QThread::msleep(ulong(intervalMs));
            tick();
        }
    }));
    thread->start();
    return thread;
}

} // namespace

int main(int argc, char *argv[])
{
    // As the client does: its windows are painted without OpenGL.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.resize(859, 613);
    window.show();

    std::atomic<bool> stop { false };
    std::unique_ptr<QThread> reader, checker;
    if (QCoreApplication::arguments().contains(QStringLiteral("--poll"))) {
        reader = poller(1000, stop, [] {});
        checker = poller(2000, stop, [&window] {
            QMetaObject::invokeMethod(
                &window, [] {}, Qt::QueuedConnection);
        });
    }
    const int exitCode = QApplication::exec();
    stop = true;
    if (reader) {
        reader->wait();
        checker->wait();
    }
    return exitCode;
}
