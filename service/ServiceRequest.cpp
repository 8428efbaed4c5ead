#include "service/ServiceRequest.h"

#include "app/ProcessValues.h"
#include "service/OneShotBody.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTextCodec>
#include <QUrl>

namespace serviceRequest {

namespace {

int currentTransferTimeoutMs = defaultTransferTimeoutMs;

QNetworkRequest boundedRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(currentTransferTimeoutMs);
    return request;
}

// Aborts the reply once its body, declared or received, passes the cap. The read buffer keeps
// the network side from reading far ahead meanwhile; Qt stops short of filling it, so it is
// twice the cap. The abort is queued: Qt's reply must not be aborted inside its own signals.
QNetworkReply *capped(QNetworkReply *reply)
{
    reply->setReadBufferSize(2 * maxReplyBytes);
    const auto abortWhenOver = [reply](qint64 bytes) {
        if (bytes > maxReplyBytes)
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, abortWhenOver] {
        abortWhenOver(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply,
        [reply, abortWhenOver] { abortWhenOver(reply->bytesAvailable()); });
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

QNetworkReply *get(QNetworkAccessManager &manager, const QByteArray &path, const QByteArray &query)
{
    const QByteArray address = serverBaseUrl + path + query;
    const QString text = QTextCodec::codecForName("gbk")->toUnicode(address);
    return capped(manager.get(boundedRequest(QUrl(text, QUrl::TolerantMode))));
}

QNetworkReply *sendForm(QNetworkAccessManager &manager, FormMethod method, const QByteArray &path,
    const QByteArray &body)
{
    const QNetworkRequest request = formRequest(path);
    return capped(
        method == FormMethod::Post ? manager.post(request, body) : manager.put(request, body));
}

QNetworkReply *sendFormOnce(QNetworkAccessManager &manager, FormMethod method,
    const QByteArray &path, const QByteArray &body)
{
    QNetworkRequest request = formRequest(path);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto *device = new OneShotBody(body);
    QNetworkReply *reply
        = method == FormMethod::Post ? manager.post(request, device) : manager.put(request, device);
    device->setParent(reply);
    return capped(reply);
}

QByteArray formValue(const QString &text)
{
    return QUrl::toPercentEncoding(text);
}

} // namespace serviceRequest
