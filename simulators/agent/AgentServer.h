#ifndef VESKAR_AGENTSERVER_H
#define VESKAR_AGENTSERVER_H

#include <QHash>
#include <QLocalServer>
#include <QObject>
#include <optional>

class QLocalSocket;

// Listens under the billing agent's window title, prints one JSON line per message received
// and answers each with `result`, or never when `result` is empty (an agent that hangs).
class AgentServer : public QObject
{
    Q_OBJECT

public:
    AgentServer(std::optional<quint32> result, QObject *parent = nullptr);

    // False, with the reason on standard error, when the name is taken by a live agent.
    bool listen(const QString &name);

private:
    void accept();
    void readFrom(QLocalSocket *socket);

    QLocalServer server;
    std::optional<quint32> result;
    QHash<QLocalSocket *, QByteArray> pending;
};

#endif // VESKAR_AGENTSERVER_H
