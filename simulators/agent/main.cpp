// veskar-agent [--hang] [--result N]: stands in for the café's billing agent. Listens under the
// agent's window title (on Windows a hidden window of that title, elsewhere a local server of
// that name), prints one JSON line per handoff record and answers 1 (or N); --hang reads records
// and never answers.
#ifdef _WIN32
#include "simulators/agent/AgentWindow.h"
using Agent = AgentWindow;
#else
#include "simulators/agent/AgentServer.h"
using Agent = AgentServer;
#endif

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Billing agent stand-in: prints each handoff record as one JSON line."));
    parser.addHelpOption();
    const QCommandLineOption hang(
        QStringLiteral("hang"), QStringLiteral("Read records but never answer."));
    const QCommandLineOption result(QStringLiteral("result"),
        QStringLiteral("The answer to every record (default 1)."), QStringLiteral("N"),
        QStringLiteral("1"));
    parser.addOptions({ hang, result });
    parser.process(app);

    bool numeric = false;
    const quint32 answer = parser.value(result).toUInt(&numeric);
    if (!numeric) {
        std::fprintf(stderr, "veskar-agent: --result takes a number\n");
        return 2;
    }
    Agent server(parser.isSet(hang) ? std::nullopt : std::optional<quint32>(answer));
    if (!server.listen(QStringLiteral("QCODE_DIALOG_AGENT")))
        return 1;
    return app.exec();
}
