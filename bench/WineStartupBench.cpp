// Start-up of Veskar.exe under Wine to its shown main window, beside the bare Qt window .exe
// built with the same SDK, alternated in one run: each start is timed from launching it until
// its first window is mapped on a private Xvfb. The client starts with a stored token of a
// development service, so its main window is the first window it shows.
//   WINEPREFIX=<prefix> wine-startup-bench <Windows bin folder> [--runs N]
// The prefix is one scripts/test-windows made (build-win32/wine-prefix).
#include "bench/support/BenchMain.h"
#include "bench/support/Median.h"
#include "bench/support/ScreenWatcher.h"
#include "tests/support/DevService.h"
#include "tests/support/XDisplay.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

class WineDesk
{
public:
    explicit WineDesk(const QString &windowsBin)
        : bin(windowsBin)
    {
    }

    bool start()
    {
        if (!display.start() || !maps.watch(display.environment({}).value("DISPLAY")))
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
        const QByteArray code = wine({ "wine", bin + "/veskar-bench-machinecode.exe" }).trimmed();
        const QByteArray token = service.activeToken(code);
        if (token.isEmpty())
            return fail("no token for the machine code " + code);
        // A plain token is what an earlier installation stored; the client takes it unchanged.
        return write("user.ini", "[netbar]\ntoken=" + token + "\ntitle=Bench\n")
            && write("conf.ini", "[service]\nbaseurl=" + service.baseUrl() + "\n");
    }

    void stop() { wine({ "wineserver", "--kill" }); }

    // Milliseconds from starting `program` to its first mapped window; -1 when none shows.
    double timeToWindow(const QString &program)
    {
        maps.forget();
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(run.path());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer clock;
        clock.start();
        process.start("wine", { bin + '/' + program });
        const bool mapped = maps.waitForMap(60000);
        const double elapsed = clock.nsecsElapsed() / 1e6;
        // Wine's launcher is not the program: the program itself is ended, and waited for.
        wine({ "wine", "taskkill", "/f", "/im", program });
        process.waitForFinished(10000);
        service.discardOutput();
        return mapped ? elapsed : -1;
    }

private:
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
    ScreenWatcher maps;
    DevService service;
    QTemporaryDir run;
    QProcessEnvironment environment;
};

} // namespace

int main(int argc, char *argv[])
{
    const QCommandLineOption runs("runs", "Starts of each program (default 10).", "n", "10");
    BenchMain<QCoreApplication> bench(argc, argv,
        "Start-up of Veskar.exe under Wine beside a bare Qt window. Argument: the Windows"
        " build's bin folder.",
        { runs });
    QCommandLineParser &parser = bench.parser;
    if (parser.positionalArguments().size() != 1 || qEnvironmentVariableIsEmpty("WINEPREFIX"))
        parser.showHelp(2);

    WineDesk desk(QFileInfo(parser.positionalArguments().first()).absoluteFilePath());
    if (!desk.start())
        return 1;
    QVector<double> bareTimes, clientTimes;
    // Alternating runs share whatever the machine does meanwhile; the first round warms caches.
    for (int run = 0; run <= parser.value(runs).toInt(); ++run) {
        const double bareMs = desk.timeToWindow("veskar-bench-barewindow.exe");
        const double clientMs = desk.timeToWindow("Veskar.exe");
        if (bareMs < 0 || clientMs < 0) {
            std::fprintf(stderr, "a program showed no window within 60 s\n");
            desk.stop();
            return 1;
        }
        if (run > 0) {
            bareTimes << bareMs;
            clientTimes << clientMs;
        }
    }
    desk.stop();
    const double bareMedian = median(bareTimes), clientMedian = median(clientTimes);
    std::printf(
        "bare Qt window .exe: median %.1f ms over %d starts\n", bareMedian, int(bareTimes.size()));
    std::printf("Veskar.exe main window: median %.1f ms\n", clientMedian);
    std::printf("ratio Veskar.exe/bare: %.2f (target under 1.5)\n", clientMedian / bareMedian);
    return 0;
}
