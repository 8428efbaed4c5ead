#include "service/HttpReply.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <cstring>

namespace {

// What one read from the connection takes at most before the reply's signals go out.
constexpr qint64 readChunkBytes = 64 * 1024;
// How often a connected socket is asked directly whether it holds bytes or has ended.
constexpr int askIntervalMs = 100;

QByteArray methodName(QNetworkAccessManager::Operation operation, const QNetworkRequest &request)
{
    switch (operation) {
    case QNetworkAccessManager::HeadOperation:
        return "HEAD";
    case QNetworkAccessManager::PutOperation:
        return "PUT";
    case QNetworkAccessManager::PostOperation:
        return "POST";
    case QNetworkAccessManager::DeleteOperation:
        return "DELETE";
    case QNetworkAccessManager::CustomOperation:
        return request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
    case QNetworkAccessManager::GetOperation:
    case QNetworkAccessManager::UnknownOperation:
        break;
    }
    return "GET";
}

// The path and query of the request line, encoded as Qt's own HTTP stack sends them.
QByteArray requestTarget(QUrl url)
{
    QUrl::FormattingOptions format
        = QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment | QUrl::FullyEncoded;
    if (url.path().isEmpty())
        url.setPath(QStringLiteral("/"));
    else
        format |= QUrl::NormalizePathSegments;
    return url.toEncoded(format);
}

QByteArray hostField(const QUrl &url)
{
    const QString host = url.host();
    const bool ipv6 = QHostAddress(host).protocol() == QAbstractSocket::IPv6Protocol;
    QByteArray field = ipv6 ? '[' + host.toLatin1() + ']' : QUrl::toAce(host);
    if (url.port() != -1)
        field += ':' + QByteArray::number(url.port());
    return field;
}

// The request line and header block: the request's own fields, then what HTTP needs. A body,
// even an empty one, is always declared; the connection serves this one request.
QByteArray requestHead(
    QNetworkAccessManager::Operation operation, const QNetworkRequest &request, qint64 bodyBytes)
{
    QByteArray head
        = methodName(operation, request) + ' ' + requestTarget(request.url()) + " HTTP/1.1\r\n";
    if (!request.hasRawHeader("Host"))
        head += "Host: " + hostField(request.url()) + "\r\n";
    for (const QByteArray &name : request.rawHeaderList()) {
        if (name.compare("Connection", Qt::CaseInsensitive) != 0)
            head += name + ": " + request.rawHeader(name) + "\r\n";
    }
    if (bodyBytes >= 0 && !request.hasRawHeader("Content-Length"))
        head += "Content-Length: " + QByteArray::number(bodyBytes) + "\r\n";
    if (operation == QNetworkAccessManager::PostOperation && !request.hasRawHeader("Content-Type"))
        head += "Content-Type: application/x-www-form-urlencoded\r\n"; // Qt's own default
    return head + "Connection: close\r\n\r\n";
}

// The error Qt gives a reply whose status is 400 or above.
QNetworkReply::NetworkError statusError(int status)
{
    switch (status) {
    case 400:
    case 418:
        return QNetworkReply::ProtocolInvalidOperationError;
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        return status > 500 ? QNetworkReply::UnknownServerError
                            : QNetworkReply::UnknownContentError;
    }
}

} // namespace

HttpReply::HttpReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request,
    QIODevice *outgoingData, QNetworkAccessManager *manager)
    : QNetworkReply(manager)
    , socket(new QTcpSocket(this))
    , silence(new QTimer(this))
    , asking(new QTimer(this))
    , outgoing(outgoingData)
    , sendsBody(outgoingData || operation == QNetworkAccessManager::PostOperation
          || operation == QNetworkAccessManager::PutOperation)
    , parser(operation == QNetworkAccessManager::HeadOperation)
{
    setOperation(operation);
    setRequest(request);
    setUrl(request.url());
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    const int timeout = request.transferTimeout() > 0 || !manager ? request.transferTimeout()
                                                                  : manager->transferTimeout();
    silence->setSingleShot(true);
    silence->setInterval(timeout);
    connect(silence, &QTimer::timeout, this, &HttpReply::abort);
    asking->setInterval(askIntervalMs);
    connect(asking, &QTimer::timeout, this, &HttpReply::askSocket);
    noteProgress();
    connect(socket, &QTcpSocket::connected, this, &HttpReply::sendRequest);
    connect(socket, &QTcpSocket::bytesWritten, this, &HttpReply::noteSent);
    connect(socket, &QTcpSocket::readyRead, this, &HttpReply::readSocket);
    connect(socket, &QTcpSocket::disconnected, this, &HttpReply::connectionEnded);
    connect(socket, &QTcpSocket::errorOccurred, this, &HttpReply::socketFailed);
}

bool HttpReply::headTooLarge() const
{
    return parser.failure() == HttpReplyParser::Failure::HeadTooLarge;
}

void HttpReply::abort()
{
    if (isFinished())
        return;
    QNetworkReply::close();
    body.clear();
    bodyStart = 0;
    fail(OperationCanceledError, tr("Operation canceled"));
}

void HttpReply::close()
{
    if (isRunning())
        abort();
    else
        QNetworkReply::close();
}

qint64 HttpReply::bytesAvailable() const
{
    return body.size() - bodyStart + QNetworkReply::bytesAvailable();
}

void HttpReply::setReadBufferSize(qint64 size)
{
    QNetworkReply::setReadBufferSize(size);
    socket->setReadBufferSize(size);
}

qint64 HttpReply::readData(char *data, qint64 maxSize)
{
    const qint64 count = qMin(maxSize, body.size() - bodyStart);
    if (count <= 0)
        return isFinished() ? -1 : 0;
    std::memcpy(data, body.constData() + bodyStart, size_t(count));
    bodyStart += count;
    if (bodyStart > body.size() / 2) { // keeps reading in small pieces linear
        body.remove(0, int(bodyStart));
        bodyStart = 0;
    }
    if (paused && body.size() - bodyStart < readBufferSize()) {
        paused = false;
        QMetaObject::invokeMethod(this, &HttpReply::readSocket, Qt::QueuedConnection);
    }
    return count;
}

// Reads the body from its device, all of it or as much as the request declares, waiting for a
// sequential device to deliver it; then connects.
void HttpReply::start()
{
    if (isFinished())
        return;
    if (outgoing) {
        const QVariant declared = request().header(QNetworkRequest::ContentLengthHeader);
        const qint64 wanted = declared.isValid() ? declared.toLongLong() : -1;
        requestBody
            += wanted < 0 ? outgoing->readAll() : outgoing->read(wanted - requestBody.size());
        if (wanted > requestBody.size() && outgoing->isSequential() && outgoing->isOpen()) {
            connect(outgoing, &QIODevice::readyRead, this, &HttpReply::start, Qt::UniqueConnection);
            return;
        }
        outgoing->disconnect(this);
    }
    const QUrl address = url();
    socket->connectToHost(address.host(), quint16(address.port(80)));
}

void HttpReply::sendRequest()
{
    noteProgress();
    asking->start();
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket->write(
        requestHead(operation(), request(), sendsBody ? requestBody.size() : -1) + requestBody);
}

void HttpReply::noteSent()
{
    noteProgress();
    if (sendsBody && socket->bytesToWrite() == 0)
        emit uploadProgress(requestBody.size(), requestBody.size());
}

// One piece of the connection per turn of the event loop: what a signal of the reply queued
// (an abort over a bound) comes before the next piece, and the window stays free meanwhile.
void HttpReply::readSocket()
{
    if (isFinished())
        return;
    if (!closing && readBufferSize() > 0 && body.size() - bodyStart >= readBufferSize()) {
        paused = true;
        return;
    }
    const QByteArray bytes = socket->read(readChunkBytes);
    if (!bytes.isEmpty() && !takePiece(bytes))
        return;
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &HttpReply::readSocket, Qt::QueuedConnection);
    else if (closing)
        endAtClose();
}

// Qt on Windows stops a socket's notices at each notice and asks for them again a turn of the
// event loop later. Wine posts none for bytes and a reset that came in between, so a reply cut
// off by a reset would wait for its transfer timeout. Asked directly, the socket tells them.
void HttpReply::askSocket()
{
    if (paused || closing || socket->state() != QAbstractSocket::ConnectedState)
        return;
    askingNow = true;
    socket->waitForReadyRead(0);
    askingNow = false;
}

// Reads one piece and tells what it held; false once the reply is over.
bool HttpReply::takePiece(const QByteArray &bytes)
{
    noteProgress();
    const bool headWasRead = parser.headRead();
    const int bodyBefore = body.size();
    parser.read(bytes.constData(), bytes.size(), body);
    if (!headWasRead && parser.headRead())
        announceHead();
    if (body.size() > bodyBefore && isRunning())
        announceBody(body.size() - bodyBefore);
    if (parser.state() == HttpReplyParser::State::Done)
        answered();
    else if (parser.state() == HttpReplyParser::State::Failed)
        fail(ProtocolFailure,
            headTooLarge() ? tr("Header block of the reply over %1 bytes or %2 fields")
                                 .arg(HttpReplyParser::maxHeadBytes)
                                 .arg(HttpReplyParser::maxHeadFields)
                           : tr("Malformed HTTP reply"));
    return isRunning();
}

void HttpReply::announceHead()
{
    for (const HttpReplyParser::Field &field : parser.fields())
        setRawHeader(field.first, field.second);
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, parser.statusCode());
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, parser.reasonPhrase());
    emit metaDataChanged();
}

void HttpReply::announceBody(qint64 bytes)
{
    received += bytes;
    emit readyRead();
    if (isRunning())
        emit downloadProgress(received, parser.contentLength());
}

// What the connection still holds is read first, whatever the read buffer.
void HttpReply::connectionEnded()
{
    if (isFinished() || closing)
        return;
    closing = true;
    readSocket();
}

void HttpReply::endAtClose()
{
    parser.end();
    if (parser.state() == HttpReplyParser::State::Done)
        return answered();
    fail(RemoteHostClosedError, tr("Connection closed"));
}

void HttpReply::socketFailed(QAbstractSocket::SocketError socketError)
{
    if (askingNow && socketError == QAbstractSocket::SocketTimeoutError)
        return; // nothing there yet
    switch (socketError) {
    case QAbstractSocket::RemoteHostClosedError:
        return connectionEnded();
    case QAbstractSocket::HostNotFoundError:
        return fail(HostNotFoundError, tr("Host %1 not found").arg(url().host()));
    case QAbstractSocket::ConnectionRefusedError:
        return fail(ConnectionRefusedError, tr("Connection refused"));
    case QAbstractSocket::SocketTimeoutError:
        return fail(TimeoutError, tr("Socket operation timed out"));
    default:
        return fail(UnknownNetworkError, socket->errorString());
    }
}

// The whole reply arrived; a status of 400 or above is an error, as Qt makes it, with the body
// still there to read.
void HttpReply::answered()
{
    const int status = parser.statusCode();
    if (status < 400)
        return end();
    fail(statusError(status),
        tr("Error transferring %1 - server replied: %2")
            .arg(url().toString(), QString::fromLatin1(parser.reasonPhrase())));
}

void HttpReply::fail(NetworkError code, const QString &message)
{
    if (isFinished())
        return;
    setError(code, message);
    emit errorOccurred(code);
    end();
}

void HttpReply::end()
{
    if (isFinished())
        return;
    silence->stop();
    asking->stop();
    setFinished(true);
    socket->abort();
    emit readChannelFinished();
    emit finished();
}

void HttpReply::noteProgress()
{
    if (silence->interval() > 0)
        silence->start();
}
