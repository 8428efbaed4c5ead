#ifndef VESKAR_HTTPEXCHANGE_H
#define VESKAR_HTTPEXCHANGE_H

#include "simulators/service/FormFields.h"
#include "simulators/service/ReplyObject.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace httplib {
class ContentReader;
struct Request;
struct Response;
} // namespace httplib

// One request and its response, seen through Qt types.
class HttpExchange
{
public:
    // Bodies past this are refused with 413, whether their length was declared or chunked.
    static constexpr size_t maxBodyBytes = 8 * 1024 * 1024;

    using Action = std::function<void(HttpExchange &)>;
    // An httplib handler that runs `action` on the exchange.
    static std::function<void(const httplib::Request &, httplib::Response &)> handler(
        Action action);
    // The same for POST and PUT. httplib caps url-encoded bodies at 8 KB when it reads them
    // itself, far below two photos, so these routes read the body through a content reader,
    // which stops at maxBodyBytes (httplib bounds declared lengths only, not chunked bodies).
    static std::function<void(
        const httplib::Request &, httplib::Response &, const httplib::ContentReader &)>
    bodyHandler(Action action);

    HttpExchange(const httplib::Request &request, httplib::Response &response);

    // The query of the request target as it arrived, without "?".
    static QByteArray queryOf(const httplib::Request &request);
    static bool fromLoopback(const httplib::Request &request);
    // The body of a request whose route reads it (shared, not copied).
    static QByteArray bodyOf(const httplib::Request &request);

    QString path() const;
    QString method() const;
    QByteArray rawQuery() const;
    QByteArray body() const; // shares the request's bytes

    // The query of a GET, else the form body, with its names checked. On failure the error
    // envelope of this path has been sent.
    std::optional<FormFields> fields(const QStringList &required, const QStringList &optional = {});
    // The same for the admin surface, whose errors are {"error": text}.
    std::optional<FormFields> adminFields(
        const QStringList &required, const QStringList &optional = {});

    void reply(const QJsonObject &object, int status = 200);
    void reply(const ReplyObject &object, int status = 200);
    void replyJson(const QByteArray &json, int status = 200);
    void adminError(const QString &text, int status);
    void replyHtml(const QString &html, int status = 200);
    void redirect(const QString &location);

private:
    // Takes `json` as the body the library sends.
    void replyJson(std::string json, int status);
    std::optional<FormFields> parsedFields(
        const QStringList &required, const QStringList &optional, QString *error) const;

    const httplib::Request &m_request;
    httplib::Response &m_response;
};

#endif // VESKAR_HTTPEXCHANGE_H
