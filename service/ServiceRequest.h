#ifndef VESKAR_SERVICEREQUEST_H
#define VESKAR_SERVICEREQUEST_H

#include <QByteArray>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

// The two ways the client sends a request to serverBaseUrl. The reply returns through the
// manager's finished signal; the returned pointer is only for callers that want it.
// Every request is bounded: a reply body over maxReplyBytes is aborted and then reads as empty,
// and a transfer that stays silent for the transfer timeout ends as a failed one.
namespace serviceRequest {

enum class FormMethod { Post, Put };

// Far above any real reply (two photos in Base64 are well under 1 MB).
constexpr qint64 maxReplyBytes = 16 * 1024 * 1024;
constexpr int defaultTransferTimeoutMs = 30000;

// The silence, in milliseconds, after which a request is given up; tests shorten it.
void setTransferTimeout(int milliseconds);

// GET serverBaseUrl + path + query. `query` starts with "?" and holds its values as they are:
// the address is assembled as bytes, decoded as GBK and parsed tolerantly, no extra headers.
QNetworkReply *get(
    QNetworkAccessManager &manager, const QByteArray &path, const QByteArray &query = QByteArray());

// POST or PUT of a form body (built with formValue) to serverBaseUrl + path, with the content
// type "application/x-www-form-urlencoded".
QNetworkReply *sendForm(QNetworkAccessManager &manager, FormMethod method, const QByteArray &path,
    const QByteArray &body);

// sendForm for a request that costs the customer a point: Qt may not send it a second time by
// itself when the connection breaks (the reply then ends with ContentReSendError).
QNetworkReply *sendFormOnce(QNetworkAccessManager &manager, FormMethod method,
    const QByteArray &path, const QByteArray &body);

// A text value for a form body: its UTF-8 bytes, every byte except letters, digits and - . _ ~
// written as %XX.
QByteArray formValue(const QString &text);

} // namespace serviceRequest

#endif // VESKAR_SERVICEREQUEST_H
