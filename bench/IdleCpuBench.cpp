// Idle processor use of the client: the main window shown on a private Xvfb, its polling
// threads running against a development service, nobody at the desk. Prints the median of
// ten-second windows and the whole run's mean, as a share of one core.
#include "bench/support/BenchDesk.h"
#include "bench/support/Median.h"
#include "bench/support/ProcessProbe.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <cstdio>

namespace {

const int windowSeconds = 10;

// Share of one core in percent between two probes.
double percent(qint64 cpuNs, qint64 wallNs)
{
    return 100.0 * double(cpuNs) / double(wallNs);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Idle processor use of the client's main window.");
    parser.addHelpOption();
    const QCommandLineOption seconds("seconds", "Measured time (default 60).", "s", "60");
    parser.addOption(seconds);
    parser.process(app);

    BenchDesk desk;
    if (!desk.start())
        return 1;
    auto client = desk.startClient();
    if (!desk.maps().waitForMap(30000)) {
        std::fprintf(stderr, "the client showed no window\n");
        return 1;
    }
    QThread::sleep(5); // start-up work and the first requests are not idle time
    const ProcessProbe probe(client->processId());

    QVector<double> windows;
    QElapsedTimer clock;
    clock.start();
    const qint64 startCpu = probe.cpuNanoseconds();
    qint64 windowCpu = startCpu, windowWall = 0;
    const int count = qMax(1, parser.value(seconds).toInt() / windowSeconds);
    for (int i = 0; i < count; ++i) {
        QThread::sleep(windowSeconds);
        desk.service().discardOutput(); // keeps the service's output pipe drained
        const qint64 cpu = probe.cpuNanoseconds(), wall = clock.nsecsElapsed();
        if (client->state() != QProcess::Running || cpu < 0) {
            std::fprintf(stderr, "the client ended during the run\n");
            return 1;
        }
        windows << percent(cpu - windowCpu, wall - windowWall);
        windowCpu = cpu;
        windowWall = wall;
    }
    std::printf("idle client: median %.3f %% of one core over %d windows of %d s, mean %.3f %%"
                " (target under 0.5 %%)\n",
        median(windows), int(windows.size()), windowSeconds,
        percent(windowCpu - startCpu, windowWall));
    client->kill();
    client->waitForFinished(5000);
    return 0;
}
