#ifndef VESKAR_ADMINENDPOINTS_H
#define VESKAR_ADMINENDPOINTS_H

#include <QString>

class HttpExchange;
struct ServiceContext;

namespace httplib {
class Server;
}

// The development surface under /dev/, for tests and demos (loopback peers only, which
// DevServer enforces): read captcha answers and SMS codes, open sessions, queue QR customers,
// set points, force the next verification, stall the verifications' answers, list requests,
// and a page showing the state.
class AdminEndpoints
{
public:
    explicit AdminEndpoints(ServiceContext &context);
    void install(httplib::Server &server);

private:
    void captcha(HttpExchange &exchange);
    void latestCaptcha(HttpExchange &exchange);
    void smsCode(HttpExchange &exchange);
    void session(HttpExchange &exchange);
    void qrCustomer(HttpExchange &exchange);
    void points(HttpExchange &exchange);
    void force(HttpExchange &exchange);
    void stall(HttpExchange &exchange);
    void requests(HttpExchange &exchange);
    void clearRequests(HttpExchange &exchange);
    void page(HttpExchange &exchange);
    // Answers the form of the page with a page, a script with JSON.
    void qrCustomerRefused(HttpExchange &exchange, bool fromPage, const QString &text);

    ServiceContext &m_context;
};

#endif // VESKAR_ADMINENDPOINTS_H
