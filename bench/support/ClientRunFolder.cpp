/*
 * Turns a temporary folder into a working directory for the client: prepare() computes the machine
 * code, asks the service for a token for it and writes both ini files. start() then runs a program
 * there, normally with the variables that environment() adds.
 */
#include "bench/support/ClientRunFolder.h"

#include "core/MachineCode.h"
#include "tests/support/DevService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

bool ClientRunFolder::prepare(DevService &service)
{
    if (!dir.isValid() || !computeMachineCode(code))
        return false;
    const QByteArray token = service.activeToken(code);
    if (token.isEmpty())
        return false;
    // environment() points TMPDIR and XDG_CONFIG_HOME at these two folders, so they have to exist
    // before a client runs.
    QDir(dir.path()).mkpath(QStringLiteral("tmp"));
    QDir(dir.path()).mkpath(QStringLiteral("config"));
    // A plain token is what an earlier installation stored; the client takes it unchanged.
    return write(QStringLiteral("user.ini"), "[netbar]\ntoken=" + token + "\ntitle=Bench\n")
        && write(QStringLiteral("conf.ini"), "[service]\nbaseurl=" + service.baseUrl() + "\n");
}

QProcessEnvironment ClientRunFolder::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), dir.filePath(QStringLiteral("tmp")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    return env;
}

std::unique_ptr<QProcess> ClientRunFolder::start(
    const QProcessEnvironment &env, const QString &program, const QStringList &arguments) const
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env);
    process->setWorkingDirectory(dir.path());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(program.isEmpty() ? QCoreApplication::applicationDirPath() + "/veskar" : program,
        arguments);
    // The caller gets a process object even when the program could not be started, and destroying
    // it kills a program still running.
    process->waitForStarted();
    return process;
}

bool ClientRunFolder::write(const QString &name, const QByteArray &text) const
{
    QFile file(dir.filePath(name));
    // Opening for writing truncates, so preparing again replaces the old content; the file is
    // closed on return, before a client reads it.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}
