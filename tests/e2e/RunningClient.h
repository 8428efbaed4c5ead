#ifndef VESKAR_RUNNINGCLIENT_H
#define VESKAR_RUNNINGCLIENT_H

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The real veskar program in a run folder, with its diagnostic lines collected as it goes.
// `command` starts another build of it (program, then arguments), as Veskar.exe under Wine.
class RunningClient
{
public:
    RunningClient() = default;
    ~RunningClient();
    RunningClient(const RunningClient &) = delete;
    RunningClient &operator=(const RunningClient &) = delete;

    bool start(const QString &runFolder, const QProcessEnvironment &environment,
        const QStringList &command = { QStringLiteral(VESKAR_BIN_DIR "/veskar") });
    bool running() const;

    // Everything said so far.
    QByteArray output();
    // Waits until a line said after the last mark() contains `text`; false on time-out or
    // when the client ended.
    bool waitForOutput(const QByteArray &text, int timeoutMs = 30000);
    // Later waits look only at what is said from now on.
    void mark();

    // Waits for the client to end by itself (as after its window closed).
    bool waitForExit(int timeoutMs, int *exitCode);

private:
    QProcess m_process;
    QByteArray m_output;
    int m_mark = 0;
};

#endif // VESKAR_RUNNINGCLIENT_H
