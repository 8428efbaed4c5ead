// The development service against a bare cpp-httplib server doing the same work (BareServer),
// both in processes of their own and measured in alternation (A B, B A, ...) so that the load
// of the machine falls on both alike: client checks and card verifications at 1, 16 and 64
// connections; the record list of one day of 10,000 rows; wakeups of idle keep-alive
// connections; the service's memory, threads and page faults.
#include "tests/devservice/bench/BareServer.h"
#include "tests/devservice/bench/LoadRun.h"
#include "tests/devservice/bench/ProcessCounters.h"
#include "tests/support/DevService.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>

#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QByteArray machine = "0123456789ABCDEF0123456789ABCDEF";
const int photoBytes = 200 * 1024;
const char checkPath[] = "/checkclientqrcode";
const char verifyPath[] = "/checkwithidcard";
const char form[] = "application/x-www-form-urlencoded";
const int recordRows = 10000;

double percentile(QVector<double> samples, double fraction)
{
    if (samples.isEmpty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[std::min(int(samples.size() * fraction), samples.size() - 1)];
}

double median(const QVector<double> &samples)
{
    return percentile(samples, 0.5);
}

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

QByteArray verificationBody(const QByteArray &token, const QByteArray &zp1, const QByteArray &zp2)
{
    return "&name=" + QUrl::toPercentEncoding("张三") + "&id=123456789012345677"
        + "&zp1=" + QUrl::toPercentEncoding(QString::fromLatin1(zp1.toBase64()))
        + "&zp2=" + QUrl::toPercentEncoding(QString::fromLatin1(zp2.toBase64())) + "&token="
        + token + "&machine=" + machine;
}

// The answer passed: HTTP 200 and errCode 0, seen in the bytes without parsing them.
bool accepted(const httplib::Result &result, std::string *failure)
{
    if (result && result->status == 200
        && result->body.find("\"errCode\":0,") != std::string::npos)
        return true;
    *failure = result ? std::to_string(result->status) + " " + result->body
                      : httplib::to_string(result.error());
    return false;
}

struct Options
{
    QString scenario;
    QList<int> connections;
    int rounds = 5;
    double seconds = 2;
};

// The service and the bare server, both running while the scenarios alternate between them.
class Servers
{
public:
    bool start();
    ~Servers();

    DevService service;
    QProcess bare;
    int servicePort = 0;
    int barePort = 0;
    QByteArray token;
    std::string checkTarget;
    std::string verifyBody;
};

bool Servers::start()
{
    if (!service.start()) {
        std::fprintf(stderr, "the service did not start\n%s\n", qPrintable(service.output()));
        return false;
    }
    servicePort = QUrl(QString::fromUtf8(service.baseUrl())).port();
    token = service.activeToken(machine);
    service.admin("POST", "/dev/points", "account=demo&points=100000000");
    checkTarget = checkPath + ("?token=" + token + "&machine=" + machine).toStdString();
    verifyBody = verificationBody(token, noisePhoto(photoBytes), noisePhoto(photoBytes)).toStdString();
    // The bare server answers with the service's own replies.
    httplib::Client http("127.0.0.1", servicePort);
    const auto check = http.Get(checkTarget.c_str());
    const auto verdict = http.Put(verifyPath, verifyBody, form);
    if (!check || !verdict)
        return false;
    bare.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bare.start(QCoreApplication::applicationFilePath(),
        { "--serve-bare", QString::fromStdString(check->body),
            QString::fromStdString(verdict->body) });
    const QRegularExpression listening("listening on http://127.0.0.1:(\\d+)");
    QByteArray output;
    while (bare.waitForReadyRead(10000)) {
        output += bare.readAll();
        const auto match = listening.match(QString::fromLatin1(output));
        if (match.hasMatch()) {
            barePort = match.captured(1).toInt();
            return true;
        }
    }
    std::fprintf(stderr, "the bare server did not start\n");
    return false;
}

Servers::~Servers()
{
    bare.kill();
    bare.waitForFinished(3000);
}

struct Comparison
{
    QVector<double> service;
    QVector<double> bare;
    QVector<double> ratios;
    int failed = 0;
};

Comparison compare(Servers &servers, const Options &options, const LoadPlan &plan,
    const LoadRequest &request)
{
    Comparison comparison;
    const auto drain = [&servers] { servers.service.discardOutput(); };
    for (int round = 0; round < options.rounds; ++round) {
        LoadResult own;
        LoadResult bare;
        // A B, then B A: a drift of the machine's load during a round falls on both.
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == (round % 2 == 0))
                own = runLoad(servers.servicePort, plan, request, drain);
            else
                bare = runLoad(servers.barePort, plan, request, drain);
        }
        comparison.service.append(own.perSecond());
        comparison.bare.append(bare.perSecond());
        comparison.ratios.append(bare.perSecond() > 0 ? own.perSecond() / bare.perSecond() : 0);
        comparison.failed += own.failed + bare.failed;
    }
    return comparison;
}

void printComparison(const char *what, int connections, const Comparison &comparison)
{
    const auto [low, high]
        = std::minmax_element(comparison.ratios.cbegin(), comparison.ratios.cend());
    std::printf("%-22s %2d connections: service %8.0f/s  bare %8.0f/s  ratio %.2f (%.2f-%.2f)%s\n",
        what, connections, median(comparison.service), median(comparison.bare),
        median(comparison.ratios), *low, *high, comparison.failed ? "  FAILURES" : "");
    std::fflush(stdout);
}

bool loadScenario(Servers &servers, const Options &options, bool verify)
{
    const std::string &target = servers.checkTarget;
    const std::string &body = servers.verifyBody;
    const LoadRequest check = [&target](httplib::Client &http, std::string *failure) {
        return accepted(http.Get(target.c_str()), failure);
    };
    const LoadRequest verification = [&body](httplib::Client &http, std::string *failure) {
        return accepted(http.Put(verifyPath, body, form), failure);
    };
    bool clean = true;
    for (const int connections : options.connections) {
        LoadPlan plan;
        plan.clients = connections;
        plan.seconds = options.seconds;
        const Comparison comparison
            = compare(servers, options, plan, verify ? verification : check);
        printComparison(verify ? "card verifications" : "client checks", connections, comparison);
        clean = clean && comparison.failed == 0;
    }
    if (verify) {
        // Page faults and memory of the service after verifications at each connection count.
        const qint64 pid = servers.service.processId();
        const ProcessCounters before = ProcessCounters::of(pid);
        LoadPlan plan;
        plan.clients = 16;
        plan.seconds = options.seconds;
        const LoadResult run = runLoad(servers.servicePort, plan, verification,
            [&servers] { servers.service.discardOutput(); });
        const ProcessCounters after = ProcessCounters::of(pid);
        std::printf("service after verifications: %.0f minor page faults per verification, "
                    "%lld MB resident, %d threads\n",
            double(after.minorFaults - before.minorFaults) / std::max(1, run.passed),
            after.residentKilobytes / 1024, after.threads);
    }
    return clean;
}

bool recordScenario(Servers &servers)
{
    // One day of a busy desk, written through the service's own verification path.
    const QByteArray small = noisePhoto(20 * 1024);
    const std::string fill = ("&name=" + QUrl::toPercentEncoding("张三") + "&id=123456789012345677"
        + "&zp2=" + QUrl::toPercentEncoding(QString::fromLatin1(small.toBase64())) + "&token="
        + servers.token + "&machine=" + machine)
                                 .toStdString();
    const auto drain = [&servers] { servers.service.discardOutput(); };
    LoadPlan plan;
    plan.clients = 16;
    plan.seconds = 0;
    plan.requests = recordRows;
    const LoadResult filled = runLoad(servers.servicePort, plan,
        [&fill](httplib::Client &http, std::string *failure) {
            return accepted(http.Put("/checkwithhandle", fill, form), failure);
        },
        drain);
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    const QDateTime now = QDateTime::currentDateTime();
    const std::string query = ("&token=" + servers.token + "&start="
        + QUrl::toPercentEncoding(now.addDays(-1).toString(format)) + "&end="
        + QUrl::toPercentEncoding(now.addSecs(60).toString(format)) + "&machine=" + machine)
                                  .toStdString();
    const LoadRequest list = [&query](httplib::Client &http, std::string *failure) {
        return accepted(http.Put("/clientrecord", query, form), failure);
    };
    httplib::Client http("127.0.0.1", servers.servicePort);
    const auto reply = http.Put("/clientrecord", query, form);
    std::size_t rows = 0;
    for (std::size_t at = 0; reply && (at = reply->body.find("PersonId", at)) != std::string::npos;
         ++at)
        ++rows;
    std::printf("record list: %zu rows (%d written), reply %zu bytes\n", rows, filled.passed,
        reply ? reply->body.size() : 0);
    std::fflush(stdout);
    bool clean = filled.failed == 0 && rows == std::size_t(recordRows);
    for (const int clients : { 1, 16 }) {
        LoadPlan measured;
        measured.clients = clients;
        measured.seconds = 0;
        measured.requests = 40 * clients;
        const LoadResult result = runLoad(servers.servicePort, measured, list, drain);
        std::printf("record list, %d rows, %2d connections: p50 %.1f ms, p90 %.1f ms, %.0f per "
                    "second\n",
            recordRows, clients, median(result.latenciesMs), percentile(result.latenciesMs, 0.9),
            result.perSecond());
        std::fflush(stdout);
        clean = clean && result.failed == 0;
    }
    return clean;
}

// Wakeups per second of a server whose clients keep `connections` connections open and idle.
double idleWakeups(qint64 pid, int port, const std::string &target, int connections)
{
    std::vector<std::unique_ptr<httplib::Client>> clients;
    for (int i = 0; i < connections; ++i) {
        clients.push_back(std::make_unique<httplib::Client>("127.0.0.1", port));
        clients.back()->set_keep_alive(true);
        clients.back()->Get(target.c_str());
    }
    QThread::msleep(200);
    const ProcessCounters before = ProcessCounters::of(pid);
    const int windowMs = 3000; // within the service's 5 s for an idle connection
    QThread::msleep(windowMs);
    const ProcessCounters after = ProcessCounters::of(pid);
    return (after.wakeups - before.wakeups) * 1000.0 / windowMs;
}

void idleScenario(Servers &servers)
{
    const int connections = 16;
    servers.service.discardOutput();
    const double own = idleWakeups(
        servers.service.processId(), servers.servicePort, servers.checkTarget, connections);
    servers.service.discardOutput();
    const double bare
        = idleWakeups(servers.bare.processId(), servers.barePort, servers.checkTarget, connections);
    std::printf("idle, %d keep-alive connections: service %.1f wakeups/s, bare %.1f wakeups/s\n",
        connections, own, bare);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().value(1) == "--serve-bare")
        return BareServer::serve(
            app.arguments().value(2).toStdString(), app.arguments().value(3).toStdString());
    QCommandLineParser parser;
    parser.setApplicationDescription("Measures the development service against a bare "
                                     "cpp-httplib server. Not run by CTest: run it by hand.");
    parser.addHelpOption();
    const QCommandLineOption scenario("scenario",
        "check, verify, records, idle or all (default).", "name", "all");
    const QCommandLineOption connections(
        "connections", "Connection counts of check and verify (default 1,16,64).", "list",
        "1,16,64");
    const QCommandLineOption rounds("rounds", "Alternating rounds (default 5).", "n", "5");
    const QCommandLineOption seconds(
        "seconds", "Duration of each measurement (default 2).", "s", "2");
    parser.addOptions({ scenario, connections, rounds, seconds });
    parser.process(app);
    Options options;
    options.scenario = parser.value(scenario);
    for (const QString &count : parser.value(connections).split(','))
        options.connections.append(count.toInt());
    options.rounds = std::max(1, parser.value(rounds).toInt());
    options.seconds = parser.value(seconds).toDouble();
    const auto wanted = [&](const char *name) {
        return options.scenario == "all" || options.scenario == name;
    };

    Servers servers;
    if (!servers.start())
        return 1;
    std::printf("%d rounds of %.1f s each per server; ratio: median (lowest-highest)\n",
        options.rounds, options.seconds);
    bool clean = true;
    // The record list first: verifications add records.
    if (wanted("records"))
        clean = recordScenario(servers) && clean;
    if (wanted("idle"))
        idleScenario(servers);
    if (wanted("check"))
        clean = loadScenario(servers, options, false) && clean;
    if (wanted("verify"))
        clean = loadScenario(servers, options, true) && clean;
    return clean ? 0 : 1;
}
