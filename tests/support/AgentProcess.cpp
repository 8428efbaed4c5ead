/*
 * Launches the agent as a child process and turns the lines it prints on standard output into JSON
 * objects. Both ways of starting end in launch(), which reads until the agent reports that it
 * listens. Later reads add to the same buffer, and records() parses that whole buffer anew. TMPDIR
 * is changed before the child exists, so the child inherits it.
 */
#include "tests/support/AgentProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

namespace {

const int startTimeoutMs = 10000;
const QString agentProgram = QStringLiteral(VESKAR_BIN_DIR "/veskar-agent");

} // namespace

AgentProcess::AgentProcess()
    : savedTmpDir(qgetenv("TMPDIR"))
    , hadTmpDir(qEnvironmentVariableIsSet("TMPDIR"))
{
    qputenv("TMPDIR", dir.path().toLocal8Bit());
}

AgentProcess::~AgentProcess()
{
    // The agent has to be gone before the members are destroyed, as that removes its folder.
    if (process && process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(3000);
    }
    // qgetenv() returns an empty array both for an unset and for an empty variable, so the flag
    // decides.
    if (hadTmpDir)
        qputenv("TMPDIR", savedTmpDir);
    else
        qunsetenv("TMPDIR");
}

bool AgentProcess::start(const QStringList &arguments)
{
    return launch(agentProgram, arguments);
}

bool AgentProcess::startAsAnotherUser(const QStringList &arguments)
{
    // That user must be able to create the agent's socket in the folder.
    QFile::setPermissions(dir.path(),
        QFile::permissions(dir.path()) | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    return launch("setpriv",
        QStringList { "--reuid=nobody", "--regid=nogroup", "--clear-groups", agentProgram }
            + arguments);
}

bool AgentProcess::launch(const QString &program, const QStringList &arguments)
{
    if (!dir.isValid() || process)
        return false;
    process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(program, arguments);
    const QDeadlineTimer deadline(startTimeoutMs);
    while (!output.contains("listening on ")) {
        // The wait fails when the time is up or the agent has ended. `process` stays set, so a
        // second start on this object is refused.
        if (deadline.hasExpired() || !process->waitForReadyRead(int(deadline.remainingTime())))
            return false;
        output += process->readAll();
    }
    return true;
}

QList<QJsonObject> AgentProcess::records()
{
    collectOutput();
    QList<QJsonObject> list;
    for (const QByteArray &line : output.split('\n')) {
        const QJsonDocument document = QJsonDocument::fromJson(line);
        // The start-up line and a line that is only half received don't parse and are skipped. The
        // buffer is kept, so the half line counts once its rest is in.
        if (document.isObject())
            list.append(document.object());
    }
    return list;
}

bool AgentProcess::waitForRecords(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return records().size() >= count; }, timeoutMs);
}

void AgentProcess::collectOutput()
{
    if (process)
        output += process->readAllStandardOutput();
}
