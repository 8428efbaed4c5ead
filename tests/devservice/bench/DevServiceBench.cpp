// The development service against a bare cpp-httplib server doing the same work (BareServer),
// both in processes of their own and measured in alternation (A B, B A, ...) so that the load
// of the machine falls on both alike: client checks and card verifications at 1, 16 and 64
// connections; the record list of one day of 10,000 rows; wakeups of idle keep-alive
// connections; the service's memory, threads and page faults.
#include "bench/support/BenchMain.h"
#include "bench/support/Median.h"
#include "bench/support/ProcessProbe.h"
#include "tests/devservice/bench/BareServer.h"
#include "tests/devservice/bench/LoadRun.h"
#include "tests/devservice/bench/ProcessCounters.h"
#include "tests/support/DevService.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>

#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

const QByteArray machine = "0123456789ABCDEF0123456789ABCDEF";
const int photoBytes = 200 * 1024;
const char checkPath[] = "/checkclientqrcode";
const char verifyPath[] = "/checkwithidcard";
const char form[] = "application/x-www-form-urlencoded";
const int recordRows = 10000;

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
        + "&zp2=" + QUrl::toPercentEncoding(QString::fromLatin1(zp2.toBase64())) + "&token=" + token
        + "&machine=" + machine;
}

// The answer passed: HTTP 200 and errCode 0, seen in the bytes without parsing them.
bool accepted(const httplib::Result &result, std::string *failure)
{
    if (result && result->status == 200 && result->body.find("\"errCode\":0,") != std::string::npos)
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
    QString baseline;
};

// One server under measurement: where it listens and what its requests carry.
struct Target
{
    const char *name = "";
    int port = 0;
    qint64 pid = 0;
    QByteArray token;
    std::string checkTarget;
    std::string verifyBody;
    DevService *service = nullptr; // whose output is drained meanwhile; none for the bare one
};

// The services and the bare server, all running while the scenarios alternate between them.
class Servers
{
public:
    bool start(const QString &baselineProgram);
    ~Servers();

    // This build, the bare server, and another build when one is given.
    QList<Target *> targets();

    Target own;
    Target bare;
    Target baseline;

private:
    bool startService(DevService &service, Target *target, const char *name);

    DevService m_service;
    DevService m_baselineService;
    QProcess m_bare;
    QByteArray m_photos;
};

bool Servers::startService(DevService &service, Target *target, const char *name)
{
    if (!service.start()) {
        std::fprintf(stderr, "%s did not start\n%s\n", name, qPrintable(service.output()));
        return false;
    }
    target->name = name;
    target->service = &service;
    target->pid = service.processId();
    target->port = QUrl(QString::fromUtf8(service.baseUrl())).port();
    target->token = service.activeToken(machine);
    service.admin("POST", "/dev/points", "account=demo&points=100000000");
    target->checkTarget
        = checkPath + ("?token=" + target->token + "&machine=" + machine).toStdString();
    return true;
}

bool Servers::start(const QString &baselineProgram)
{
    const QByteArray zp1 = noisePhoto(photoBytes);
    const QByteArray zp2 = noisePhoto(photoBytes);
    if (!startService(m_service, &own, "service"))
        return false;
    own.verifyBody = verificationBody(own.token, zp1, zp2).toStdString();
    if (!baselineProgram.isEmpty()) {
        m_baselineService.setProgram(baselineProgram);
        if (!startService(m_baselineService, &baseline, "baseline"))
            return false;
        baseline.verifyBody = verificationBody(baseline.token, zp1, zp2).toStdString();
    }
    // The bare server answers with the service's own replies, to the same requests.
    httplib::Client http("127.0.0.1", own.port);
    const auto check = http.Get(own.checkTarget.c_str());
    const auto verdict = http.Put(verifyPath, own.verifyBody, form);
    if (!check || !verdict)
        return false;
    m_bare.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_bare.start(QCoreApplication::applicationFilePath(),
        { "--serve-bare", QString::fromStdString(check->body),
            QString::fromStdString(verdict->body) });
    const QRegularExpression listening("listening on http://127.0.0.1:(\\d+)");
    QByteArray output;
    while (m_bare.waitForReadyRead(10000)) {
        output += m_bare.readAll();
        const auto match = listening.match(QString::fromLatin1(output));
        if (match.hasMatch()) {
            bare = own;
            bare.name = "bare";
            bare.service = nullptr;
            bare.pid = m_bare.processId();
            bare.port = match.captured(1).toInt();
            return true;
        }
    }
    std::fprintf(stderr, "the bare server did not start\n");
    return false;
}

Servers::~Servers()
{
    m_bare.kill();
    m_bare.waitForFinished(3000);
}

QList<Target *> Servers::targets()
{
    QList<Target *> list { &own, &bare };
    if (baseline.port > 0)
        list.append(&baseline);
    return list;
}

LoadResult measure(const Target &target, const LoadPlan &plan, const LoadRequest &request)
{
    DevService *service = target.service;
    return runLoad(target.port, plan, request, [service] {
        if (service)
            service->discardOutput();
    });
}

// A request for one target (its token and body).
using RequestFor = std::function<LoadRequest(const Target &)>;

struct Comparison
{
    QMap<const Target *, QVector<double>> perSecond;
    QMap<const Target *, QVector<double>> ratios; // to the bare server in the same round
    int failed = 0;
};

Comparison compare(
    Servers &servers, const Options &options, const LoadPlan &plan, const RequestFor &requestFor)
{
    Comparison comparison;
    QList<Target *> targets = servers.targets();
    for (int round = 0; round < options.rounds; ++round) {
        // A new order each round (A B, B A, ...): a drift of the machine's load falls on all.
        QMap<const Target *, double> rates;
        for (int turn = 0; turn < targets.size(); ++turn) {
            const Target *target = targets[(round + turn) % targets.size()];
            const LoadResult result = measure(*target, plan, requestFor(*target));
            rates[target] = result.perSecond();
            comparison.perSecond[target].append(result.perSecond());
            comparison.failed += result.failed;
        }
        if (round % 2 == 1)
            std::reverse(targets.begin(), targets.end());
        for (const Target *target : servers.targets()) {
            if (target != &servers.bare)
                comparison.ratios[target].append(
                    rates[&servers.bare] > 0 ? rates[target] / rates[&servers.bare] : 0);
        }
    }
    return comparison;
}

void printComparison(
    Servers &servers, const char *what, int connections, const Comparison &comparison)
{
    std::printf("%-18s %2d connections: bare %8.0f/s", what, connections,
        median(comparison.perSecond[&servers.bare]));
    for (const Target *target : servers.targets()) {
        if (target == &servers.bare)
            continue;
        const QVector<double> &ratios = comparison.ratios[target];
        const auto [low, high] = std::minmax_element(ratios.cbegin(), ratios.cend());
        std::printf("  %s %8.0f/s ratio %.2f (%.2f-%.2f)", target->name,
            median(comparison.perSecond[target]), median(ratios), *low, *high);
    }
    std::printf("%s\n", comparison.failed ? "  FAILURES" : "");
    std::fflush(stdout);
}

bool loadScenario(Servers &servers, const Options &options, bool verify)
{
    const RequestFor check = [](const Target &target) -> LoadRequest {
        const std::string path = target.checkTarget;
        return [path](httplib::Client &http, std::string *failure) {
            return accepted(http.Get(path.c_str()), failure);
        };
    };
    const RequestFor verification = [](const Target &target) -> LoadRequest {
        const std::string body = target.verifyBody;
        return [body](httplib::Client &http, std::string *failure) {
            return accepted(http.Put(verifyPath, body, form), failure);
        };
    };
    bool clean = true;
    for (const int connections : options.connections) {
        LoadPlan plan;
        plan.clients = connections;
        plan.seconds = options.seconds;
        const Comparison comparison
            = compare(servers, options, plan, verify ? verification : check);
        printComparison(
            servers, verify ? "card verifications" : "client checks", connections, comparison);
        clean = clean && comparison.failed == 0;
    }
    if (!verify)
        return clean;
    // Page faults, memory and threads of each service under verifications.
    for (const Target *target : servers.targets()) {
        if (target == &servers.bare)
            continue;
        const ProcessCounters before = ProcessCounters::of(target->pid);
        LoadPlan plan;
        plan.clients = 16;
        plan.seconds = options.seconds;
        const LoadResult run = measure(*target, plan, verification(*target));
        const ProcessCounters after = ProcessCounters::of(target->pid);
        std::printf("%s after verifications: %.1f minor page faults per verification, "
                    "%lld MB resident, %d threads\n",
            target->name, double(after.minorFaults - before.minorFaults) / std::max(1, run.passed),
            after.residentKilobytes / 1024, after.threads);
    }
    std::fflush(stdout);
    return clean;
}

// The rows of the record list `query` asks for, counted in the reply's bytes.
std::size_t listedRows(const Target &target, const std::string &query, std::size_t *bytes)
{
    httplib::Client http("127.0.0.1", target.port);
    http.set_read_timeout(60);
    const auto reply = http.Put("/clientrecord", query, form);
    std::size_t rows = 0;
    for (std::size_t at = 0; reply && (at = reply->body.find("PersonId", at)) != std::string::npos;
         ++at)
        ++rows;
    *bytes = reply ? reply->body.size() : 0;
    return rows;
}

// The record list of one day as `target` answers it: the query, after the service's own
// verification path wrote the rows it lacked.
struct RecordList
{
    const Target *target = nullptr;
    std::string query;
    bool filled = false;
};

RecordList fillRecords(const Target &target)
{
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    const QDateTime now = QDateTime::currentDateTime();
    RecordList list;
    list.target = &target;
    list.query = ("&token=" + target.token
        + "&start=" + QUrl::toPercentEncoding(now.addDays(-1).toString(format)) + "&end="
        + QUrl::toPercentEncoding(now.addDays(1).toString(format)) + "&machine=" + machine)
                     .toStdString();
    // One day of a busy desk, written through the service's own verification path.
    const QByteArray small = noisePhoto(20 * 1024);
    const std::string fill = ("&name=" + QUrl::toPercentEncoding("张三") + "&id=123456789012345677"
        + "&zp2=" + QUrl::toPercentEncoding(QString::fromLatin1(small.toBase64()))
        + "&token=" + target.token + "&machine=" + machine)
                                 .toStdString();
    std::size_t bytes = 0;
    LoadPlan plan;
    plan.clients = 16;
    plan.seconds = 0;
    plan.requests = recordRows - int(listedRows(target, list.query, &bytes));
    const LoadResult filled
        = measure(target, plan, [&fill](httplib::Client &http, std::string *failure) {
              return accepted(http.Put("/checkwithhandle", fill, form), failure);
          });
    const std::size_t rows = listedRows(target, list.query, &bytes);
    std::printf("%s record list: %zu rows, reply %zu bytes\n", target.name, rows, bytes);
    std::fflush(stdout);
    list.filled = filled.failed == 0 && rows == std::size_t(recordRows);
    return list;
}

// One round of lists at a number of connections: each list's wait, and the processor time the
// service spent per list (all its threads), which the machine's other load hardly changes.
struct ListRound
{
    double p50Ms = 0;
    double processorMs = 0;
    int failed = 0;
};

ListRound listRound(const RecordList &list, int clients)
{
    const std::string &query = list.query;
    const LoadRequest request = [&query](httplib::Client &http, std::string *failure) {
        return accepted(http.Put("/clientrecord", query, form), failure);
    };
    LoadPlan plan;
    plan.clients = clients;
    plan.seconds = 0;
    plan.requests = 8 * clients;
    const ProcessProbe probe(list.target->pid);
    const qint64 before = probe.cpuNanoseconds();
    const LoadResult result = measure(*list.target, plan, request);
    const double processorMs = (probe.cpuNanoseconds() - before) / 1e6;
    return { median(result.latenciesMs), processorMs / std::max(1, result.passed), result.failed };
}

// The machine's load average over the last minute.
double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readLine().split(' ').value(0).toDouble() : 0;
}

QString quartiles(const QVector<double> &samples, const char *format)
{
    const Spread middle = spread(samples);
    return QString::asprintf(format, middle.median) + " (" + QString::asprintf(format, middle.low)
        + "-" + QString::asprintf(format, middle.high) + ")";
}

// Every service's list at 1 and 16 connections, the services taking turns in each round (A B,
// B A, ...) so that a drift of the machine's load falls on all.
bool recordScenario(Servers &servers, const Options &options)
{
    QList<RecordList> lists;
    bool clean = true;
    for (const Target *target : servers.targets()) {
        if (target == &servers.bare)
            continue;
        lists.append(fillRecords(*target));
        clean = clean && lists.last().filled;
    }
    struct Samples
    {
        QVector<double> one, sixteen, ratio, processorOne, processorSixteen;
    };
    QMap<const Target *, Samples> samples;
    const double loadBefore = loadAverage();
    for (int round = 0; round < options.rounds; ++round) {
        for (int turn = 0; turn < lists.size(); ++turn) {
            const RecordList &list = lists[(round + turn) % lists.size()];
            const ListRound one = listRound(list, 1);
            const ListRound sixteen = listRound(list, 16);
            Samples &of = samples[list.target];
            of.one.append(one.p50Ms);
            of.sixteen.append(sixteen.p50Ms);
            of.ratio.append(one.p50Ms > 0 ? sixteen.p50Ms / one.p50Ms : 0);
            of.processorOne.append(one.processorMs);
            of.processorSixteen.append(sixteen.processorMs);
            clean = clean && one.failed == 0 && sixteen.failed == 0;
        }
    }
    std::printf("record list, %d rows, %d rounds, load average %.1f to %.1f; median (quartiles) "
                "of the rounds\n",
        recordRows, options.rounds, loadBefore, loadAverage());
    for (const RecordList &list : lists) {
        const Samples &of = samples[list.target];
        std::printf("%s: 1 connection %s ms, 16 connections %s ms, 16 to 1 %s; processor per "
                    "list %s ms at 1, %s ms at 16\n",
            list.target->name, qPrintable(quartiles(of.one, "%.1f")),
            qPrintable(quartiles(of.sixteen, "%.1f")), qPrintable(quartiles(of.ratio, "%.2f")),
            qPrintable(quartiles(of.processorOne, "%.1f")),
            qPrintable(quartiles(of.processorSixteen, "%.1f")));
    }
    std::fflush(stdout);
    return clean;
}

// Wakeups per second of a server whose clients keep `connections` connections open and idle.
double idleWakeups(const Target &target, int connections)
{
    std::vector<std::unique_ptr<httplib::Client>> clients;
    for (int i = 0; i < connections; ++i) {
        clients.push_back(std::make_unique<httplib::Client>("127.0.0.1", target.port));
        clients.back()->set_keep_alive(true);
        clients.back()->Get(target.checkTarget.c_str());
    }
    if (target.service)
        target.service->discardOutput();
    QThread::msleep(200);
    const ProcessCounters before = ProcessCounters::of(target.pid);
    const int windowMs = 3000; // within the service's 5 s for an idle connection
    QThread::msleep(windowMs);
    const ProcessCounters after = ProcessCounters::of(target.pid);
    return (after.wakeups - before.wakeups) * 1000.0 / windowMs;
}

void idleScenario(Servers &servers)
{
    const int connections = 16;
    std::printf("idle, %d keep-alive connections:", connections);
    for (const Target *target : servers.targets())
        std::printf("  %s %.1f wakeups/s", target->name, idleWakeups(*target, connections));
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    // The program is also the bare server it measures against, started by itself.
    if (argc == 4 && argv[1] == std::string("--serve-bare"))
        return BareServer::serve(argv[2], argv[3]);
    const QCommandLineOption scenario(
        "scenario", "check, verify, records, idle or all (default).", "name", "all");
    const QCommandLineOption connections("connections",
        "Connection counts of check and verify (default 1,16,64).", "list", "1,16,64");
    const QCommandLineOption rounds("rounds", "Alternating rounds (default 5).", "n", "5");
    const QCommandLineOption seconds(
        "seconds", "Duration of each measurement (default 2).", "s", "2");
    const QCommandLineOption baseline(
        "baseline", "Another veskar-devservice build, measured in the same rounds.", "program");
    const BenchMain<QCoreApplication> bench(argc, argv,
        "Measures the development service against a bare cpp-httplib server. Not run by CTest:"
        " run it by hand.",
        { scenario, connections, rounds, seconds, baseline });
    const QCommandLineParser &parser = bench.parser;
    Options options;
    options.scenario = parser.value(scenario);
    for (const QString &count : parser.value(connections).split(','))
        options.connections.append(count.toInt());
    options.rounds = std::max(1, parser.value(rounds).toInt());
    options.seconds = parser.value(seconds).toDouble();
    options.baseline = parser.value(baseline);
    const auto wanted
        = [&](const char *name) { return options.scenario == "all" || options.scenario == name; };

    Servers servers;
    if (!servers.start(options.baseline))
        return 1;
    std::printf("%d rounds of %.1f s each per server; ratio: median (lowest-highest)\n",
        options.rounds, options.seconds);
    bool clean = true;
    // The record list first: verifications add records.
    if (wanted("records"))
        clean = recordScenario(servers, options) && clean;
    if (wanted("idle"))
        idleScenario(servers);
    if (wanted("check"))
        clean = loadScenario(servers, options, false) && clean;
    if (wanted("verify"))
        clean = loadScenario(servers, options, true) && clean;
    return clean ? 0 : 1;
}
