#ifndef VESKAR_SILENTHTTPSERVER_H
#define VESKAR_SILENTHTTPSERVER_H

#include <QByteArray>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

// A loopback server that takes requests and never answers them, for replies still in flight
// when the client gives up. Lives in the test's thread.
class SilentHttpServer : public QObject
{
    Q_OBJECT
public:
    explicit SilentHttpServer(QObject *parent = nullptr);

    QByteArray baseUrl() const;         // "http://127.0.0.1:<port>"
    QByteArray received() const { return bytes; } // everything every connection sent
    QTcpSocket *connection() const;     // the first connection, or null

private:
    QTcpServer server;
    QByteArray bytes;
};

#endif // VESKAR_SILENTHTTPSERVER_H
