// Card verifications per second against a private veskar-devservice: several clients, each on
// its own thread and connection, sending two photos of about 200 KB each per request.
#include "tests/support/DevService.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QThread>
#include <QUrl>

#include <httplib.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

const QByteArray machine = "0123456789ABCDEF0123456789ABCDEF";
const int photoBytes = 200 * 1024;

// A JPEG of random noise, re-encoded at falling quality until it is close to `bytes`.
QByteArray noisePhoto(int bytes)
{
    // Noise hardly compresses, so the quality setting decides the size of the JPEG.
    QImage image(400, 500, QImage::Format_RGB32);
    auto *random = QRandomGenerator::global();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random->generate() | 0xff000000u);
    // Tries 95 down to 6 and returns the first result that fits, which is the largest quality
    // within `bytes`. The array is new in each pass, so sizes don't add up.
    for (int quality = 95; quality > 5; --quality) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", quality);
        if (jpeg.size() <= bytes)
            return jpeg;
    }
    return {};
}

// Shared by all client threads and the main thread, hence atomic; `running` tells main when to
// stop draining the service's output.
struct Tally
{
    std::atomic<int> passed { 0 };
    std::atomic<int> failed { 0 };
    std::atomic<int> running { 0 };
};

void client(const QUrl &base, const std::string &body, qint64 deadlineMs, const QElapsedTimer &clock,
            Tally &tally)
{
    httplib::Client http(base.host().toStdString(), base.port());
    http.set_keep_alive(true);
    http.set_tcp_nodelay(true); // as QNetworkAccessManager does
    // Checked only between requests: one begun at 9,999 ms of 10,000 is still finished and
    // counted, so the run can outlast its duration.
    while (clock.elapsed() < deadlineMs) {
        const auto result = http.Put("/checkwithidcard", body, "application/x-www-form-urlencoded");
        // Holds the transport error when there was no response, so that the failure message has
        // something to show in both cases.
        const std::string reply = result ? result->body : httplib::to_string(result.error());
        const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(reply)).object();
        // The default of -1 makes a reply that isn't JSON, or has no numeric errCode, count as
        // failed; toInt's usual default of 0 would pass it.
        if (result && result->status == 200 && json["errCode"].toInt(-1) == 0)
            tally.passed++;
        else if (tally.failed++ == 0)
            std::fprintf(stderr, "first failure: %s\n", reply.substr(0, 300).c_str());
    }
    tally.running--;
}

} // namespace

// Starts a service of its own, builds one request body and lets every client send it until the
// time is up, then prints totals and rates.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption clients("clients", "Concurrent clients (default 8).", "n", "8");
    const QCommandLineOption seconds("seconds", "Duration (default 10).", "s", "10");
    parser.addOptions({ clients, seconds });
    parser.process(app);

    DevService service;
    if (!service.start()) {
        std::fprintf(stderr, "service did not start\n%s\n", qPrintable(service.output()));
        return 1;
    }
    // Fetched before the body is built, since the body carries this token together with the same
    // machine value.
    const QByteArray token = service.activeToken(machine);
    service.admin("POST", "/dev/points", "account=demo&points=100000000");

    const QByteArray card = noisePhoto(photoBytes);
    const QByteArray live = noisePhoto(photoBytes);
    // Base64 can hold '+', '/' and '=', which have meanings of their own in a form ('+' reads as a
    // space), so the photos are percent-encoded after it. The body is therefore more than a third
    // larger than the two JPEGs.
    const QByteArray body = "&name=" + QUrl::toPercentEncoding("张三") + "&id=123456789012345677"
        + "&zp1=" + QUrl::toPercentEncoding(QString::fromLatin1(card.toBase64()))
        + "&zp2=" + QUrl::toPercentEncoding(QString::fromLatin1(live.toBase64()))
        + "&token=" + token + "&machine=" + machine;

    const int clientCount = parser.value(clients).toInt();
    const qint64 durationMs = parser.value(seconds).toInt() * 1000;
    const QUrl base(QString::fromUtf8(service.baseUrl()));
    // One copy that all threads read by reference; it must stay unchanged and alive until they are
    // joined.
    const std::string wire = body.toStdString();
    Tally tally;
    QElapsedTimer clock;
    clock.start();
    std::vector<std::thread> threads;
    // Set before the first thread starts: a client that finished early would otherwise decrement a
    // count not yet set.
    tally.running = clientCount;
    for (int i = 0; i < clientCount; ++i)
        threads.emplace_back(client, base, std::cref(wire), durationMs, std::cref(clock), std::ref(tally));
    // Keep reading the service's log lines meanwhile: a full pipe would stall the service.
    while (tally.running > 0) {
        service.output();
        QThread::msleep(10);
    }
    for (auto &thread : threads)
        thread.join();
    // Read after the joins, so the rates divide by the time really taken, not by the duration
    // asked for.
    const double elapsed = clock.elapsed() / 1000.0;

    std::printf("photos: card %d bytes, live %d bytes; request body %d bytes\n", card.size(),
                live.size(), body.size());
    std::printf("clients %d, %.1f s: %d verifications passed, %d failed\n", clientCount, elapsed,
                tally.passed.load(), tally.failed.load());
    // Only passed requests count, and a MB is 1,000,000 bytes: 300 passed in 10 s with bodies of
    // 600,000 bytes give 30.0 per second and 18.0 MB/s.
    std::printf("%.1f verifications per second, %.1f MB/s of request bodies\n",
                tally.passed / elapsed, tally.passed * double(body.size()) / elapsed / 1e6);
    // A single failed request makes the exit code 1, though the figures above are printed all the
    // same.
    return tally.failed == 0 ? 0 : 1;
}
