#ifndef VESKAR_SERVICEREQUEST_H
#define VESKAR_SERVICEREQUEST_H

#include <QByteArray>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

// The two ways the client sends a request to serverBaseUrl. The reply returns through the
// manager's finished signal; the returned pointer is only for callers that want it.
namespace serviceRequest {

enum class FormMethod { Post, Put };

// GET serverBaseUrl + path + query. `query` starts with "?" and holds its values as they are:
// the address is assembled as bytes, decoded as GBK and parsed tolerantly, no extra headers.
QNetworkReply *get(
    QNetworkAccessManager &manager, const QByteArray &path, const QByteArray &query = QByteArray());

// POST or PUT of a form body (built with formValue) to serverBaseUrl + path, with the content
// type "application/x-www-form-urlencoded".
QNetworkReply *sendForm(QNetworkAccessManager &manager, FormMethod method, const QByteArray &path,
    const QByteArray &body);

// A text value for a form body: its UTF-8 bytes, every byte except letters, digits and - . _ ~
// written as %XX.
QByteArray formValue(const QString &text);

} // namespace serviceRequest

#endif // VESKAR_SERVICEREQUEST_H
