// Start-up to the shown main window, beside a bare Qt window built by the same build: each run
// starts the program on a private Xvfb and stops the clock when its first window is mapped.
// The client starts with a stored token and a development service, so its main window is the
// first window it shows.
#include "bench/support/BenchDesk.h"
#include "bench/support/Median.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>

namespace {

// Milliseconds from starting the program to its first mapped window; -1 when none shows.
double timeToWindow(BenchDesk &desk, const QString &program,
    const QProcessEnvironment &extra = QProcessEnvironment())
{
    desk.maps().forgetMaps();
    QElapsedTimer clock;
    clock.start();
    auto process = desk.startClient(program, extra);
    const bool mapped = desk.maps().waitForMap(30000);
    const double elapsed = clock.nsecsElapsed() / 1e6;
    process->kill();
    process->waitForFinished(5000);
    return mapped ? elapsed : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Start-up of the client beside a bare Qt window.");
    parser.addHelpOption();
    const QCommandLineOption runs("runs", "Starts of each program (default 15).", "n", "15");
    parser.addOption(runs);
    parser.process(app);

    BenchDesk desk;
    if (!desk.start())
        return 1;
    const QString bare = QCoreApplication::applicationDirPath() + "/veskar-bench-barewindow";
    // The client turns off the OpenGL integration it does not use; the bare window is also
    // timed that way, to show what the client itself costs beyond it.
    QProcessEnvironment withoutOpenGl;
    withoutOpenGl.insert("QT_XCB_GL_INTEGRATION", "none");
    QVector<double> bareTimes, rasterBareTimes, clientTimes;
    // Alternating runs share whatever the machine does meanwhile; the first round warms caches.
    for (int run = 0; run <= parser.value(runs).toInt(); ++run) {
        const double bareMs = timeToWindow(desk, bare);
        const double rasterBareMs = timeToWindow(desk, bare, withoutOpenGl);
        const double clientMs = timeToWindow(desk, QString());
        desk.service().discardOutput(); // keeps the service's output pipe drained
        if (bareMs < 0 || rasterBareMs < 0 || clientMs < 0) {
            std::fprintf(stderr, "a program showed no window within 30 s\n");
            return 1;
        }
        if (run > 0) {
            bareTimes << bareMs;
            rasterBareTimes << rasterBareMs;
            clientTimes << clientMs;
        }
    }
    const double bareMedian = median(bareTimes), clientMedian = median(clientTimes);
    const double rasterBareMedian = median(rasterBareTimes);
    const int starts = int(bareTimes.size());
    std::printf("bare Qt window: median %.1f ms over %d starts\n", bareMedian, starts);
    std::printf("bare Qt window without OpenGL integration: median %.1f ms\n", rasterBareMedian);
    std::printf("client main window: median %.1f ms over %d starts\n", clientMedian, starts);
    std::printf("ratio client/bare: %.2f (target under 1.5)\n", clientMedian / bareMedian);
    std::printf(
        "ratio client/bare without OpenGL integration: %.2f\n", clientMedian / rasterBareMedian);
    return 0;
}
