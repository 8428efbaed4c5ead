#ifndef VESKAR_CLIENTENDPOINTS_H
#define VESKAR_CLIENTENDPOINTS_H

#include <QString>

class HttpExchange;
struct ServiceContext;

namespace httplib {
class Server;
}

// What the main window and the record dialog ask for: account info, the account-opening QR
// text, the periodic check (points, or a customer who opened an account) and the records.
class ClientEndpoints
{
public:
    explicit ClientEndpoints(ServiceContext &context);
    void install(httplib::Server &server);

    // The account-opening QR text, TEXT,ACCOUNT-TEXT. Accounts hold neither "," nor "-".
    static QString newQrText(const QString &account);

private:
    void getClientInfo(HttpExchange &exchange);
    void getClientQrCode(HttpExchange &exchange);
    void checkClientQrCode(HttpExchange &exchange);
    void clientRecord(HttpExchange &exchange);

    ServiceContext &m_context;
};

#endif // VESKAR_CLIENTENDPOINTS_H
