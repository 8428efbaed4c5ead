// The main window's reply slot under a burst of 1,000 client checks answered by a private
// development service: the time the GUI thread spends in the slot per reply and per burst, and
// the burst's wall time. The client's own lines go to standard output, the report to standard
// error.
#include "bench/support/BenchMain.h"
#include "bench/support/Median.h"
#include "core/ProcessValues.h"
#include "mainwindow/Veskar.h"
#include "tests/support/DevService.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <cstdio>

namespace {

const char machine[] = "0123456789ABCDEF0123456789ABCDEF";
const int burstSize = 1000;

struct Burst
{
    QVector<double> slotMicroseconds; // one per reply
    double wallMs = 0;
};

// Sends `burstSize` checks at once and runs the event loop until every reply has been through
// the slot, whose times land in `slotTimes`.
Burst runBurst(Veskar &window, QVector<double> &slotTimes)
{
    Burst burst;
    slotTimes.clear();
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < burstSize; ++i)
        window.check_client();
    while (slotTimes.size() < burstSize)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    burst.wallMs = wall.nsecsElapsed() / 1e6;
    burst.slotMicroseconds = slotTimes;
    return burst;
}

} // namespace

int main(int argc, char *argv[])
{
    const QCommandLineOption burstsOption(
        "bursts", "Bursts (default 7, the first warms up).", "n", "7");
    const BenchMain<QApplication> bench(
        argc, argv, "The main window's reply slot under bursts of replies.", { burstsOption });
    const QCommandLineParser &parser = bench.parser;

    DevService service;
    if (!service.start()) {
        std::fprintf(stderr, "cannot start the development service\n");
        return 1;
    }
    serverBaseUrl = service.baseUrl();
    netbarToken = service.activeToken(machine);
    Veskar window(machine, nullptr);
    window.show();

    // The window's manager, made after its first paint, delivers every reply to the slot; time
    // each call on its way.
    QNetworkAccessManager *manager = nullptr;
    while (!(manager = window.findChild<QNetworkAccessManager *>()))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QObject::disconnect(manager, &QNetworkAccessManager::finished, &window, nullptr);
    QVector<double> slotTimes;
    QObject::connect(manager, &QNetworkAccessManager::finished, &window, [&](QNetworkReply *reply) {
        QElapsedTimer clock;
        clock.start();
        window.oneProcessFinished(reply);
        slotTimes << clock.nsecsElapsed() / 1e3;
    });

    QVector<double> perReply, perBurst, wall;
    for (int i = 0; i < parser.value(burstsOption).toInt(); ++i) {
        const Burst burst = runBurst(window, slotTimes);
        service.discardOutput();
        if (i == 0)
            continue;
        double total = 0;
        for (double us : burst.slotMicroseconds)
            total += us;
        perReply << median(burst.slotMicroseconds);
        perBurst << total / 1000;
        wall << burst.wallMs;
    }
    std::fprintf(stderr,
        "reply slot: median %.1f us per reply, %.1f ms of slot time per burst of %d, "
        "burst wall time %.0f ms (medians of %d bursts)\n",
        median(perReply), median(perBurst), burstSize, median(wall), int(perReply.size()));
    return 0;
}
