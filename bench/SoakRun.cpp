// A day at the desk, compressed: the client's main window and check thread in this process,
// against a private development service, for 43,200 check cycles (a day at one check every
// 2 s) on a short interval, with a customer opening an account by QR code every few simulated
// minutes. The client's own lines go to standard output, the report to standard error.
// Resident memory, open descriptors and threads are sampled as it goes; the run fails
// when any of them grows from the sample after warm-up to the end.
#include "bench/support/BenchMain.h"
#include "bench/support/ClientRunFolder.h"
#include "bench/support/ProcessProbe.h"
#include "core/QCheckThread.h"
#include "core/Settings.h"
#include "mainwindow/Veskar.h"
#include "tests/support/DevService.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QTimer>

#include <cstdio>

namespace {

const qint64 memoryGrowthLimitKb = 2048;

struct Sample
{
    int cycle;
    double seconds;
    qint64 residentKb;
    int descriptors;
    int threads;
};

Sample takeSample(int cycle, const QElapsedTimer &clock)
{
    const ProcessProbe probe(QCoreApplication::applicationPid());
    return { cycle, clock.elapsed() / 1000.0, probe.residentKilobytes(), probe.openDescriptors(),
        probe.threadCount() };
}

void print(const Sample &s)
{
    std::fprintf(stderr, "%7d %9.1f %10lld %6d %8d\n", s.cycle, s.seconds, s.residentKb,
        s.descriptors, s.threads);
    std::fflush(stderr);
}

// Queues a customer at the service as a phone would after scanning; the client's next check
// brings the customer in. Sent without waiting, so no event loop runs inside the cycle.
void queueQrCustomer(QNetworkAccessManager &manager, const QByteArray &baseUrl)
{
    QNetworkRequest request(QUrl(QString::fromUtf8(baseUrl + "/dev/qrcustomer")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QNetworkReply *reply
        = manager.post(request, "name=%E5%BC%A0%E4%B8%89&idcard=11010519491231002X");
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

} // namespace

int main(int argc, char *argv[])
{
    const QCommandLineOption cyclesOption("cycles", "Check cycles (default 43200).", "n", "43200");
    const QCommandLineOption intervalOption(
        "interval-ms", "Check interval (default 5).", "ms", "5");
    const QCommandLineOption qrOption(
        "qr-every", "Cycles between QR customers (default 90).", "n", "90");
    const QCommandLineOption samplesOption(
        "samples", "Samples over the run (default 24).", "n", "24");
    const BenchMain<QApplication> bench(argc, argv,
        "Compressed day of client checks with growth sampling.",
        { cyclesOption, intervalOption, qrOption, samplesOption });
    const QCommandLineParser &parser = bench.parser;
    const int cycles = parser.value(cyclesOption).toInt();
    const int qrEvery = qMax(1, parser.value(qrOption).toInt());
    const int sampleEvery = qMax(1, cycles / qMax(1, parser.value(samplesOption).toInt()));

    DevService service;
    ClientRunFolder folder;
    if (!service.start() || !folder.prepare(service)) {
        std::fprintf(stderr, "cannot start the development service or the run folder\n");
        return 1;
    }
    QDir::setCurrent(folder.path());
    // Quick live capture steps, so each QR customer's verification takes a moment only.
    QSettings(QStringLiteral("conf.ini"), QSettings::IniFormat)
        .setValue(QStringLiteral("livesim/interval"), 20);
    loadServiceSettings();
    if (loadSettings() < 0) {
        std::fprintf(stderr, "the run folder holds no token\n");
        return 1;
    }

    const qint64 startPoints = 1000000;
    service.admin("POST", "/dev/points", "account=demo&points=" + QByteArray::number(startPoints));
    Veskar window(folder.machineCode(), nullptr);
    window.show();
    // Nobody is at the desk: a message box would hold the run, so it is answered and counted.
    int boxes = 0;
    QTimer operatorAtDesk;
    QObject::connect(&operatorAtDesk, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            std::fprintf(stderr, "message box: %s\n", qUtf8Printable(box->text()));
            ++boxes;
            box->accept();
        }
    });
    operatorAtDesk.start(100);
    QNetworkAccessManager admin;
    QCheckThread checkThread { std::chrono::milliseconds(parser.value(intervalOption).toInt()) };
    QObject::connect(&checkThread, &QCheckThread::CheckClient, &window, &Veskar::check_client);

    QVector<Sample> samples;
    QElapsedTimer clock;
    clock.start();
    int cycle = 0;
    std::fprintf(stderr, "  cycle   seconds    rss(kB)    fds  threads\n");
    QObject::connect(&checkThread, &QCheckThread::CheckClient, &window, [&] {
        ++cycle;
        if (cycle % qrEvery == 0)
            queueQrCustomer(admin, service.baseUrl());
        if (cycle % sampleEvery == 0) {
            service.discardOutput();
            samples << takeSample(cycle, clock);
            print(samples.last());
        }
        if (cycle == cycles)
            QCoreApplication::quit();
    });
    checkThread.start();
    QApplication::exec();

    if (samples.size() < 3) {
        std::fprintf(stderr, "too few samples\n");
        return 1;
    }
    // The first sample is taken after a share of the run has filled caches and pools.
    const Sample &first = samples[1], &last = samples.last();
    const qint64 memory = last.residentKb - first.residentKb;
    std::fprintf(stderr,
        "from cycle %d to %d: resident %+lld kB (limit %lld), descriptors %+d, threads %+d\n",
        first.cycle, last.cycle, memory, memoryGrowthLimitKb, last.descriptors - first.descriptors,
        last.threads - first.threads);
    const qint64 points
        = window.findChild<QLabel *>(QStringLiteral("label_money"))->text().toLongLong();
    std::fprintf(
        stderr, "verifications passed: %lld, message boxes: %d\n", startPoints - points, boxes);
    const bool grew = memory >= memoryGrowthLimitKb || last.descriptors > first.descriptors
        || last.threads > first.threads;
    std::fprintf(stderr, "%s\n", grew ? "GROWTH" : "no growth");
    return grew ? 1 : 0;
}
