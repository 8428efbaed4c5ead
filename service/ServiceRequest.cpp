#include "service/ServiceRequest.h"

#include "core/ProcessValues.h"
#include "service/HttpReply.h"
#include "service/OneShotBody.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTextCodec>
#include <QTimer>
#include <QUrl>

namespace serviceRequest {

namespace {

const char endProperty[] = "veskarReplyEnd";

int currentTransferTimeoutMs = defaultTransferTimeoutMs;
int exchangeDeadlineMs = defaultExchangeDeadlineMs;
int verificationDeadlineMs = defaultVerificationDeadlineMs;

QNetworkRequest boundedRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(currentTransferTimeoutMs);
    return request;
}

// The abort is queued: Qt's reply must not be aborted inside its own signals. The first reason
// given is the one told.
void abortFor(QNetworkReply *reply, ReplyEnd reason)
{
    if (!reply->property(endProperty).isValid())
        reply->setProperty(endProperty, int(reason));
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

// Aborts the reply once its body, declared or received, passes its cap, or its deadline comes.
// The read buffer keeps the connection from being read far ahead meanwhile; it is twice the cap,
// so the cap is seen before the reading stops.
QNetworkReply *bounded(QNetworkReply *reply, Deadline deadline)
{
    reply->setReadBufferSize(2 * maxReplyBytes);
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [reply] {
        if (reply->isRunning())
            abortFor(reply, ReplyEnd::Deadline);
    });
    timer->start(deadline == Deadline::Verification ? verificationDeadlineMs : exchangeDeadlineMs);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maxReplyBytes)
            abortFor(reply, ReplyEnd::TooLarge);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply] {
        if (reply->bytesAvailable() > maxReplyBytes)
            abortFor(reply, ReplyEnd::TooLarge);
    });
    return reply;
}

QNetworkRequest formRequest(const QByteArray &path)
{
    QNetworkRequest request
        = boundedRequest(QUrl(QString::fromUtf8(serverBaseUrl + path), QUrl::TolerantMode));
    request.setHeader(
        QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    return request;
}

} // namespace

void setTransferTimeout(int milliseconds)
{
    currentTransferTimeoutMs = milliseconds;
}

void setDeadlines(int exchangeMs, int verificationMs)
{
    exchangeDeadlineMs = exchangeMs;
    verificationDeadlineMs = verificationMs;
}

QNetworkReply *get(QNetworkAccessManager &manager, const QByteArray &path, const QByteArray &query)
{
    const QByteArray address = serverBaseUrl + path + query;
    const QString text = QTextCodec::codecForName("gbk")->toUnicode(address);
    return bounded(manager.get(boundedRequest(QUrl(text, QUrl::TolerantMode))), Deadline::Exchange);
}

QNetworkReply *sendForm(QNetworkAccessManager &manager, FormMethod method, const QByteArray &path,
    const QByteArray &body, Deadline deadline)
{
    const QNetworkRequest request = formRequest(path);
    return bounded(
        method == FormMethod::Post ? manager.post(request, body) : manager.put(request, body),
        deadline);
}

ReplyEnd replyEnd(const QNetworkReply &reply)
{
    const QVariant given = reply.property(endProperty);
    if (given.isValid())
        return ReplyEnd(given.toInt());
    const auto *own = qobject_cast<const HttpReply *>(&reply);
    if (own && own->headTooLarge())
        return ReplyEnd::HeaderTooLarge;
    const QNetworkReply::NetworkError error = reply.error();
    switch (error) {
    case QNetworkReply::NoError:
        return ReplyEnd::Answered;
    case QNetworkReply::OperationCanceledError:
        return ReplyEnd::Silence; // the transfer timeout, the reply's own abort
    case QNetworkReply::RemoteHostClosedError:
        return ReplyEnd::Closed;
    case QNetworkReply::UnknownNetworkError:
        return ReplyEnd::Reset; // what a connection reset by the peer reads as
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
        return ReplyEnd::Refused;
    case QNetworkReply::ProtocolFailure:
        return ReplyEnd::Failed; // a reply that is no HTTP, or whose body cannot be framed
    default:
        break;
    }
    // Any other failure of the connection says nothing. After one of the service's HTTP errors
    // the body is the service's answer.
    return error < QNetworkReply::ProxyConnectionRefusedError || unanswered(reply)
        ? ReplyEnd::Failed
        : ReplyEnd::Answered;
}

bool unanswered(const QNetworkReply &reply)
{
    return reply.error() != QNetworkReply::NoError
        && !reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

QNetworkReply *sendFormOnce(QNetworkAccessManager &manager, FormMethod method,
    const QByteArray &path, const QByteArray &body, Deadline deadline)
{
    QNetworkRequest request = formRequest(path);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto *device = new OneShotBody(body);
    QNetworkReply *reply
        = method == FormMethod::Post ? manager.post(request, device) : manager.put(request, device);
    device->setParent(reply);
    return bounded(reply, deadline);
}

QByteArray formValue(const QString &text)
{
    return QUrl::toPercentEncoding(text);
}

} // namespace serviceRequest
