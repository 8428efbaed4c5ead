/*
 * Answers the client's GET requests for account info, the QR text and the periodic check, and its
 * PUT for the record list. Each handler takes the same path: required fields, then the session's
 * account, then its own checks, then the database and one reply in an envelope. When the fields or
 * the account come back empty, the handler returns without a reply of its own. The handlers keep
 * no state here; what lasts between requests is in the context's database.
 */
#include "simulators/service/ClientEndpoints.h"

#include "simulators/service/DevDatabase.h"
#include "simulators/service/Envelope.h"
#include "simulators/service/HttpExchange.h"
#include "simulators/service/PhotoData.h"
#include "simulators/service/RecordListText.h"
#include "simulators/service/Secrets.h"
#include "simulators/service/ServiceContext.h"
#include "simulators/service/SessionCheck.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <httplib.h>

namespace {

// Its length, 19, is what isRecordTime() compares with; the date and time parts are parsed with
// their own formats.
const QString recordTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// The reply's flag on "/checkclientqrcode".
enum CheckFlag { PointsFlag = 1, CustomerFlag = 2 };

// The result is put into the envelope as text, not as a nested object.
QString jsonText(const QJsonDocument &document)
{
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

// A record time as the service keeps it, checked without a look at the time zone.
bool isRecordTime(const QString &text)
{
    // The length is tested first, so that index 10 exists. The fixed width matters because the
    // database compares these times as text: "2024-5-1 9:00:00" would sort wrongly and is refused.
    return text.size() == recordTimeFormat.size() && text[10] == ' '
        && QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")).isValid()
        && QTime::fromString(text.mid(11), QStringLiteral("hh:mm:ss")).isValid();
}

} // namespace

ClientEndpoints::ClientEndpoints(ServiceContext &context)
    : m_context(context)
{
}

// The handlers capture this object, so it must outlive the server's use of them.
void ClientEndpoints::install(httplib::Server &server)
{
    server.Get(
        "/getclientinfo", HttpExchange::handler([this](HttpExchange &e) { getClientInfo(e); }));
    server.Get(
        "/getclientqrcode", HttpExchange::handler([this](HttpExchange &e) { getClientQrCode(e); }));
    server.Get("/checkclientqrcode",
        HttpExchange::handler([this](HttpExchange &e) { checkClientQrCode(e); }));
    server.Put(
        "/clientrecord", HttpExchange::bodyHandler([this](HttpExchange &e) { clientRecord(e); }));
}

QString ClientEndpoints::newQrText(const QString &account)
{
    // The three values go in with one arg() call, so a "%1" inside an account name is not taken
    // for a place to fill.
    return QStringLiteral("VSK%1,%2-%3").arg(Secrets::newCode(12), account, Secrets::newCode(8));
}

void ClientEndpoints::getClientInfo(HttpExchange &exchange)
{
    const auto fields = exchange.fields({ "token", "machine", "hash" });
    if (!fields)
        return;
    const auto account = SessionCheck::account(m_context.database, exchange, *fields);
    if (!account)
        return;
    static const QRegularExpression md5Hex("^[0-9A-Fa-f]{32}$");
    // Only the form of the hash is tested; its value does not affect the reply.
    if (!md5Hex.match(fields->value("hash")).hasMatch()) {
        exchange.reply(Envelope::badRequest(exchange.path(), QStringLiteral("hash 不是 MD5")), 400);
        return;
    }
    const QJsonObject info { { "accountinfo",
        QJsonObject {
            { "placeName", account->placeName }, { "curVersion", account->curVersion } } } };
    exchange.reply(Envelope::success(exchange.path(), jsonText(QJsonDocument(info))));
}

void ClientEndpoints::getClientQrCode(HttpExchange &exchange)
{
    const auto fields = exchange.fields({ "token", "typ", "machine" });
    if (!fields)
        return;
    const auto account = SessionCheck::account(m_context.database, exchange, *fields);
    if (!account)
        return;
    const QString typ = fields->value("typ");
    if (typ != "1" && typ != "2") {
        exchange.reply(
            Envelope::badRequest(exchange.path(), QStringLiteral("typ 应为 1 或 2")), 400);
        return;
    }
    // typ 1: the code shown at start, kept until the operator asks for a new one (typ 2).
    QString text = typ == "1" ? m_context.database.qrText(account->id) : QString();
    // Reached with an empty text in two cases: typ 2, which skips the lookup, and typ 1 for an
    // account with no stored code. Both store the new text, so a later typ 1 request gets the same
    // one.
    if (text.isEmpty()) {
        text = newQrText(account->name);
        m_context.database.setQrText(account->id, text);
    }
    exchange.reply(Envelope::success(exchange.path(), text));
}

void ClientEndpoints::checkClientQrCode(HttpExchange &exchange)
{
    const auto fields = exchange.fields({ "token", "machine" });
    if (!fields)
        return;
    // Set by the session check. It may come from a cached session, so it is only a hint:
    // takeCustomer() looks again under the write lock and returns nothing if another check was
    // quicker. The reply then carries the points flag.
    bool customerWaiting = false;
    const auto account
        = SessionCheck::account(m_context.database, exchange, *fields, &customerWaiting);
    if (!account)
        return;
    // Nearly every check finds nobody waiting: that answer takes no write lock.
    const auto customer
        = customerWaiting ? m_context.database.takeCustomer(account->id) : std::nullopt;
    ReplyObject reply
        = Envelope::success(exchange.path(), {}, customer ? CustomerFlag : PointsFlag);
    // Sent with either flag, with the points as the session lookup found them.
    reply.insert("money", account->points);
    if (customer) {
        reply.insert("idcard", customer->idNumber);
        reply.insert("name", customer->name);
        reply.insert("photo", QString::fromLatin1(PhotoData::wrappedBase64(customer->photo)));
        reply.insert("checksum", customer->checksum);
    }
    exchange.reply(reply);
}

void ClientEndpoints::clientRecord(HttpExchange &exchange)
{
    const auto fields = exchange.fields({ "token", "start", "end", "machine" });
    if (!fields)
        return;
    const auto account = SessionCheck::account(m_context.database, exchange, *fields);
    if (!account)
        return;
    const QString start = fields->value("start");
    const QString end = fields->value("end");
    if (!isRecordTime(start) || !isRecordTime(end)) {
        exchange.reply(
            Envelope::badRequest(exchange.path(), QStringLiteral("时间应为 yyyy-MM-dd hh:mm:ss")),
            400);
        return;
    }
    // Rows are added while the database read is still running, so no list of records is built in
    // between. Both ends count, and a start after the end gives an empty list.
    RecordListText list;
    m_context.database.forEachRecord(
        account->id, start, end, [&list](const DevDatabase::ListedRecord &record) {
            list.add(record.actualCost, record.balance, record.created, record.personId);
        });
    exchange.reply(Envelope::successWithDataString(exchange.path(), list.take()));
}
