#ifndef VESKAR_FAULTYHTTPSERVER_H
#define VESKAR_FAULTYHTTPSERVER_H

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

// A loopback server that fails the way a broken network or service does, on every connection:
// it closes as soon as a request has arrived, resets the connection halfway through an answer,
// or accepts and never answers. Lives in the test's thread.
class FaultyHttpServer : public QObject
{
    Q_OBJECT
public:
    enum class Fault { CloseAtOnce, ResetHalfway, NeverAnswer };

    explicit FaultyHttpServer(Fault fault, QObject *parent = nullptr);

    QByteArray baseUrl() const;         // "http://127.0.0.1:<port>"
    // Runs the event loop until `n` requests have arrived in all; false on time-out.
    bool waitForRequests(int n, int timeoutMs = 10000) const;

private:
    void accept();
    void readFrom(QTcpSocket *socket);
    void fail(QTcpSocket *socket);

    const Fault fault;
    QTcpServer server;
    int seen = 0;
    QHash<QTcpSocket *, QByteArray> pending; // requests still arriving
};

#endif // VESKAR_FAULTYHTTPSERVER_H
