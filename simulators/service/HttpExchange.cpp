/*
 * Wraps one httplib request and its response for route actions written against Qt types. A handler
 * made here builds an exchange on the stack, runs the action and leaves httplib to send what the
 * response then holds. A request body either stays where the request stream holds it or is
 * collected through the content reader into the request's own body, and bodyOf finds it in either
 * place. Form fields come from the query or that body, and when they fail the error reply is
 * written before the caller gets an empty result.
 */
#include "simulators/service/HttpExchange.h"

#include "simulators/service/Envelope.h"
#include "simulators/service/RequestStream.h"

#include <QHostAddress>
#include <QJsonDocument>

#include <httplib.h>

#include <algorithm>

namespace {

// A body of a declared length, neither chunked nor compressed, lies in the request's bytes as
// it is: taken from there rather than copied through httplib's reader piece by piece.
bool tookBodyInPlace(const httplib::Request &request)
{
    RequestStream *const stream = RequestStream::current();
    // Chunked or compressed bytes differ from the body they stand for, and without a declared
    // length there is no end to cut at, so such requests go through the reader.
    if (!stream || !request.has_header("Content-Length") || request.has_header("Transfer-Encoding")
        || request.has_header("Content-Encoding"))
        return false;
    const auto length = request.get_header_value<uint64_t>("Content-Length");
    // The cap is tested on the 64-bit value, before narrowing to size_t could turn a huge length
    // into a small one.
    return length <= HttpExchange::maxBodyBytes && stream->takeBodyInPlace(std::size_t(length));
}

} // namespace

HttpExchange::HttpExchange(const httplib::Request &request, httplib::Response &response)
    : m_request(request)
    , m_response(response)
{
}

std::function<void(const httplib::Request &, httplib::Response &)> HttpExchange::handler(
    Action action)
{
    return [action](const httplib::Request &request, httplib::Response &response) {
        HttpExchange exchange(request, response);
        action(exchange);
    };
}

QString HttpExchange::path() const
{
    return QString::fromStdString(m_request.path);
}

QString HttpExchange::method() const
{
    return QString::fromStdString(m_request.method);
}

std::function<void(const httplib::Request &, httplib::Response &, const httplib::ContentReader &)>
HttpExchange::bodyHandler(Action action)
{
    return [action](const httplib::Request &request, httplib::Response &response,
               const httplib::ContentReader &reader) {
        // The form routes take url-encoded fields only; httplib would hand a multipart body
        // to a receiver these routes do not have.
        if (request.is_multipart_form_data()) {
            response.status = 400; // the error handler answers
            return;
        }
        if (tookBodyInPlace(request)) {
            HttpExchange exchange(request, response);
            action(exchange);
            return;
        }
        std::string body;
        // The declared length is only a hint and is capped, so a header claiming gigabytes
        // reserves 8 MB at most; a chunked body without the header reserves nothing.
        body.reserve(
            std::min<size_t>(request.get_header_value<uint64_t>("Content-Length"), maxBodyBytes));
        bool tooLarge = false;
        const bool complete = reader([&](const char *data, size_t length) {
            // Tested before the append, so the body cannot grow past the cap: with 8,388,600 bytes
            // held, 8 more fit exactly and 9 are refused. Returning false stops the reader, which
            // then reports the read as incomplete.
            tooLarge = body.size() + length > maxBodyBytes;
            if (!tooLarge)
                body.append(data, length);
            return !tooLarge;
        });
        if (!complete) {
            // Too large or cut short; the error handler answers.
            response.status = tooLarge ? 413 : std::max(response.status, 400);
            return;
        }
        // Content-reader routes leave the request's body empty; put it where the request log
        // and the exchange read it.
        const_cast<httplib::Request &>(request).body = std::move(body);
        HttpExchange exchange(request, response);
        action(exchange);
    };
}

QByteArray HttpExchange::queryOf(const httplib::Request &request)
{
    const auto mark = request.target.find('?');
    // Cut at the first mark only: "/a?x=1?y" gives "x=1?y", and "/a?" gives an empty query just as
    // "/a" does.
    return mark == std::string::npos ? QByteArray()
                                     : QByteArray::fromStdString(request.target.substr(mark + 1));
}

QByteArray HttpExchange::rawQuery() const
{
    return queryOf(m_request);
}

QByteArray HttpExchange::bodyOf(const httplib::Request &request)
{
    // No copy: the request outlives its exchange and its log line, and photos make bodies
    // large.
    const RequestStream *const stream = RequestStream::current();
    // The request's own body comes first; the stream's bytes count only when it is empty, as
    // bodyHandler leaves it after taking a body in place.
    if (request.body.empty() && stream && !stream->bodyInPlace().empty()) {
        const std::string_view body = stream->bodyInPlace();
        return QByteArray::fromRawData(body.data(), int(body.size()));
    }
    return QByteArray::fromRawData(request.body.data(), int(request.body.size()));
}

QByteArray HttpExchange::body() const
{
    return bodyOf(m_request);
}

bool HttpExchange::fromLoopback(const httplib::Request &request)
{
    QHostAddress address(QString::fromStdString(request.remote_addr));
    bool mapped = false;
    const QHostAddress v4(address.toIPv4Address(&mapped));
    return address.isLoopback() || (mapped && v4.isLoopback());
}

std::optional<FormFields> HttpExchange::parsedFields(
    const QStringList &required, const QStringList &optional, QString *error) const
{
    const bool inQuery = m_request.method == "GET";
    auto fields = FormFields::parse(inQuery ? rawQuery() : body(), error);
    if (!fields)
        return std::nullopt;
    *error = fields->checkNames(required, optional);
    if (!error->isEmpty())
        return std::nullopt;
    return fields;
}

std::optional<FormFields> HttpExchange::fields(
    const QStringList &required, const QStringList &optional)
{
    QString error;
    auto parsed = parsedFields(required, optional, &error);
    if (!parsed)
        reply(Envelope::badRequest(path(), error), 400);
    return parsed;
}

std::optional<FormFields> HttpExchange::adminFields(
    const QStringList &required, const QStringList &optional)
{
    QString error;
    auto parsed = parsedFields(required, optional, &error);
    if (!parsed)
        adminError(error, 400);
    return parsed;
}

void HttpExchange::reply(const QJsonObject &object, int status)
{
    replyJson(QJsonDocument(object).toJson(QJsonDocument::Compact), status);
}

void HttpExchange::reply(const ReplyObject &object, int status)
{
    // Written where the library sends it from: a record list is a megabyte.
    replyJson(object.toJsonText(), status);
}

void HttpExchange::replyJson(const QByteArray &json, int status)
{
    replyJson(json.toStdString(), status);
}

void HttpExchange::replyJson(std::string json, int status)
{
    m_response.status = status;
    m_response.body = std::move(json);
    // The headers are a multimap and set_header adds to it, so without the erase a second reply
    // would leave two content types.
    m_response.headers.erase("Content-Type");
    m_response.set_header("Content-Type", "application/json; charset=utf-8");
}

void HttpExchange::adminError(const QString &text, int status)
{
    reply(QJsonObject { { "error", text } }, status);
}

void HttpExchange::replyHtml(const QString &html, int status)
{
    m_response.status = status;
    m_response.set_content(html.toUtf8().toStdString(), "text/html; charset=utf-8");
}

void HttpExchange::redirect(const QString &location)
{
    m_response.set_redirect(location.toStdString(), 303);
}
