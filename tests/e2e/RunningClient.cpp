/*
 * Runs the client as a child process and gathers what it prints in one growing buffer. The waits
 * and mark() go through output(), which moves new data from the process into m_output; m_mark is
 * an offset into that buffer.
 */
#include "tests/e2e/RunningClient.h"

#include <QDeadlineTimer>

RunningClient::~RunningClient()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(5000);
}

bool RunningClient::start(
    const QString &runFolder, const QProcessEnvironment &environment, const QStringList &command)
{
    m_process.setProcessEnvironment(environment);
    m_process.setWorkingDirectory(runFolder);
    // Both channels share one stream, so a wait finds a line on either.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(command.first(), command.mid(1));
    return m_process.waitForStarted(10000);
}

bool RunningClient::running() const
{
    return m_process.state() != QProcess::NotRunning;
}

QByteArray RunningClient::output()
{
    m_output += m_process.readAll();
    return m_output;
}

bool RunningClient::waitForOutput(const QByteArray &text, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (output().indexOf(text, m_mark) < 0) {
        if (!running() || deadline.hasExpired())
            return false;
        m_process.waitForReadyRead(200);
    }
    return true;
}

void RunningClient::mark()
{
    m_mark = output().size();
}

bool RunningClient::waitForExit(int timeoutMs, int *exitCode)
{
    // waitForFinished() is also false for a process that had already ended, hence the look at
    // running().
    if (!m_process.waitForFinished(timeoutMs) && running())
        return false;
    // Collects the last words; a crash gives -1.
    output();
    *exitCode = m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    return true;
}
