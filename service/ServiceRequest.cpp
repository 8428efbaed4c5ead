#include "service/ServiceRequest.h"

#include "app/ProcessValues.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTextCodec>
#include <QUrl>

namespace serviceRequest {

QNetworkReply *get(QNetworkAccessManager &manager, const QByteArray &path, const QByteArray &query)
{
    const QByteArray address = serverBaseUrl + path + query;
    const QString text = QTextCodec::codecForName("gbk")->toUnicode(address);
    return manager.get(QNetworkRequest(QUrl(text, QUrl::TolerantMode)));
}

QNetworkReply *sendForm(QNetworkAccessManager &manager, FormMethod method, const QByteArray &path,
    const QByteArray &body)
{
    QNetworkRequest request;
    request.setHeader(
        QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setUrl(QUrl(QString::fromUtf8(serverBaseUrl + path), QUrl::TolerantMode));
    return method == FormMethod::Post ? manager.post(request, body) : manager.put(request, body);
}

QByteArray formValue(const QString &text)
{
    return QUrl::toPercentEncoding(text);
}

} // namespace serviceRequest
