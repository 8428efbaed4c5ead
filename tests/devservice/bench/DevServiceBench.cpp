// Requests per second against private veskar-devservice instances, each measured in turn in one
// run: card verifications with two photos of about 200 KB each, or client checks
// ("/checkclientqrcode") beside a bare cpp-httplib server answering the same route.
#include "tests/devservice/bench/BareServer.h"
#include "tests/devservice/bench/LoadRun.h"
#include "tests/support/DevService.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrl>

#include <httplib.h>

#include <cstdio>

namespace {

const QByteArray machine = "0123456789ABCDEF0123456789ABCDEF";
const int photoBytes = 200 * 1024;
const char checkPath[] = "/checkclientqrcode";

// A JPEG of random noise, re-encoded at falling quality until it is close to `bytes`.
QByteArray noisePhoto(int bytes)
{
    QImage image(400, 500, QImage::Format_RGB32);
    auto *random = QRandomGenerator::global();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random->generate() | 0xff000000u);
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

bool accepted(const httplib::Result &result, std::string *failure)
{
    const std::string reply = result ? result->body : httplib::to_string(result.error());
    const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(reply)).object();
    if (result && result->status == 200 && json["errCode"].toInt(-1) == 0)
        return true;
    *failure = reply;
    return false;
}

struct Options
{
    bool check = false;
    int clients = 16;
    int seconds = 10;
};

// One service build under load; nothing when it did not start.
bool measure(const QString &program, const Options &options, LoadResult *result)
{
    DevService service;
    if (!program.isEmpty())
        service.setProgram(program);
    if (!service.start()) {
        std::fprintf(stderr, "%s did not start\n%s\n", qPrintable(program),
            qPrintable(service.output()));
        return false;
    }
    const QByteArray token = service.activeToken(machine);
    service.admin("POST", "/dev/points", "account=demo&points=100000000");
    const QUrl base(QString::fromUtf8(service.baseUrl()));
    // Keep reading the service's log lines meanwhile.
    const auto idle = [&service] { service.output(); };
    if (options.check) {
        const std::string target = checkPath + ("?token=" + token + "&machine=" + machine).toStdString();
        *result = runLoad(base.host().toStdString(), base.port(), options.clients, options.seconds,
            [&](httplib::Client &http, std::string *failure) {
                return accepted(http.Get(target.c_str()), failure);
            },
            idle);
        return true;
    }
    const QByteArray body = "&name=" + QUrl::toPercentEncoding("张三") + "&id=123456789012345677"
        + "&zp1=" + QUrl::toPercentEncoding(QString::fromLatin1(noisePhoto(photoBytes).toBase64()))
        + "&zp2=" + QUrl::toPercentEncoding(QString::fromLatin1(noisePhoto(photoBytes).toBase64()))
        + "&token=" + token + "&machine=" + machine;
    const std::string wire = body.toStdString();
    std::printf("request body %d bytes\n", body.size());
    *result = runLoad(base.host().toStdString(), base.port(), options.clients, options.seconds,
        [&](httplib::Client &http, std::string *failure) {
            return accepted(http.Put("/checkwithidcard", wire, "application/x-www-form-urlencoded"),
                failure);
        },
        idle);
    return true;
}

LoadResult measureBare(const Options &options)
{
    const BareServer bare(checkPath,
        R"({"path":"/checkclientqrcode","flag":1,"errCode":0,"message":"","data":"","money":100})");
    return runLoad("127.0.0.1", bare.port(), options.clients, options.seconds,
        [](httplib::Client &http, std::string *failure) {
            return accepted(http.Get(checkPath), failure);
        },
        [] {});
}

void print(const char *what, const LoadResult &result)
{
    std::printf("%-28s %9.1f per second (%d in %.1f s, %d failed)\n", what, result.perSecond(),
        result.passed, result.seconds, result.failed);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Measures the development service. Not run by CTest: run it by hand.");
    parser.addHelpOption();
    const QCommandLineOption endpoint(
        "endpoint", "verify (card verifications, default) or check (client checks).", "name",
        "verify");
    const QCommandLineOption clients("clients", "Concurrent clients (default 16).", "n", "16");
    const QCommandLineOption seconds("seconds", "Duration of each measurement (default 10).", "s",
        "10");
    const QCommandLineOption baseline(
        "baseline", "Another veskar-devservice build, measured in the same run.", "program");
    parser.addOptions({ endpoint, clients, seconds, baseline });
    parser.process(app);
    Options options;
    options.check = parser.value(endpoint) == "check";
    options.clients = parser.value(clients).toInt();
    options.seconds = parser.value(seconds).toInt();
    std::printf("%s, %d clients, %d s each\n", options.check ? "client checks" : "card verifications",
        options.clients, options.seconds);

    LoadResult own;
    if (!measure({}, options, &own))
        return 1;
    print("this build", own);
    bool clean = own.failed == 0;
    if (parser.isSet(baseline)) {
        LoadResult other;
        if (!measure(parser.value(baseline), options, &other))
            return 1;
        print("baseline build", other);
        std::printf("ratio this / baseline: %.2f\n", own.perSecond() / other.perSecond());
        clean = clean && other.failed == 0;
    }
    if (options.check) {
        const LoadResult bare = measureBare(options);
        print("bare cpp-httplib", bare);
        std::printf("ratio this / bare: %.3f\n", own.perSecond() / bare.perSecond());
        clean = clean && bare.failed == 0;
    }
    return clean ? 0 : 1;
}
