#ifndef VESKAR_BENCH_BENCHMAIN_H
#define VESKAR_BENCH_BENCHMAIN_H

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QList>
#include <QString>

#include <type_traits>

// What every bench's main() begins with: the application (one with windows on the offscreen
// platform unless QT_QPA_PLATFORM names another) and its command line with --help,
// `description` and `options`, parsed (--help and a wrong option end the program here).
template <typename Application> class BenchMain
{
public:
    BenchMain(int &argc, char **argv, const QString &description,
        const QList<QCommandLineOption> &options)
        : app(offscreenUnlessChosen(argc), argv)
    {
        parser.setApplicationDescription(description);
        parser.addHelpOption();
        parser.addOptions(options);
        parser.process(app);
    }

    Application app;
    QCommandLineParser parser;

private:
    // Runs before the application is made, which reads the variable; passes `argc` on to it.
    static int &offscreenUnlessChosen(int &argc)
    {
        if (std::is_base_of_v<QGuiApplication,
                Application> && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }
};

#endif // VESKAR_BENCH_BENCHMAIN_H
