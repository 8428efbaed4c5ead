/*
 * Takes an operator through login in steps, with the state between them kept in the database. A
 * captcha is issued under an id; its answer, with name and password, earns a token while a code
 * goes out by SMS; token, code and machine code then activate the session. The steps are separate
 * requests, and within each the first failed check writes the reply and ends the handler.
 */
#include "simulators/service/LoginEndpoints.h"

#include "simulators/service/CaptchaImage.h"
#include "simulators/service/DevDatabase.h"
#include "simulators/service/Envelope.h"
#include "simulators/service/HttpExchange.h"
#include "simulators/service/Secrets.h"
#include "simulators/service/ServiceContext.h"
#include "simulators/service/SessionCheck.h"
#include "simulators/service/SmsOutbox.h"

#include <httplib.h>

namespace {

QByteArray codeDigest(const QByteArray &token, const QString &code)
{
    // The token is mixed in, so the same code sent for two tokens has two digests; issuing and
    // activating must build this text alike or no code would match.
    return Secrets::digest(code.toUtf8() + ':' + token);
}

} // namespace

LoginEndpoints::LoginEndpoints(ServiceContext &context)
    : m_context(context)
{
}

void LoginEndpoints::install(httplib::Server &server)
{
    server.Get(
        "/auth/getcaptcha", HttpExchange::handler([this](HttpExchange &e) { getCaptcha(e); }));
    server.Get("/auth/reloadcaptcha",
        HttpExchange::handler([this](HttpExchange &e) { reloadCaptcha(e); }));
    server.Post("/auth/sendverifycode",
        HttpExchange::bodyHandler([this](HttpExchange &e) { sendVerifyCode(e); }));
    server.Post(
        "/auth/clientauth", HttpExchange::bodyHandler([this](HttpExchange &e) { clientAuth(e); }));
}

QString LoginEndpoints::issueCaptcha(const QString &replacedId)
{
    const CaptchaImage captcha = CaptchaImage::generate();
    const QString id = Secrets::newId(16);
    m_context.database.replaceCaptcha(replacedId, id, captcha.answer());
    return id + ',' + QString::fromLatin1(captcha.png().toBase64());
}

void LoginEndpoints::getCaptcha(HttpExchange &exchange)
{
    if (exchange.fields({}))
        exchange.reply(Envelope::success(exchange.path(), issueCaptcha()));
}

void LoginEndpoints::reloadCaptcha(HttpExchange &exchange)
{
    const auto fields = exchange.fields({ "captchaid" });
    // fields() has already written the error reply.
    if (!fields)
        return;
    // An unknown or empty id is no error: the operator just gets a fresh captcha.
    exchange.reply(Envelope::success(exchange.path(), issueCaptcha(fields->value("captchaid"))));
}

bool LoginEndpoints::captchaAnswered(const QString &id, const QString &answer)
{
    // A captcha answers once, right or wrong.
    const auto expected = m_context.database.takeCaptchaAnswer(id);
    // The answer was taken above, so an empty reply also uses up the captcha. Letter case does not
    // count: "aB3d" matches "Ab3D".
    return expected && !answer.isEmpty() && expected->compare(answer, Qt::CaseInsensitive) == 0;
}

void LoginEndpoints::sendVerifyCode(HttpExchange &exchange)
{
    const auto fields = exchange.fields({ "username", "password", "captchaid", "captchacode" });
    if (!fields)
        return;
    // Checked before the password, so each password attempt spends a captcha: after a wrong
    // password the operator needs a new one.
    if (!captchaAnswered(fields->value("captchaid"), fields->value("captchacode").trimmed())) {
        exchange.reply(Envelope::refusal(exchange.path(), Envelope::LoginWrongCaptcha,
            QStringLiteral("图片验证码错误，请重新输入")));
        return;
    }
    const auto account = m_context.database.checkPassword(
        fields->value("username"), fields->bytes("password").toUpper());
    if (!account) {
        exchange.reply(Envelope::refusal(
            exchange.path(), Envelope::LoginWrongPassword, QStringLiteral("账号或密码错误")));
        return;
    }
    const QByteArray token = Secrets::newToken();
    const QString code = Secrets::newSmsCode();
    // The database is given digests only, while the token and code themselves go out below. The
    // expiry lies 5 * 60 = 300 seconds ahead, the same minutes the SMS is told.
    m_context.database.addPendingSession(Secrets::digest(token), account->id,
        codeDigest(token, code), QDateTime::currentDateTime().addSecs(smsValidMinutes * 60));
    m_context.sms.send(account->name, code, token, smsValidMinutes);
    exchange.reply(Envelope::success(exchange.path(), QString::fromLatin1(token)));
}

void LoginEndpoints::clientAuth(HttpExchange &exchange)
{
    const auto fields = exchange.fields({ "token", "code", "machine" });
    if (!fields)
        return;
    const QString machine = fields->value("machine");
    // Tested before the database is asked, so a malformed machine code makes no activation
    // attempt.
    if (!SessionCheck::isMachineCode(machine)) {
        exchange.reply(Envelope::refusal(
            exchange.path(), Envelope::LoginBadRequest, QStringLiteral("机器码格式不正确")));
        return;
    }
    const QByteArray token = fields->bytes("token");
    // Both digests are rebuilt from what the client sent, so they equal those stored by
    // sendVerifyCode only for the same token and code.
    switch (m_context.database.activateSession(
        Secrets::digest(token), codeDigest(token, fields->value("code")), machine)) {
    case DevDatabase::Activation::Activated:
        exchange.reply(Envelope::success(exchange.path(), QString::fromLatin1(token)));
        return;
    case DevDatabase::Activation::WrongCode:
        exchange.reply(Envelope::refusal(exchange.path(), Envelope::LoginWrongCode,
            QStringLiteral("短信验证码错误，请重新输入")));
        return;
    // Shares its reply code with an unknown token: either way the operator has to request a new
    // SMS code, and only the text differs.
    case DevDatabase::Activation::TooManyWrongCodes:
        exchange.reply(Envelope::refusal(exchange.path(), Envelope::LoginUnknownToken,
            QStringLiteral("短信验证码错误次数过多，请重新获取短信验证码")));
        return;
    case DevDatabase::Activation::Expired:
        exchange.reply(Envelope::refusal(exchange.path(), Envelope::LoginCodeExpired,
            QStringLiteral("短信验证码已过期，请重新获取")));
        return;
    case DevDatabase::Activation::UnknownToken:
        exchange.reply(Envelope::refusal(exchange.path(), Envelope::LoginUnknownToken,
            QStringLiteral("授权信息无效，请重新获取短信验证码")));
        return;
    }
}
