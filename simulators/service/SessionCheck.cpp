/*
 * Turns the token and machine of a request into the account behind them, or sends the refusal
 * itself. Token, machine and account are checked in that order, and the client hears of the first
 * that fails.
 */
#include "simulators/service/SessionCheck.h"

#include "simulators/service/Envelope.h"
#include "simulators/service/FormFields.h"
#include "simulators/service/HttpExchange.h"
#include "simulators/service/Secrets.h"

#include <QRegularExpression>

std::optional<DevDatabase::Account> SessionCheck::account(
    DevDatabase &database, HttpExchange &exchange, const FormFields &fields, bool *customerWaiting)
{
    const auto session = database.session(Secrets::digest(fields.bytes("token")));
    if (!session || !session->active) {
        exchange.reply(Envelope::refusal(
            exchange.path(), Envelope::NotLoggedIn, QStringLiteral("登录已失效，请重新登录")));
        return std::nullopt;
    }
    if (session->machine != fields.value("machine")) {
        exchange.reply(Envelope::refusal(exchange.path(), Envelope::WrongMachine,
            QStringLiteral("此账号未在本机登录，请重新登录")));
        return std::nullopt;
    }
    const auto &account = session->account;
    // Written only once token and machine have passed; after an earlier refusal the caller's flag
    // keeps the value it had.
    if (customerWaiting)
        *customerWaiting = session->customerWaiting;
    if (!account)
        exchange.reply(Envelope::refusal(
            exchange.path(), Envelope::NotLoggedIn, QStringLiteral("账号不存在，请重新登录")));
    return account;
}

bool SessionCheck::isMachineCode(const QString &text)
{
    // Compiled once, on the first call. Lower-case hexadecimal does not match.
    static const QRegularExpression shape("^[0-9A-F]{32}$");
    return shape.match(text).hasMatch();
}
