#ifndef VESKAR_AGENTPROCESS_H
#define VESKAR_AGENTPROCESS_H

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QProcess;

// A private veskar-agent for one test. The agent's socket lies in a temporary folder of its
// own: for the helper's lifetime TMPDIR of this process points there, so the client's channel
// finds this agent and no other (and none at all before start()).
class AgentProcess
{
public:
    AgentProcess();
    ~AgentProcess();
    AgentProcess(const AgentProcess &) = delete;
    AgentProcess &operator=(const AgentProcess &) = delete;

    // Starts veskar-agent with `arguments` and waits (at most 10 s) until it listens.
    bool start(const QStringList &arguments = {});
    // The same with the agent running as the user nobody; only root may start it so.
    bool startAsAnotherUser(const QStringList &arguments = {});
    // The JSON lines the agent printed so far, one per record received.
    QList<QJsonObject> records();
    // Runs the event loop until `count` records arrived in all; false on time-out.
    bool waitForRecords(int count, int timeoutMs = 10000);

private:
    bool launch(const QString &program, const QStringList &arguments);
    void collectOutput();

    QTemporaryDir dir;
    QByteArray savedTmpDir;
    bool hadTmpDir = false;
    std::unique_ptr<QProcess> process;
    QByteArray output;
};

#endif // VESKAR_AGENTPROCESS_H
