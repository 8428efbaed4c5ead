/*
 * Joins the HTTP library's routing to the service's own connection handling and gives client and
 * admin requests their different treatment. Accepted sockets pass from the router to
 * HttpConnections, which calls back with each request's bytes; answer() runs them through the
 * router, where the admin check, the installed endpoints, the error handlers and the request log
 * take their turns. bind() has to succeed before run(), which listens on the socket bound there,
 * and it also sets the port the admin check works with. answerBytes() takes the same route from a
 * block of bytes, without a socket.
 */
#include "simulators/service/DevServer.h"

#include "simulators/service/AdminEndpoints.h"
#include "simulators/service/AdminGate.h"
#include "simulators/service/ClientEndpoints.h"
#include "simulators/service/Envelope.h"
#include "simulators/service/HttpConnections.h"
#include "simulators/service/HttpExchange.h"
#include "simulators/service/HttpRouter.h"
#include "simulators/service/LoginEndpoints.h"
#include "simulators/service/RequestFraming.h"
#include "simulators/service/RequestLog.h"
#include "simulators/service/RequestStream.h"
#include "simulators/service/ServiceContext.h"
#include "simulators/service/ServiceOutput.h"
#include "simulators/service/VerificationEndpoints.h"

#include "platform/ListenBacklog.h"

#include <httplib.h>

#include <algorithm>
#include <thread>

namespace {

// The Keep-Alive header's "max": connections are not ended after a count of requests.
const size_t keepAliveRequests = 100000;

// True when the connection ends after the reply.
bool answer(HttpRouter &router, const HttpConnections::Request &request, std::string *reply)
{
    const RequestStream::Peers peers { *request.remote, *request.local };
    RequestStream stream(request.data, request.size, peers, request.continueSent);
    const bool closing = router.answer(stream, request.closeAfter);
    // Takes the reply over without copying it; whatever *reply held before goes away with the
    // stream.
    reply->swap(stream.reply());
    return closing;
}

// Matches whole path segments: "/dev" and "/dev/log" are admin paths, "/device" is not.
bool isAdminPath(const std::string &path)
{
    return path == "/dev" || path.rfind("/dev/", 0) == 0;
}

} // namespace

int DevServer::workers()
{
    // hardware_concurrency() may return 0 when the count is unknown, which gives 4 workers; 12
    // cores give 12, and 64 give 32.
    return int(std::clamp(std::thread::hardware_concurrency(), 4u, 32u));
}

// The router's callback reads m_connections only when a socket arrives, so it can be created
// before the connections exist. configure() waits for the constructor's body because it installs
// the endpoint objects built in the list above it.
DevServer::DevServer(ServiceContext &context)
    : m_context(context)
    , m_server(
          std::make_unique<HttpRouter>([this](qintptr socket) { m_connections->adopt(socket); }))
    , m_connections(std::make_unique<HttpConnections>(workers(), HttpExchange::maxBodyBytes,
          [this](const HttpConnections::Request &request, std::string *reply) {
              return answer(*m_server, request, reply);
          }))
    , m_login(std::make_unique<LoginEndpoints>(context))
    , m_client(std::make_unique<ClientEndpoints>(context))
    , m_verification(std::make_unique<VerificationEndpoints>(context))
    , m_admin(std::make_unique<AdminEndpoints>(context))
{
    configure();
}

DevServer::~DevServer() = default;

void DevServer::configure()
{
    // The connections and answerBytes() use the same limit, so change the constant rather than one
    // of its uses.
    m_server->set_payload_max_length(HttpExchange::maxBodyBytes);
    m_server->set_keep_alive_max_count(keepAliveRequests);
    // Small replies to large requests: without this, delayed ACKs add 40 ms to each answer.
    m_server->set_tcp_nodelay(true);
    // The library listens with a backlog of 5; the socket is widened once bound.
    m_server->set_socket_options([this](int socket) {
        // Setting a callback replaces the library's default one, so its options are applied here
        // by hand.
        httplib::default_socket_options(socket);
        // Kept for bind(), which widens the backlog of this socket.
        m_listeningSocket = socket;
    });
    m_server->set_pre_routing_handler(
        [this](const httplib::Request &request, httplib::Response &response) {
            QString refusal;
            // Client paths skip the check altogether; Unhandled lets normal routing go on.
            if (!isAdminPath(request.path) || adminAllowed(request, &refusal))
                return httplib::Server::HandlerResponse::Unhandled;
            HttpExchange(request, response).adminError(refusal, 403);
            return httplib::Server::HandlerResponse::Handled;
        });
    // The library calls this for statuses of 400 and above, including those an endpoint set
    // itself, hence the body check in answerError().
    m_server->set_error_handler(httplib::Server::HandlerWithResponse(
        [this](const httplib::Request &request, httplib::Response &response) {
            answerError(request, response);
            return httplib::Server::HandlerResponse::Handled;
        }));
    m_server->set_exception_handler(
        [](const httplib::Request &request, httplib::Response &response, std::exception_ptr) {
            // A database failure (its statement is printed) or anything else unforeseen.
            HttpExchange exchange(request, response);
            if (isAdminPath(request.path)) {
                exchange.adminError(QStringLiteral("internal error"), 500);
                return;
            }
            exchange.reply(
                Envelope::refusal(exchange.path(),
                    Envelope::code(exchange.path(), Envelope::LoginInternal, Envelope::Internal),
                    QStringLiteral("服务内部错误")),
                500);
        });
    // Logged before the reply is written, so a client that got its reply finds it listed.
    m_server->set_post_routing_handler(
        [this](const httplib::Request &request, httplib::Response &response) {
            logRequest(request, response);
        });
    m_login->install(*m_server);
    m_client->install(*m_server);
    m_verification->install(*m_server);
    m_admin->install(*m_server);
}

// The result is read from *refusal, so the caller must pass an empty string: text left in it would
// refuse an allowed request. The first failing check decides the message, and methods other than
// GET must pass the Origin check too.
bool DevServer::adminAllowed(const httplib::Request &request, QString *refusal) const
{
    // Made for each request because the port is known only after bind(), later than the handlers
    // are installed.
    const AdminGate gate(m_port);
    if (!HttpExchange::fromLoopback(request))
        *refusal = QStringLiteral("the development surface answers loopback peers only");
    else if (!gate.hostAllowed(QString::fromStdString(request.get_header_value("Host"))))
        *refusal = QStringLiteral("the development surface answers its own host name only");
    else if (request.method != "GET"
        && !gate.originAllowed(QString::fromStdString(request.get_header_value("Origin"))))
        *refusal = QStringLiteral("the development surface takes forms from its own pages only");
    return refusal->isEmpty();
}

void DevServer::answerError(const httplib::Request &request, httplib::Response &response)
{
    // Bodies set by a handler stay; this fills in what httplib itself refused.
    if (!response.body.empty())
        return;
    HttpExchange exchange(request, response);
    const int status = response.status;
    if (isAdminPath(request.path)) {
        exchange.adminError(QStringLiteral("HTTP %1").arg(status), status);
        return;
    }
    const QString path = exchange.path();
    // The fallback for statuses not singled out below: a 414 gets the bad-request code and text
    // but still goes out as 414.
    int code = Envelope::code(path, Envelope::LoginBadRequest, Envelope::BadRequest);
    QString text = QStringLiteral("请求格式错误");
    if (status == 404 || status == 405) {
        code = Envelope::code(path, Envelope::LoginUnknownPath, Envelope::UnknownPath);
        text = QStringLiteral("未知的请求路径或方法");
    } else if (status == 413) {
        code = Envelope::code(path, Envelope::LoginTooLarge, Envelope::TooLarge);
        text = QStringLiteral("请求内容过大");
    }
    exchange.reply(Envelope::refusal(path, code, text), status);
}

void DevServer::logRequest(const httplib::Request &request, const httplib::Response &response)
{
    // Thousands a second under load: kept and written as the bytes that arrived.
    const QByteArray method = QByteArray::fromStdString(request.method);
    const QByteArray path = QByteArray::fromStdString(request.path);
    ServiceOutput::line(method + ' ' + path + ' ' + QByteArray::number(response.status));
    // Admin requests appear in the output line above but are not added to the kept log.
    if (isAdminPath(request.path))
        return;
    // Only the part of the body the log keeps is copied.
    const QByteArray body = HttpExchange::bodyOf(request);
    // The full size goes along with the cut body, so a body 10 bytes over the limit is stored at
    // the limit but listed with its real length.
    m_context.requests.add(method, path, HttpExchange::queryOf(request),
        QByteArray(body.constData(), std::min(body.size(), RequestLog::maxBodyBytes)), body.size(),
        response.status);
}

// Returns the bound port, or -1 on failure. Port 0 lets the system choose a free one. A backlog
// that can't be widened is only reported; the server still runs.
int DevServer::bind(const QString &host, int port)
{
    const std::string address = host.toStdString();
    if (port == 0)
        m_port = m_server->bind_to_any_port(address);
    else
        m_port = m_server->bind_to_port(address, port) ? port : -1;
    if (m_port >= 0 && !widenListenBacklog(m_listeningSocket))
        ServiceOutput::line(QStringLiteral("could not widen the listen backlog"));
    return m_port;
}

bool DevServer::run()
{
    // The connections start before listening so that they are ready for the first adopted socket.
    // listen_after_bind() blocks until stop() is called or listening fails, and the connections
    // are stopped in both cases.
    if (!m_connections->start())
        return false;
    const bool served = m_server->listen_after_bind();
    m_connections->stop();
    return served;
}

// Has to come from another thread than the one blocked in run(), which then stops the connections
// itself.
void DevServer::stop()
{
    m_server->stop();
}

std::string DevServer::answerBytes(const std::string &bytes)
{
    RequestFraming framing(HttpExchange::maxBodyBytes);
    const auto status = framing.measure(bytes.data(), bytes.size());
    // A loopback peer, so admin paths pass the first check of adminAllowed(); Host and Origin must
    // still fit m_port.
    const StreamSocket::Address remote { "127.0.0.1", 40000 };
    const StreamSocket::Address local { "127.0.0.1", m_port };
    HttpConnections::Request request;
    request.data = bytes.data();
    // Only the first request is answered: of 300 bytes whose first request takes 200, the last 100
    // are ignored. Incomplete input has no measured length, so all of it is passed on, and
    // anything but a complete request closes the connection after the reply.
    request.size = status == RequestFraming::Status::Incomplete ? bytes.size() : framing.length();
    request.closeAfter = status != RequestFraming::Status::Complete;
    // Pointers to locals are enough here, since answer() has finished with the request when it
    // returns.
    request.remote = &remote;
    request.local = &local;
    std::string reply;
    answer(*m_server, request, &reply);
    return reply;
}
