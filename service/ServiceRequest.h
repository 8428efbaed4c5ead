#ifndef VESKAR_SERVICEREQUEST_H
#define VESKAR_SERVICEREQUEST_H

#include <QByteArray>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

// The two ways the client sends a request to serverBaseUrl. The reply returns through the
// manager's finished signal; the returned pointer is only for callers that want it.
// The manager is meant to be an HttpAccessManager, whose replies bound their header block
// (HttpReplyParser). Every request is bounded besides: a reply body over maxReplyBytes is
// aborted and then reads as empty, as does a reply whose header block passed its bound; a
// transfer that stays silent for the transfer timeout, or is not over by its deadline, ends as
// a failed one. replyEnd() tells why; it and unanswered() are the one place that reads how a
// request ended.
namespace serviceRequest {

enum class FormMethod { Post, Put };

// How long the whole reply may take: an exchange is small; a verification carries up to 10 MB
// of photos, given time for it on a slow line (about 500 kbit/s).
enum class Deadline { Exchange, Verification };

// Far above any real reply (two photos in Base64 are well under 1 MB).
constexpr qint64 maxReplyBytes = 16 * 1024 * 1024;
constexpr int defaultTransferTimeoutMs = 30000;
constexpr int defaultExchangeDeadlineMs = 10000;
constexpr int defaultVerificationDeadlineMs = 180000;

// How a reply ended. After Deadline, Silence, Reset (the connection broke) and Closed (the peer
// closed it before the reply was whole; a reset read at the wrong moment looks the same) the
// request may have reached the service. Refused: it never got there; Failed: nothing can be
// said.
enum class ReplyEnd {
    Answered,
    Deadline,
    Silence,
    TooLarge,
    HeaderTooLarge,
    Reset,
    Closed,
    Refused,
    Failed
};

// The silence, in milliseconds, after which a request is given up; tests shorten it.
void setTransferTimeout(int milliseconds);
// The whole-reply deadlines, in milliseconds; tests shorten them.
void setDeadlines(int exchangeMs, int verificationMs);

// GET serverBaseUrl + path + query. `query` starts with "?" and holds its values as they are:
// the address is assembled as bytes, decoded as GBK and parsed tolerantly, no extra headers.
QNetworkReply *get(
    QNetworkAccessManager &manager, const QByteArray &path, const QByteArray &query = QByteArray());

// POST or PUT of a form body (built with formValue) to serverBaseUrl + path, with the content
// type "application/x-www-form-urlencoded".
QNetworkReply *sendForm(QNetworkAccessManager &manager, FormMethod method, const QByteArray &path,
    const QByteArray &body, Deadline deadline = Deadline::Exchange);

// Why `reply`, once finished, ended.
ReplyEnd replyEnd(const QNetworkReply &reply);

// The service gave no answer at all: the request failed before a reply's status line arrived
// (no connection, a reset or a time-out before the head). Such a reply carries no "path".
bool unanswered(const QNetworkReply &reply);

// sendForm for a request that costs the customer a point: Qt may not send it a second time by
// itself when the connection breaks (the reply then ends with ContentReSendError).
QNetworkReply *sendFormOnce(QNetworkAccessManager &manager, FormMethod method,
    const QByteArray &path, const QByteArray &body, Deadline deadline = Deadline::Exchange);

// A text value for a form body: its UTF-8 bytes, every byte except letters, digits and - . _ ~
// written as %XX.
QByteArray formValue(const QString &text);

} // namespace serviceRequest

#endif // VESKAR_SERVICEREQUEST_H
