// header-flood-bench [--runs N] [--qt]: a reply whose header block is a flood of lines (20,000
// and 100,000 lines of 100 bytes, and 5,000 short fields), read through the client's request
// recipe and its HttpAccessManager: the time until the reply ended, how it ended, and the
// longest time the GUI thread did not get back to its event loop meanwhile. With --qt, Qt's own
// stack reads the 20,000 lines too, for comparison (about ten seconds a run). The flooding
// server runs on a thread of its own, so only the client's work is timed. Medians go to
// standard output.
#include "bench/support/Median.h"
#include "bench/support/StallWatch.h"
#include "core/ProcessValues.h"
#include "service/Endpoints.h"
#include "service/HttpAccessManager.h"
#include "service/ServiceRequest.h"
#include "tests/support/TestHttpServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QThread>

#include <cstdio>
#include <memory>

namespace {

struct Flood
{
    const char *name;
    int lines;
    int lineBytes;
};

QByteArray floodAnswer(const Flood &flood)
{
    QByteArray answer = "HTTP/1.1 200 OK\r\n";
    answer.reserve(flood.lines * flood.lineBytes + 1024);
    for (int i = 0; i < flood.lines; ++i) {
        const QByteArray name = "X" + QByteArray::number(i, 36) + ": ";
        answer += name + QByteArray(qMax(0, flood.lineBytes - name.size() - 2), 'v') + "\r\n";
    }
    return answer + "Content-Length: 2\r\n\r\n{}";
}

struct Run
{
    double endMs = 0;
    double stallMs = 0;
    serviceRequest::ReplyEnd end = serviceRequest::ReplyEnd::Answered;
};

Run runOnce(QNetworkAccessManager &manager)
{
    StallWatch stalls;
    QElapsedTimer clock;
    clock.start();
    stalls.arm();
    QNetworkReply *reply = serviceRequest::get(manager, endpoint::checkClientQrCode, "?token=t");
    while (!reply->isFinished())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Run run;
    run.endMs = clock.nsecsElapsed() / 1e6;
    run.stallMs = stalls.disarm();
    run.end = serviceRequest::replyEnd(*reply);
    reply->deleteLater();
    return run;
}

const char *endName(serviceRequest::ReplyEnd end)
{
    using End = serviceRequest::ReplyEnd;
    switch (end) {
    case End::Answered:
        return "answered";
    case End::HeaderTooLarge:
        return "header too large";
    default:
        return "failed otherwise";
    }
}

void report(const char *reader, const Flood &flood, const QVector<Run> &runs)
{
    QVector<double> ends;
    QVector<double> stalls;
    for (const Run &run : runs) {
        ends << run.endMs;
        stalls << run.stallMs;
    }
    std::printf("%-10s %-32s ended (%s) in %8.1f ms, longest GUI-thread stall %8.1f ms\n", reader,
        flood.name, endName(runs.last().end), median(ends), median(stalls));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption runsOption("runs", "Replies per flood (default 7).", "N", "7");
    const QCommandLineOption qtOption("qt", "Qt's own stack too, for the 20,000 lines.");
    parser.addOptions({ runsOption, qtOption });
    parser.process(app);
    const int runs = qMax(1, parser.value(runsOption).toInt());

    // The server writes on a thread of its own, as the service would in another process.
    QThread serverThread;
    serverThread.start();
    QObject serverHome;
    serverHome.moveToThread(&serverThread);
    std::unique_ptr<TestHttpServer> server;
    QMetaObject::invokeMethod(
        &serverHome, [&] { server = std::make_unique<TestHttpServer>(); },
        Qt::BlockingQueuedConnection);
    serverBaseUrl = server->baseUrl();

    const Flood floods[] = { { "20,000 lines of 100 bytes", 20000, 100 },
        { "100,000 lines of 100 bytes", 100000, 100 }, { "5,000 fields of 8 bytes", 5000, 8 } };
    HttpAccessManager own;
    QNetworkAccessManager qt;
    for (const Flood &flood : floods) {
        const bool withQt = parser.isSet(qtOption) && flood.lines == 20000;
        const int replies = withQt ? runs * 2 : runs;
        const QByteArray answer = floodAnswer(flood);
        QMetaObject::invokeMethod(
            &serverHome,
            [&] {
                for (int i = 0; i < replies; ++i)
                    server->queueRawAnswer(endpoint::checkClientQrCode, answer);
            },
            Qt::BlockingQueuedConnection);
        QVector<Run> measured;
        for (int i = 0; i < runs; ++i)
            measured << runOnce(own);
        report("own", flood, measured);
        if (!withQt)
            continue;
        measured.clear();
        for (int i = 0; i < runs; ++i)
            measured << runOnce(qt);
        report("Qt's", flood, measured);
    }
    QMetaObject::invokeMethod(
        &serverHome, [&] { server.reset(); }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return 0;
}
