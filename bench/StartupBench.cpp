// Start-up to the first paint of the main window, beside the bare window of the same build: each
// start runs the program on a private Xvfb and stops the clock at the first drawing into its
// window after the map (X DAMAGE), the moment the operator sees it. The client starts with a
// stored token and a development service, so its main window is the first window it shows.
// The two programs start in turn, so both see the same machine load; each round gives one
// ratio, and the ratios' quartiles tell how far to trust the median. With --baseline another
// build of the client starts in the same rounds, for comparing two builds: the two take turns
// at starting right after the bare window, and each round also gives the ratio of the two.
#include "bench/support/BenchDesk.h"
#include "bench/support/BenchMain.h"
#include "bench/support/Median.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>

namespace {

struct Start
{
    double mapMs = -1;
    double paintMs = -1;
};

// Milliseconds from starting the program to its first mapped window and to the first paint
// after it; -1 for what did not happen within 30 s.
Start timeStart(BenchDesk &desk, const QString &program)
{
    desk.screen().forget();
    Start start;
    QElapsedTimer clock;
    clock.start();
    auto process = desk.startClient(program);
    if (desk.screen().waitForMap(30000)) {
        start.mapMs = clock.nsecsElapsed() / 1e6;
        if (desk.screen().waitForPaint(30000))
            start.paintMs = clock.nsecsElapsed() / 1e6;
    }
    process->kill();
    process->waitForFinished(5000);
    return start;
}

void print(const char *what, const QVector<double> &samples)
{
    const Spread s = spread(samples);
    std::printf("%-34s median %6.1f ms (quartiles %.1f-%.1f)\n", what, s.median, s.low, s.high);
}

void printRatio(const char *what, const QVector<double> &ratios)
{
    const Spread ratio = spread(ratios);
    std::printf("ratio %s/bare to the first paint: %.2f (quartiles %.2f-%.2f; target under 1.5)\n",
        what, ratio.median, ratio.low, ratio.high);
}

} // namespace

int main(int argc, char *argv[])
{
    const QCommandLineOption runs("runs", "Starts of each program (default 15).", "n", "15");
    const QCommandLineOption baseline(
        "baseline", "Another build's client program, started in the same rounds.", "program");
    const BenchMain<QCoreApplication> bench(
        argc, argv, "Start-up of the client beside a bare Qt window.", { runs, baseline });
    const QCommandLineParser &parser = bench.parser;
    const QString baselineProgram = parser.value(baseline);

    BenchDesk desk;
    if (!desk.start())
        return 1;
    const QString bare = QCoreApplication::applicationDirPath() + "/veskar-bench-barewindow";
    QVector<double> bareMap, barePaint, clientMap, clientPaint, ratios, baselinePaint,
        baselineRatios, buildRatios;
    // The first round warms caches and is not counted.
    for (int run = 0; run <= parser.value(runs).toInt(); ++run) {
        const Start bareStart = timeStart(desk, bare);
        const bool baselineFirst = !baselineProgram.isEmpty() && run % 2 == 1;
        Start baselineStart = bareStart;
        if (baselineFirst)
            baselineStart = timeStart(desk, baselineProgram);
        const Start clientStart = timeStart(desk, QString());
        if (!baselineProgram.isEmpty() && !baselineFirst)
            baselineStart = timeStart(desk, baselineProgram);
        desk.service().discardOutput(); // keeps the service's output pipe drained
        if (bareStart.paintMs < 0 || clientStart.paintMs < 0 || baselineStart.paintMs < 0) {
            std::fprintf(stderr, "a program showed or painted no window within 30 s\n");
            return 1;
        }
        if (run == 0)
            continue;
        bareMap << bareStart.mapMs;
        barePaint << bareStart.paintMs;
        clientMap << clientStart.mapMs;
        clientPaint << clientStart.paintMs;
        ratios << clientStart.paintMs / bareStart.paintMs;
        baselinePaint << baselineStart.paintMs;
        baselineRatios << baselineStart.paintMs / bareStart.paintMs;
        buildRatios << clientStart.paintMs / baselineStart.paintMs;
    }
    std::printf("%d starts of each, in turn\n", int(ratios.size()));
    print("bare window, mapped:", bareMap);
    print("bare window, first paint:", barePaint);
    print("client main window, mapped:", clientMap);
    print("client main window, first paint:", clientPaint);
    printRatio("client", ratios);
    if (!baselineProgram.isEmpty()) {
        print("baseline main window, first paint:", baselinePaint);
        printRatio("baseline", baselineRatios);
        const Spread builds = spread(buildRatios);
        std::printf("ratio client/baseline to the first paint: %.3f (quartiles %.3f-%.3f)\n",
            builds.median, builds.low, builds.high);
    }
    return 0;
}
