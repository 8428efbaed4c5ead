#ifndef VESKAR_FAULTYRELAY_H
#define VESKAR_FAULTYRELAY_H

#include <QByteArray>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

// A loopback relay in front of a real service: every request goes through to it, and every
// answer comes back, except that answers to one path are cut off halfway by a reset, as a
// broken network does after the service did its work. One request per connection. Lives in
// the test's thread.
class FaultyRelay : public QObject
{
    Q_OBJECT
public:
    FaultyRelay(
        const QByteArray &serviceBaseUrl, const QByteArray &resetPath, QObject *parent = nullptr);

    QByteArray baseUrl() const; // "http://127.0.0.1:<port>"
    int resets() const { return resetCount; }

private:
    void accept();
    void readRequest(QTcpSocket *client, QByteArray *request);
    void relay(QTcpSocket *client, const QByteArray &request);
    void answer(QTcpSocket *client, const QByteArray &path, const QByteArray &response);

    const QByteArray serviceHost;
    const quint16 servicePort;
    const QByteArray resetPath;
    QTcpServer server;
    int resetCount = 0;
};

#endif // VESKAR_FAULTYRELAY_H
