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
double timeToWindow(BenchDesk &desk, const QString &program)
{
    desk.maps().forgetMaps();
    QElapsedTimer clock;
    clock.start();
    auto process = desk.startClient(program);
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
    QVector<double> bareTimes, clientTimes;
    // Alternating runs share whatever the machine does meanwhile; the first pair warms caches.
    for (int run = 0; run <= parser.value(runs).toInt(); ++run) {
        const double bareMs = timeToWindow(desk, bare);
        const double clientMs = timeToWindow(desk, QString());
        desk.service().output(); // keeps the service's output pipe drained
        if (bareMs < 0 || clientMs < 0) {
            std::fprintf(stderr, "a program showed no window within 30 s\n");
            return 1;
        }
        if (run > 0) {
            bareTimes << bareMs;
            clientTimes << clientMs;
        }
    }
    const double bareMedian = median(bareTimes), clientMedian = median(clientTimes);
    std::printf(
        "bare Qt window: median %.1f ms over %d starts\n", bareMedian, int(bareTimes.size()));
    std::printf("client main window: median %.1f ms over %d starts\n", clientMedian,
        int(clientTimes.size()));
    std::printf("ratio client/bare: %.2f (target under 1.5)\n", clientMedian / bareMedian);
    return 0;
}
