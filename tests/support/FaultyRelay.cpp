/*
 * Passes each request to the real service and its answer back to the client, cutting the answer
 * short when the path matches. accept() and readRequest() collect the client's message, relay()
 * opens a second connection and collects the service's, and answer() delivers it whole or in part.
 * Both directions use completeMessage() to tell when a message has fully arrived. It all runs on
 * socket signals, so the thread's event loop has to run.
 */
#include "tests/support/FaultyRelay.h"

#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrl>

#include <sys/socket.h>

namespace {

// The whole message once its head and the body its Content-Length names are in; else empty.
QByteArray completeMessage(const QByteArray &bytes)
{
    const int headEnd = bytes.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return {};
    const QRegularExpression lengthHeader(QStringLiteral("\\r\\ncontent-length:\\s*(\\d+)"),
        QRegularExpression::CaseInsensitiveOption);
    // The two extra bytes keep the line end of the last header. The pattern starts with a line
    // end, so it can't match inside the first line or in the body.
    const QRegularExpressionMatch match
        = lengthHeader.match(QString::fromLatin1(bytes.left(headEnd + 2)));
    // With the head ending at 80 and a Content-Length of 20, the message is 80 + 4 + 20 = 104
    // bytes long. Without that header it ends at the blank line.
    const int total = headEnd + 4 + (match.hasMatch() ? match.captured(1).toInt() : 0);
    return bytes.size() >= total ? bytes.left(total) : QByteArray();
}

QByteArray requestPath(const QByteArray &request)
{
    // "GET /a?b=1 HTTP/1.1" gives "/a?b=1" here and "/a" below. A line without a space gives an
    // empty path.
    const QByteArray target = request.left(request.indexOf("\r\n")).split(' ').value(1);
    return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
}

// One request per connection: the client is told so, whatever the service said.
QByteArray closingConnection(const QByteArray &response)
{
    const int headEnd = response.indexOf("\r\n\r\n");
    // Latin-1 maps each byte to one character and back, so the head survives the round trip
    // unchanged.
    QString text = QString::fromLatin1(response.left(headEnd));
    text.remove(QRegularExpression(
        QStringLiteral("\\r\\nconnection:[^\\r]*"), QRegularExpression::CaseInsensitiveOption));
    // mid(headEnd) begins with the line end that closes the last header, so the new header slips
    // in before the blank line and the body stays as it was.
    return text.toLatin1() + "\r\nConnection: close" + response.mid(headEnd);
}

// Closing with a zero linger time sends a reset instead of an orderly end.
void reset(QTcpSocket *socket)
{
    const linger now { 1, 0 };
    setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
    socket->abort();
}

} // namespace

// The service's URL has to name its port, as QUrl::port() gives -1 without one.
FaultyRelay::FaultyRelay(
    const QByteArray &serviceBaseUrl, const QByteArray &resetPath, QObject *parent)
    : QObject(parent)
    , serviceHost(QUrl(QString::fromUtf8(serviceBaseUrl)).host().toLatin1())
    , servicePort(quint16(QUrl(QString::fromUtf8(serviceBaseUrl)).port()))
    , resetPath(resetPath)
{
    connect(&server, &QTcpServer::newConnection, this, &FaultyRelay::accept);
    server.listen(QHostAddress::LocalHost, 0);
}

QByteArray FaultyRelay::baseUrl() const
{
    return "http://127.0.0.1:" + QByteArray::number(server.serverPort());
}

void FaultyRelay::accept()
{
    while (QTcpSocket *client = server.nextPendingConnection()) {
        client->setParent(this);
        // Lives on the heap because the buffer must outlast this call; the disconnected handler
        // below frees it.
        auto *request = new QByteArray;
        connect(client, &QTcpSocket::readyRead, this,
            [this, client, request] { readRequest(client, request); });
        connect(client, &QTcpSocket::disconnected, client, [client, request] {
            delete request;
            client->deleteLater();
        });
    }
}

void FaultyRelay::readRequest(QTcpSocket *client, QByteArray *request)
{
    *request += client->readAll();
    const QByteArray complete = completeMessage(*request);
    if (complete.isEmpty())
        return;
    // Later bytes from the client are ignored, so a connection can't be relayed twice.
    disconnect(client, &QTcpSocket::readyRead, this, nullptr);
    relay(client, complete);
}

void FaultyRelay::relay(QTcpSocket *client, const QByteArray &request)
{
    // As a child of the client's socket, the service connection goes away with it.
    auto *service = new QTcpSocket(client);
    auto *response = new QByteArray;
    connect(
        service, &QTcpSocket::connected, service, [service, request] { service->write(request); });
    connect(service, &QTcpSocket::readyRead, this, [this, client, service, response, request] {
        *response += service->readAll();
        const QByteArray complete = completeMessage(*response);
        if (complete.isEmpty())
            return;
        // The handler is cut off before abort() and before `response` is deleted, so no further
        // signal can reach the freed buffer.
        service->disconnect(this);
        service->abort();
        // The path is compared only now, with the service's full answer in hand, so a reset always
        // follows work the service has answered for.
        answer(client, requestPath(request), complete);
        delete response;
    });
    service->connectToHost(QString::fromLatin1(serviceHost), servicePort);
}

void FaultyRelay::answer(QTcpSocket *client, const QByteArray &path, const QByteArray &response)
{
    const QByteArray relayed = closingConnection(response);
    if (path != resetPath) {
        client->write(relayed);
        // Closes only after the pending bytes are written, unlike the abort() in reset().
        client->disconnectFromHost();
        return;
    }
    ++resetCount;
    // Half of the whole message, head included: of 300 bytes the client gets at most the first
    // 150.
    client->write(relayed.left(relayed.size() / 2));
    // Hands the half to the system before reset() discards what is still buffered.
    client->flush();
    reset(client);
}
