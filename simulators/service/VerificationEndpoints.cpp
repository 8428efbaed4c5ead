/*
 * Answers the three verification requests through one path, verify(), with the kind deciding which
 * fields are needed and where the person comes from. A request passes the field check, the token
 * check, a forced error if one is set, and subject(), before the charge is made with the verdict
 * already decided. Each refusal ends the request, so the steps before the charge cost no point.
 * The reply carries the verdict and the balance left by the charge.
 */
#include "simulators/service/VerificationEndpoints.h"

#include "simulators/service/DevDatabase.h"
#include "simulators/service/Envelope.h"
#include "simulators/service/ForcedOutcome.h"
#include "simulators/service/HttpExchange.h"
#include "simulators/service/IdNumber.h"
#include "simulators/service/PersonName.h"
#include "simulators/service/PhotoData.h"
#include "simulators/service/ServiceContext.h"
#include "simulators/service/SessionCheck.h"

#include <httplib.h>

namespace {

// A photo update names its customer by checkSum, so it sends neither name nor id.
QStringList requiredFields(VerificationEndpoints::Kind kind)
{
    switch (kind) {
    case VerificationEndpoints::Kind::Card:
        return { "name", "id", "zp1", "zp2", "token", "machine" };
    case VerificationEndpoints::Kind::Manual:
        return { "name", "id", "zp2", "token", "machine" };
    case VerificationEndpoints::Kind::PhotoUpdate:
        return { "zp2", "token", "checkSum", "machine" };
    }
    return {};
}

void refuse(HttpExchange &exchange, int code, const QString &message)
{
    exchange.reply(Envelope::refusal(exchange.path(), code, message));
}

} // namespace

VerificationEndpoints::VerificationEndpoints(ServiceContext &context)
    : m_context(context)
{
}

void VerificationEndpoints::install(httplib::Server &server)
{
    // The answer is written once the handler returns, so a stall holds it after the work.
    const auto route = [this](Kind kind) {
        // The routes keep `this` and a copy of the kind, so this object must outlive the server's
        // handling of requests.
        return HttpExchange::bodyHandler([this, kind](HttpExchange &e) {
            verify(e, kind);
            m_context.forced.holdAnswer(e.path());
        });
    };
    server.Put("/checkwithidcard", route(Kind::Card));
    server.Put("/checkwithhandle", route(Kind::Manual));
    server.Put("/updatecurrentphoto", route(Kind::PhotoUpdate));
}

bool VerificationEndpoints::nameFailsVerdict(const QString &name)
{
    return name.contains(QStringLiteral("不通过"));
}

// A card request with both photos that passes gives "00XX"; one with an empty zp1 that fails gives
// "X1XX".
QString VerificationEndpoints::verdictData(bool cardPhotoCompared, bool passed)
{
    return QLatin1String(cardPhotoCompared ? "0" : "X") + QLatin1String(passed ? "0XX" : "1XX");
}

std::optional<VerificationEndpoints::Subject> VerificationEndpoints::subject(
    HttpExchange &exchange, Kind kind, int accountId, const FormFields &fields)
{
    // The live photo is common to all kinds, so it is checked before they part.
    if (!PhotoData::decodePicture(fields.bytes("zp2"))) {
        refuse(exchange, Envelope::InvalidField, QStringLiteral("现场照片无效，请重新拍摄"));
        return std::nullopt;
    }
    if (kind == Kind::PhotoUpdate) {
        const auto customer
            = m_context.database.deliveredCustomer(accountId, fields.value("checkSum"));
        if (!customer) {
            refuse(exchange, Envelope::UnknownChecksum,
                QStringLiteral("客户信息已失效，请让客户重新扫码"));
            return std::nullopt;
        }
        // Name and number come from the database, so the verdict rule looks at the stored name.
        // cardPhotoCompared stays false, which puts X first in the verdict.
        return Subject { customer->name, customer->idNumber, customer->checksum };
    }
    if (!PersonName::isValid(fields.value("name"))) {
        refuse(exchange, Envelope::InvalidField, QStringLiteral("姓名不正确"));
        return std::nullopt;
    }
    if (!IdNumber::isValid(fields.value("id"))) {
        refuse(exchange, Envelope::InvalidField, QStringLiteral("身份证号码不正确"));
        return std::nullopt;
    }
    // An empty zp1 is the client's "no card photo" (its alternative capture sends one): only the
    // face is compared then.
    const bool cardPhotoCompared = kind == Kind::Card && !fields.bytes("zp1").isEmpty();
    if (cardPhotoCompared && !PhotoData::decodePicture(fields.bytes("zp1"))) {
        refuse(exchange, Envelope::InvalidField, QStringLiteral("证件照片无效，请重新读卡"));
        return std::nullopt;
    }
    // The name was checked as sent and is trimmed only here. The checksum is empty, as only a
    // photo update has one.
    return Subject { fields.value("name").trimmed(), fields.value("id"), QString(),
        cardPhotoCompared };
}

void VerificationEndpoints::verify(HttpExchange &exchange, Kind kind)
{
    const auto fields = exchange.fields(requiredFields(kind));
    if (!fields)
        return;
    const auto account = SessionCheck::account(m_context.database, exchange, *fields);
    if (!account)
        return;
    // A forced outcome belongs to the first verification that gets past the token check.
    const auto forced = m_context.forced.take();
    if (forced && forced->kind == ForcedOutcome::Outcome::Error) {
        // Returns before the charge, so a forced error takes no point here.
        refuse(exchange, forced->errCode, forced->message);
        return;
    }
    const auto person = subject(exchange, kind, account->id, *fields);
    if (!person)
        return;
    // A forced verdict overrules the name both ways: a forced pass lets a name with "不通过" through.
    const bool passed
        = forced ? forced->kind == ForcedOutcome::Outcome::Pass : !nameFailsVerdict(person->name);
    // The verdict is an argument of the charge, not a condition for it: a failed verification is
    // charged too.
    const auto charge = m_context.database.charge(
        account->id, person->personId, person->checksum, exchange.path(), passed);
    if (charge.result == DevDatabase::Charge::NoPoints) {
        refuse(exchange, Envelope::NoPoints, QStringLiteral("认证点数不足，请充值后再试"));
        return;
    }
    // The same answer as in subject(), for a checksum that was found there but not by the charge.
    if (charge.result == DevDatabase::Charge::UnknownChecksum) {
        refuse(exchange, Envelope::UnknownChecksum,
            QStringLiteral("客户信息已失效，请让客户重新扫码"));
        return;
    }
    ReplyObject reply
        = Envelope::success(exchange.path(), verdictData(person->cardPhotoCompared, passed));
    reply.insert("money", charge.balance);
    exchange.reply(reply);
}
