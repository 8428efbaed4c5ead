#ifndef VESKAR_DEVSERVER_H
#define VESKAR_DEVSERVER_H

#include <QString>

#include <memory>

class AdminEndpoints;
class ClientEndpoints;
class HttpConnections;
class HttpRouter;
class LoginEndpoints;
class VerificationEndpoints;
struct ServiceContext;

#include <string>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

// The HTTP side: routes, the gate of /dev/, bounded bodies, error envelopes for whatever no
// route answers, one log line per request; connections served by a few workers
// (HttpConnections), requests parsed and routed by httplib (HttpRouter).
class DevServer
{
public:
    // A worker is busy only while it answers a whole request, so one per processor keeps them
    // all at work; at least 4, so that one slow answer leaves others served.
    static int workers();

    explicit DevServer(ServiceContext &context);
    ~DevServer();

    // The port bound (a free one for 0), or -1.
    int bind(const QString &host, int port);
    // Serves until stop(); false when it could not.
    bool run();
    void stop();

    // The answer to the first request in `bytes` (all of them when they hold no whole one) as
    // a connection from 127.0.0.1 gets it: the whole request path without sockets.
    std::string answerBytes(const std::string &bytes);

private:
    void configure();
    void logRequest(const httplib::Request &request, const httplib::Response &response);
    void answerError(const httplib::Request &request, httplib::Response &response);
    bool adminAllowed(const httplib::Request &request, QString *refusal) const;

    ServiceContext &m_context;
    int m_port = -1;
    qintptr m_listeningSocket = -1;
    std::unique_ptr<HttpRouter> m_server;
    std::unique_ptr<HttpConnections> m_connections;
    std::unique_ptr<LoginEndpoints> m_login;
    std::unique_ptr<ClientEndpoints> m_client;
    std::unique_ptr<VerificationEndpoints> m_verification;
    std::unique_ptr<AdminEndpoints> m_admin;
};

#endif // VESKAR_DEVSERVER_H
