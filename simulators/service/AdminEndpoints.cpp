/*
 * Answers the /dev/ routes by reading or changing the parts of the shared ServiceContext:
 * database, SMS outbox, forced outcomes and request log. install() binds each path to a member
 * function through HttpExchange. A handler first asks adminFields for its required and optional
 * fields and returns at once when it gets none. It then checks the values, and a change to the
 * context comes only after these checks, so a refused value alters nothing.
 */
#include "simulators/service/AdminEndpoints.h"

#include "simulators/service/AdminPage.h"
#include "simulators/service/DevDatabase.h"
#include "simulators/service/ForcedOutcome.h"
#include "simulators/service/HttpExchange.h"
#include "simulators/service/IdNumber.h"
#include "simulators/service/PersonName.h"
#include "simulators/service/PhotoData.h"
#include "simulators/service/RequestLog.h"
#include "simulators/service/Secrets.h"
#include "simulators/service/ServiceContext.h"
#include "simulators/service/SessionCheck.h"
#include "simulators/service/SmsOutbox.h"

#include <QJsonDocument>

#include <httplib.h>

namespace {

// The shared answer of actions that have nothing to return.
const QJsonObject ok { { "ok", true } };
// The error text in stall() spells this limit out, so the two have to change together.
const int maxStallSeconds = 600;

// Keeps "not a number" apart from a real 0: "0" gives 0, while an empty text, "12x" and
// "3000000000", which overflows int, give nullopt.
std::optional<int> number(const QString &text)
{
    bool valid = false;
    const int value = text.toInt(&valid);
    return valid ? std::optional<int>(value) : std::nullopt;
}

} // namespace

// Only a reference is kept, so the context has to outlive this object.
AdminEndpoints::AdminEndpoints(ServiceContext &context)
    : m_context(context)
{
}

// The installed handlers keep this object's address, so it has to stay alive and in place for as
// long as the server answers requests.
void AdminEndpoints::install(httplib::Server &server)
{
    // Turns a member function into a plain callable. The inner lambda copies `this` and the member
    // pointer because it is called long after install() has returned; the two helpers below may
    // capture by reference, as they run only inside install().
    const auto action = [this](void (AdminEndpoints::*member)(HttpExchange &)) {
        return [this, member](HttpExchange &e) { (this->*member)(e); };
    };
    const auto route = [&](auto member) { return HttpExchange::handler(action(member)); };
    const auto bodyRoute = [&](auto member) { return HttpExchange::bodyHandler(action(member)); };
    server.Get("/dev/captcha", route(&AdminEndpoints::captcha));
    server.Get("/dev/smscode", route(&AdminEndpoints::smsCode));
    server.Post("/dev/session", bodyRoute(&AdminEndpoints::session));
    server.Post("/dev/qrcustomer", bodyRoute(&AdminEndpoints::qrCustomer));
    server.Post("/dev/points", bodyRoute(&AdminEndpoints::points));
    server.Post("/dev/force", bodyRoute(&AdminEndpoints::force));
    server.Post("/dev/stall", bodyRoute(&AdminEndpoints::stall));
    server.Get("/dev/requests", route(&AdminEndpoints::requests));
    server.Post("/dev/requests/clear", bodyRoute(&AdminEndpoints::clearRequests));
    server.Get("/dev/", route(&AdminEndpoints::page));
    // Patterns have to match the whole path, so the "/dev/" route does not catch "/dev".
    server.Get("/dev", HttpExchange::handler([](HttpExchange &e) { e.redirect("/dev/"); }));
}

// With an id this looks up that captcha, and without one it falls back to the latest one waiting.
// Unknown and used ids share one 404 answer.
void AdminEndpoints::captcha(HttpExchange &exchange)
{
    const auto fields = exchange.adminFields({}, { "id" });
    if (!fields)
        return;
    if (!fields->contains("id"))
        return latestCaptcha(exchange);
    const auto answer = m_context.database.captchaAnswer(fields->value("id"));
    if (!answer)
        exchange.adminError(QStringLiteral("unknown or used captcha"), 404);
    else
        exchange.reply({ { "answer", *answer } });
}

// Returns the id as well, since the caller did not name one and could not tell which captcha the
// answer belongs to.
void AdminEndpoints::latestCaptcha(HttpExchange &exchange)
{
    const auto captcha = m_context.database.latestCaptcha();
    if (!captcha)
        exchange.adminError(QStringLiteral("no captcha waiting for an answer"), 404);
    else
        exchange.reply({ { "id", captcha->id }, { "answer", captcha->answer } });
}

void AdminEndpoints::smsCode(HttpExchange &exchange)
{
    const auto fields = exchange.adminFields({ "account" });
    if (!fields)
        return;
    // Just the last message to the account is looked up; its code and token are returned together,
    // so they belong to the same message.
    const auto message = m_context.sms.last(fields->value("account"));
    if (!message)
        exchange.adminError(QStringLiteral("no SMS code sent to this account"), 404);
    else
        exchange.reply(
            { { "code", message->code }, { "token", QString::fromLatin1(message->token) } });
}

// Opens a session directly, with no password or captcha field. The account is checked before the
// machine code, so a request wrong in both gets the 404.
void AdminEndpoints::session(HttpExchange &exchange)
{
    const auto fields = exchange.adminFields({ "account", "machine" });
    if (!fields)
        return;
    const auto account = m_context.database.account(fields->value("account"));
    if (!account) {
        exchange.adminError(QStringLiteral("unknown account"), 404);
        return;
    }
    if (!SessionCheck::isMachineCode(fields->value("machine"))) {
        exchange.adminError(
            QStringLiteral("machine must be 32 upper-case hexadecimal digits"), 400);
        return;
    }
    // The plain token goes to the caller alone; the database receives its digest. It cannot be
    // read back later, and finding the session again means digesting the presented token the same
    // way.
    const QByteArray token = Secrets::newToken();
    m_context.database.addActiveSession(
        Secrets::digest(token), account->id, fields->value("machine"));
    exchange.reply({ { "token", QString::fromLatin1(token) } });
}

void AdminEndpoints::qrCustomerRefused(HttpExchange &exchange, bool fromPage, const QString &text)
{
    if (fromPage)
        exchange.replyHtml(AdminPage::message(QStringLiteral("开户失败"), text), 400);
    else
        exchange.adminError(text, 400);
}

// Serves both the form on the admin page and scripts. The checks run in order (account, name, ID
// number, photo), the first failure answers, and the customer is queued only after all of them
// pass.
void AdminEndpoints::qrCustomer(HttpExchange &exchange)
{
    const auto fields = exchange.adminFields({ "name", "idcard" }, { "photo", "account", "back" });
    if (!fields)
        return;
    // The page's form sends a hidden "back" field; its presence alone decides the kind of answer,
    // its value is not read.
    const bool fromPage = fields->contains("back");
    const QString accountName
        = fields->contains("account") ? fields->value("account") : QStringLiteral("demo");
    const auto account = m_context.database.account(accountName);
    if (!account)
        return qrCustomerRefused(exchange, fromPage, QStringLiteral("账号不存在"));
    if (!PersonName::isValid(fields->value("name")))
        return qrCustomerRefused(exchange, fromPage, QStringLiteral("姓名不正确"));
    if (!IdNumber::isValid(fields->value("idcard")))
        return qrCustomerRefused(exchange, fromPage, QStringLiteral("身份证号码不正确"));
    DevDatabase::Customer customer;
    // The name is validated as sent but stored without surrounding spaces.
    customer.name = fields->value("name").trimmed();
    customer.idNumber = fields->value("idcard");
    customer.checksum = Secrets::newId(24);
    // The sample photo stands unless the request brings its own. The page's form has no photo
    // field, so its customers get the sample, whereas a photo that does not decode refuses the
    // request instead of falling back.
    customer.photo = m_context.samplePhoto;
    if (!fields->bytes("photo").isEmpty()) {
        const auto photo = PhotoData::decodePicture(fields->bytes("photo"));
        if (!photo)
            return qrCustomerRefused(exchange, fromPage, QStringLiteral("照片无效"));
        customer.photo = *photo;
    }
    m_context.database.queueCustomer(account->id, customer);
    // The form returns to the page, while a script gets the checksum, which is generated here and
    // which it could not know otherwise.
    if (fromPage)
        exchange.redirect("/dev/");
    else
        exchange.reply({ { "ok", true }, { "checksum", customer.checksum } });
}

void AdminEndpoints::points(HttpExchange &exchange)
{
    const auto fields = exchange.adminFields({ "account", "points" });
    if (!fields)
        return;
    const auto points = number(fields->value("points"));
    if (!points || *points < 0) {
        exchange.adminError(QStringLiteral("points must be a whole number >= 0"), 400);
        return;
    }
    // A false result is reported as an unknown account, as the number was checked before.
    if (!m_context.database.setPoints(fields->value("account"), *points))
        exchange.adminError(QStringLiteral("unknown account"), 404);
    else
        exchange.reply(ok);
}

// Accepts exactly one of two shapes: a verdict alone, or a non-zero errcode with a message. So
// verdict=pass is taken, while verdict=pass with a message, or errcode=0 with one, is refused. The
// message has to be present but may be empty.
void AdminEndpoints::force(HttpExchange &exchange)
{
    const auto fields = exchange.adminFields({}, { "verdict", "errcode", "message" });
    if (!fields)
        return;
    ForcedOutcome::Outcome outcome;
    const QString verdict = fields->value("verdict");
    const auto code = number(fields->value("errcode"));
    if (fields->contains("verdict") && !fields->contains("errcode") && !fields->contains("message")
        && (verdict == "pass" || verdict == "fail")) {
        outcome.kind
            = verdict == "pass" ? ForcedOutcome::Outcome::Pass : ForcedOutcome::Outcome::Fail;
    } else if (!fields->contains("verdict") && code && *code != 0 && fields->contains("message")) {
        outcome.kind = ForcedOutcome::Outcome::Error;
        outcome.errCode = *code;
        outcome.message = fields->value("message");
    } else {
        exchange.adminError(
            QStringLiteral("give verdict=pass|fail, or errcode=N (not 0) and message"), 400);
        return;
    }
    // Reached only with a complete outcome, so a refused request leaves the earlier setting as it
    // was.
    m_context.forced.set(outcome);
    exchange.reply(ok);
}

void AdminEndpoints::stall(HttpExchange &exchange)
{
    const auto fields = exchange.adminFields({ "seconds" });
    if (!fields)
        return;
    const auto seconds = number(fields->value("seconds"));
    // Both ends are allowed: 0 and 600 pass, -1 and 601 do not.
    if (!seconds || *seconds < 0 || *seconds > maxStallSeconds) {
        exchange.adminError(QStringLiteral("seconds must be a whole number from 0 to 600"), 400);
        return;
    }
    m_context.forced.setStall(*seconds);
    exchange.reply(ok);
}

void AdminEndpoints::requests(HttpExchange &exchange)
{
    // When the fields are refused, this handler adds no answer of its own.
    if (exchange.adminFields({}))
        exchange.replyJson(
            QJsonDocument(m_context.requests.entries()).toJson(QJsonDocument::Compact));
}

void AdminEndpoints::clearRequests(HttpExchange &exchange)
{
    if (!exchange.adminFields({}))
        return;
    m_context.requests.clear();
    exchange.reply(ok);
}

void AdminEndpoints::page(HttpExchange &exchange)
{
    if (!exchange.adminFields({}))
        return;
    // AdminPage::rows limits both lists, and the page prints the same constant in its headings, so
    // the stated and fetched limits agree. Accounts are passed without a limit.
    exchange.replyHtml(AdminPage::state(m_context.database.accounts(),
        m_context.database.latestRecords(AdminPage::rows),
        m_context.database.latestCustomers(AdminPage::rows)));
}
