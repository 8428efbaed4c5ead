#ifndef VESKAR_LOGINENDPOINTS_H
#define VESKAR_LOGINENDPOINTS_H

#include <QString>

class HttpExchange;
struct ServiceContext;

namespace httplib {
class Server;
}

// The operator's login: picture captcha, SMS code, activation for one machine.
class LoginEndpoints
{
public:
    static const int smsValidMinutes = 5;

    explicit LoginEndpoints(ServiceContext &context);
    void install(httplib::Server &server);

private:
    void getCaptcha(HttpExchange &exchange);
    void reloadCaptcha(HttpExchange &exchange);
    void sendVerifyCode(HttpExchange &exchange);
    void clientAuth(HttpExchange &exchange);
    // "ID,BASE64PNG" of a new captcha, which replaces the one of `replacedId` (if any).
    QString issueCaptcha(const QString &replacedId = {});
    bool captchaAnswered(const QString &id, const QString &answer);

    ServiceContext &m_context;
};

#endif // VESKAR_LOGINENDPOINTS_H
