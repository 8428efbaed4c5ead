// Idle cost of the client: its main window shown on a private Xvfb, its two polling threads
// running against a development service, nobody at the desk; beside it, on the same display and
// over the same windows of time, the bare window polling with two threads as the client's do
// (veskar-bench-barewindow --poll). Wakeups are voluntary context switches summed over every
// thread (each one a sleep that something ended), processor time is the process's CPU-time
// clock, to the nanosecond. Prints each program's medians, the ratio of each window with its
// quartiles, and which threads of the client woke how often.
#include "bench/support/BenchDesk.h"
#include "bench/support/BenchMain.h"
#include "bench/support/Median.h"
#include "bench/support/ProcessProbe.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <memory>

namespace {

// What one program used between two probes.
struct Use
{
    qint64 cpuNs = 0;
    qint64 wakeups = 0;
};

// One program under watch: the totals at the last probe and each thread's.
class Watched
{
public:
    explicit Watched(std::unique_ptr<QProcess> process)
        : process(std::move(process))
        , probe(this->process->processId())
    {
    }
    ~Watched()
    {
        process->kill();
        process->waitForFinished(5000);
    }

    bool running() const { return process->state() == QProcess::Running; }

    void takeFirst()
    {
        startThreads = lastThreads = probe.threads();
        lastCpu = probe.cpuNanoseconds();
    }

    // What was used since the last probe. A thread that started meanwhile counts from zero; one
    // that ended meanwhile is missing, which the thread count in the report would show.
    Use sinceLast()
    {
        const QMap<qint64, ProcessProbe::ThreadUse> now = probe.threads();
        Use use;
        use.cpuNs = probe.cpuNanoseconds() - lastCpu;
        for (auto thread = now.cbegin(); thread != now.cend(); ++thread)
            use.wakeups += thread->wakeups - lastThreads.value(thread.key()).wakeups;
        lastCpu += use.cpuNs;
        lastThreads = now;
        return use;
    }

    // Wakeups per second and processor milliseconds per minute of each thread since the first
    // probe, one line each.
    void printThreads(double seconds) const
    {
        for (auto thread = lastThreads.cbegin(); thread != lastThreads.cend(); ++thread) {
            const ProcessProbe::ThreadUse first = startThreads.value(thread.key());
            std::printf("  %-28s %6.2f wakeups/s %8.2f ms a minute\n",
                thread->name.toUtf8().constData(), (thread->wakeups - first.wakeups) / seconds,
                (thread->cpuNanoseconds - first.cpuNanoseconds) / 1e6 * 60 / seconds);
        }
    }

private:
    std::unique_ptr<QProcess> process;
    ProcessProbe probe;
    QMap<qint64, ProcessProbe::ThreadUse> startThreads, lastThreads;
    qint64 lastCpu = 0;
};

struct Series
{
    QVector<double> wakeupsPerSecond, cpuMsPerMinute;

    void add(const Use &use, double seconds)
    {
        wakeupsPerSecond << use.wakeups / seconds;
        cpuMsPerMinute << use.cpuNs / 1e6 * 60 / seconds;
    }
};

void printSeries(const char *what, const Series &series)
{
    std::printf("%-24s %6.2f wakeups/s, %7.2f ms of processor a minute (%.3f %% of a core)\n", what,
        median(series.wakeupsPerSecond), median(series.cpuMsPerMinute),
        median(series.cpuMsPerMinute) / 600);
}

void printRatio(const char *what, const QVector<double> &client, const QVector<double> &floor,
    const char *target)
{
    QVector<double> ratios;
    for (int i = 0; i < client.size(); ++i)
        ratios << client[i] / floor[i];
    const Spread s = spread(ratios);
    std::printf("ratio client/floor, %s: %.2f (quartiles %.2f-%.2f)%s\n", what, s.median, s.low,
        s.high, target);
}

} // namespace

int main(int argc, char *argv[])
{
    const QCommandLineOption seconds("seconds", "Measured time (default 60).", "s", "60");
    const QCommandLineOption window("window", "Seconds of one window (default 10).", "s", "10");
    const BenchMain<QCoreApplication> bench(argc, argv,
        "Idle wakeups and processor time of the client's main window beside a bare window with"
        " two polling threads.",
        { seconds, window });
    const QCommandLineParser &parser = bench.parser;
    const int windowSeconds = qMax(1, parser.value(window).toInt());
    const int windows = qMax(1, parser.value(seconds).toInt() / windowSeconds);

    BenchDesk desk;
    if (!desk.start())
        return 1;
    Watched client(desk.startClient());
    const bool clientShown = desk.screen().waitForMap(30000);
    Watched floor(desk.startClient(
        QCoreApplication::applicationDirPath() + "/veskar-bench-barewindow", { "--poll" }));
    if (!clientShown || !desk.screen().waitForMap(30000)) {
        std::fprintf(stderr, "a program showed no window\n");
        return 1;
    }
    QThread::sleep(5); // start-up work and the first requests are not idle time
    client.takeFirst();
    floor.takeFirst();

    Series clientSeries, floorSeries;
    QElapsedTimer clock;
    clock.start();
    qint64 windowStart = 0;
    for (int i = 0; i < windows; ++i) {
        QThread::sleep(ulong(windowSeconds));
        desk.service().discardOutput(); // keeps the service's output pipe drained
        if (!client.running() || !floor.running()) {
            std::fprintf(stderr, "a program ended during the run\n");
            return 1;
        }
        // Both probed at the same moment, so both windows cover the same time.
        const Use clientUse = client.sinceLast(), floorUse = floor.sinceLast();
        const double elapsed = (clock.nsecsElapsed() - windowStart) / 1e9;
        windowStart = clock.nsecsElapsed();
        clientSeries.add(clientUse, elapsed);
        floorSeries.add(floorUse, elapsed);
    }
    const double measured = clock.nsecsElapsed() / 1e9;
    std::printf("%d windows of %d s, both programs running side by side\n", windows, windowSeconds);
    printSeries("client:", clientSeries);
    printSeries("bare window, 2 pollers:", floorSeries);
    printRatio("wakeups", clientSeries.wakeupsPerSecond, floorSeries.wakeupsPerSecond,
        " (target under 1.5)");
    printRatio("processor time", clientSeries.cpuMsPerMinute, floorSeries.cpuMsPerMinute, "");
    std::printf("client's threads over the whole run:\n");
    client.printThreads(measured);
    std::printf("bare window's threads:\n");
    floor.printThreads(measured);
    return 0;
}
