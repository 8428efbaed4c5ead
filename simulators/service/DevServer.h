#ifndef VESKAR_DEVSERVER_H
#define VESKAR_DEVSERVER_H

#include <QString>

#include <memory>

class AdminEndpoints;
class ClientEndpoints;
class LoginEndpoints;
class VerificationEndpoints;
struct ServiceContext;

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

// The HTTP side: routes, the gate of /dev/, bounded bodies, error envelopes for whatever no
// route answers, one log line per request, and a pool of threads.
class DevServer
{
public:
    // Each connection holds a thread while it is open: enough of them that a few slow or idle
    // clients leave plenty for the others.
    static const int threads = 128;

    explicit DevServer(ServiceContext &context);
    ~DevServer();

    // The port bound (a free one for 0), or -1.
    int bind(const QString &host, int port);
    // Serves until stop(); false when it could not.
    bool run();
    void stop();

private:
    void configure();
    void logRequest(const httplib::Request &request, const httplib::Response &response);
    void answerError(const httplib::Request &request, httplib::Response &response);
    bool adminAllowed(const httplib::Request &request, QString *refusal) const;

    ServiceContext &m_context;
    int m_port = -1;
    qintptr m_listeningSocket = -1;
    std::unique_ptr<httplib::Server> m_server;
    std::unique_ptr<LoginEndpoints> m_login;
    std::unique_ptr<ClientEndpoints> m_client;
    std::unique_ptr<VerificationEndpoints> m_verification;
    std::unique_ptr<AdminEndpoints> m_admin;
};

#endif // VESKAR_DEVSERVER_H
