#include "service/HttpAccessManager.h"

#include "service/HttpReply.h"

HttpAccessManager::~HttpAccessManager()
{
    // The base deletes the replies still there after this part is gone: they must not tell it.
    for (HttpReply *reply : findChildren<HttpReply *>(QString(), Qt::FindDirectChildrenOnly))
        reply->disconnect(this);
}

QNetworkReply *HttpAccessManager::createRequest(
    Operation operation, const QNetworkRequest &request, QIODevice *outgoingData)
{
    const QUrl url = request.url();
    if (url.scheme() != QLatin1String("http"))
        return QNetworkAccessManager::createRequest(operation, request, outgoingData);
    auto *reply = new HttpReply(operation, request, outgoingData, this);
    const QString peer = url.host().toLower() + ':' + QString::number(url.port(80));
    peers[peer].waiting.append(reply);
    // A reply that ends or goes while waiting leaves the queue; one that was connected frees
    // its connection.
    connect(reply, &QNetworkReply::finished, this, [this, peer, reply] { leave(peer, reply); });
    connect(reply, &QObject::destroyed, this, [this, peer, reply] { leave(peer, reply); });
    // Started from the event loop: nothing is told before the caller has the reply in hand.
    QMetaObject::invokeMethod(
        this, [this, peer] { startWaiting(peer); }, Qt::QueuedConnection);
    return reply;
}

void HttpAccessManager::startWaiting(const QString &peer)
{
    Peer &queue = peers[peer];
    while (queue.connected.size() < connectionsPerPeer && !queue.waiting.isEmpty()) {
        HttpReply *next = queue.waiting.takeFirst();
        queue.connected.insert(next);
        next->start();
    }
}

void HttpAccessManager::leave(const QString &peer, HttpReply *reply)
{
    Peer &queue = peers[peer];
    if (queue.connected.remove(reply))
        startWaiting(peer);
    else
        queue.waiting.removeOne(reply);
}
