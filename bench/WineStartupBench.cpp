// Start-up of Veskar.exe under Wine to its shown main window, beside the bare Qt window .exe
// built with the same SDK, alternated in one run: each start is timed from launching it until
// its first window is mapped on a private Xvfb, and until its first paint, the moment the
// operator sees it (Wine maps the window before the program has drawn it). The client starts with a
// stored token of a development service, so its main window is the first window it shows. Each
// round gives one ratio; their quartiles tell how far to trust the median. With --baseline, the
// Veskar.exe of another build folder starts in the same rounds, for a change's own effect. The
// machine code alone, computed by a window program as Veskar.exe computes it before its first
// window, is timed in the same rounds: the part of the start no order of the steps can hide.
//   WINEPREFIX=<prefix> wine-startup-bench <Windows bin folder> [--runs N] [--baseline <folder>]
// The prefix is one scripts/test-windows made (build-win32/wine-prefix).
#include "bench/support/BenchMain.h"
#include "bench/support/Median.h"
#include "bench/support/ScreenWatcher.h"
#include "tests/support/DevService.h"
#include "tests/support/XDisplay.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

struct Start
{
    double mapMs = -1;
    double paintMs = -1;
};

class WineDesk
{
public:
    explicit WineDesk(const QString &windowsBin)
        : bin(windowsBin)
    {
    }

    QString program(const QString &name) const { return bin + '/' + name; }

    bool start()
    {
        if (!display.start() || !screen.watch(display.environment({}).value("DISPLAY")))
            return fail("cannot start Xvfb");
        environment = display.environment(QProcessEnvironment::systemEnvironment());
        environment.remove("QT_QPA_PLATFORM");
        environment.insert("WINEDEBUG", "-all");
        environment.insert("LC_ALL", "zh_CN.UTF-8");
        // Wine's own services and desktop come up once, before any start is timed.
        wine({ "wineserver", "--persistent" });
        wine({ "wine", "cmd", "/c", "exit" });
        if (!service.start() || !run.isValid())
            return fail("cannot start the development service");
        const QByteArray code = wine({ "wine", program("veskar-bench-machinecode.exe") }).trimmed();
        const QByteArray token = service.activeToken(code);
        if (token.isEmpty())
            return fail("no token for the machine code " + code);
        // A plain token is what an earlier installation stored; the client takes it unchanged.
        return write("user.ini", "[netbar]\ntoken=" + token + "\ntitle=Bench\n")
            && write("conf.ini", "[service]\nbaseurl=" + service.baseUrl() + "\n");
    }

    void stop() { wine({ "wineserver", "--kill" }); }

    // Milliseconds from starting `program` (a path) to its first mapped window and to its first
    // paint; -1 for what did not happen within 60 s. Wine maps a window and clears it at once,
    // so a program that writes `paintedLine` to its standard output right after its first paint
    // is timed to that line; the bare window, drawing nothing but its background, to the first
    // drawing after the map.
    Start timeStart(const QString &program, const QByteArray &paintedLine = {})
    {
        screen.forget();
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(run.path());
        process.setStandardErrorFile(QProcess::nullDevice());
        Start start;
        QElapsedTimer clock;
        clock.start();
        process.start("wine", { program });
        if (screen.waitForMap(60000)) {
            start.mapMs = clock.nsecsElapsed() / 1e6;
            if (paintedLine.isEmpty() ? screen.waitForPaint(60000)
                                      : waitForLine(process, paintedLine, 60000))
                start.paintMs = clock.nsecsElapsed() / 1e6;
        }
        // Wine's launcher is not the program: the program itself is ended, and waited for.
        wine({ "wine", "taskkill", "/f", "/im", QFileInfo(program).fileName() });
        process.waitForFinished(10000);
        service.discardOutput();
        return start;
    }

    // Milliseconds from starting `program` until it has ended with 0; -1 otherwise.
    double timeRun(const QString &program)
    {
        QElapsedTimer clock;
        clock.start();
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(run.path());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start("wine", { program });
        const bool ended = process.waitForFinished(60000) && process.exitCode() == 0;
        return ended ? clock.nsecsElapsed() / 1e6 : -1;
    }

private:
    static bool waitForLine(QProcess &process, const QByteArray &start, int timeoutMs)
    {
        for (QDeadlineTimer deadline(timeoutMs); !deadline.hasExpired();) {
            if (!process.canReadLine() && !process.waitForReadyRead(int(deadline.remainingTime())))
                continue;
            if (process.readLine().startsWith(start))
                return true;
        }
        return false;
    }

    bool fail(const QByteArray &why)
    {
        std::fprintf(stderr, "%s\n", why.constData());
        return false;
    }

    QByteArray wine(const QStringList &command)
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(command.first(), command.mid(1));
        process.waitForFinished(60000);
        return process.readAllStandardOutput();
    }

    bool write(const QString &name, const QByteArray &text)
    {
        QFile file(run.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    }

    QString bin;
    XDisplay display;
    ScreenWatcher screen;
    DevService service;
    QTemporaryDir run;
    QProcessEnvironment environment;
};

// The samples of one program, mapped and painted, and its ratios to the bare window's.
struct Samples
{
    QVector<double> map, paint, mapRatio, paintRatio;

    void add(const Start &start, const Start &bare)
    {
        map << start.mapMs;
        paint << start.paintMs;
        mapRatio << start.mapMs / bare.mapMs;
        paintRatio << start.paintMs / bare.paintMs;
    }
};

void print(const char *what, const QVector<double> &samples, const char *unit)
{
    const Spread s = spread(samples);
    std::printf(
        "%-44s median %7.2f%s (quartiles %.2f-%.2f)\n", what, s.median, unit, s.low, s.high);
}

void printProgram(const char *name, const Samples &samples, bool ratios)
{
    const QByteArray label(name);
    print(label + ", mapped:", samples.map, " ms");
    print(label + ", first paint:", samples.paint, " ms");
    if (!ratios)
        return;
    print("  ratio to the bare window, mapped:", samples.mapRatio, "");
    print("  ratio to the bare window, first paint:", samples.paintRatio, "");
}

} // namespace

int main(int argc, char *argv[])
{
    const QCommandLineOption runs("runs", "Starts of each program (default 10).", "n", "10");
    const QCommandLineOption baseline(
        "baseline", "Another build's bin folder whose Veskar.exe starts in turn.", "folder");
    BenchMain<QCoreApplication> bench(argc, argv,
        "Start-up of Veskar.exe under Wine beside a bare Qt window. Argument: the Windows"
        " build's bin folder.",
        { runs, baseline });
    QCommandLineParser &parser = bench.parser;
    if (parser.positionalArguments().size() != 1 || qEnvironmentVariableIsEmpty("WINEPREFIX"))
        parser.showHelp(2);

    WineDesk desk(QFileInfo(parser.positionalArguments().first()).absoluteFilePath());
    if (!desk.start())
        return 1;
    const QString other = parser.isSet(baseline)
        ? QFileInfo(parser.value(baseline)).absoluteFilePath() + "/Veskar.exe"
        : QString();
    // The client's first requests, and this line, follow its first paint.
    const QByteArray clientPainted = "hash=";
    Samples bare, client, baselineClient;
    QVector<double> machineCode, machineCodeRatio;
    // Alternating runs share whatever the machine does meanwhile; the first round warms caches.
    for (int run = 0; run <= parser.value(runs).toInt(); ++run) {
        const Start bareStart = desk.timeStart(desk.program("veskar-bench-barewindow.exe"));
        // The build started right after the bare window gains some 30 ms: with a baseline, the
        // two take turns at it.
        const bool otherFirst = !other.isEmpty() && run % 2 == 1;
        Start otherStart = bareStart;
        if (otherFirst)
            otherStart = desk.timeStart(other, clientPainted);
        const Start clientStart = desk.timeStart(desk.program("Veskar.exe"), clientPainted);
        if (!other.isEmpty() && !otherFirst)
            otherStart = desk.timeStart(other, clientPainted);
        const double codeMs = desk.timeRun(desk.program("veskar-bench-machinecode.exe"));
        if (codeMs < 0) {
            std::fprintf(stderr, "the machine code helper gave no code\n");
            desk.stop();
            return 1;
        }
        if (bareStart.paintMs < 0 || clientStart.paintMs < 0 || otherStart.paintMs < 0) {
            std::fprintf(stderr, "a program showed or painted no window within 60 s\n");
            desk.stop();
            return 1;
        }
        if (run == 0)
            continue;
        bare.add(bareStart, bareStart);
        client.add(clientStart, bareStart);
        baselineClient.add(otherStart, bareStart);
        machineCode << codeMs;
        machineCodeRatio << codeMs / bareStart.mapMs;
    }
    desk.stop();
    std::printf("%d starts of each, in turn\n", int(bare.map.size()));
    printProgram("bare Qt window .exe", bare, false);
    printProgram("Veskar.exe main window", client, true);
    if (!other.isEmpty())
        printProgram("baseline Veskar.exe", baselineClient, true);
    print("machine code alone, start to end:", machineCode, " ms");
    print("  ratio to the bare window, mapped:", machineCodeRatio, "");
    std::printf("target: under 1.5 times the bare window\n");
    return 0;
}
