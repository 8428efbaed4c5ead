#ifndef VESKAR_HTTPACCESSMANAGER_H
#define VESKAR_HTTPACCESSMANAGER_H

#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QSet>

class HttpReply;

// The network access manager of everything that talks to the service: plain http:// requests
// get the client's own HttpReply, whose header block is bounded as it arrives; other schemes
// go to Qt's own stack. Callers use it as any QNetworkAccessManager.
class HttpAccessManager : public QNetworkAccessManager
{
    Q_OBJECT

public:
    // As with Qt's own stack, at most this many connections to one host and port at once; the
    // other requests wait their turn in order.
    static constexpr int connectionsPerPeer = 6;

    using QNetworkAccessManager::QNetworkAccessManager;
    ~HttpAccessManager() override;

protected:
    QNetworkReply *createRequest(
        Operation operation, const QNetworkRequest &request, QIODevice *outgoingData) override;

private:
    struct Peer
    {
        QList<HttpReply *> waiting;
        QSet<HttpReply *> connected;
    };

    void startWaiting(const QString &peer);
    void leave(const QString &peer, HttpReply *reply);

    QHash<QString, Peer> peers; // by "host:port"
};

#endif // VESKAR_HTTPACCESSMANAGER_H
