/*
 * Turns a network reply into a checked JSON envelope in three steps: takeBody empties the reply,
 * decode makes text of it, and parse fills the members in order, setting ok last. A step that
 * fails returns early with ok still false. Nothing is thrown or reported beyond the console lines,
 * so callers must test ok first.
 */
#include "service/ReplyEnvelope.h"

#include "core/ConsoleLine.h"
#include "service/ServiceRequest.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QNetworkReply>

namespace {

bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

} // namespace

QByteArray ReplyEnvelope::takeBody(QNetworkReply *reply)
{
    // An aborted reply (too large, or timed out) is closed, and a body over the cap is no reply
    // of the service: either reads as empty, as does one whose abort is still on its way.
    using serviceRequest::ReplyEnd;
    const ReplyEnd end = serviceRequest::replyEnd(*reply);
    const bool cut
        = end == ReplyEnd::Deadline || end == ReplyEnd::TooLarge || end == ReplyEnd::HeaderTooLarge;
    // The size is tested before readAll, so a body over the cap is never copied.
    const bool usable
        = !cut && reply->isOpen() && reply->bytesAvailable() <= serviceRequest::maxReplyBytes;
    const QByteArray body = usable ? reply->readAll() : QByteArray();
    // The reply lives on until control is back in the event loop, so this may run in a slot of its
    // own signal.
    reply->deleteLater();
    return body;
}

QString ReplyEnvelope::decode(const QByteArray &body, const char *label)
{
    const QString text = QString::fromUtf8(body);
    if (label)
        consoleLine(label, text);
    return text;
}

QString ReplyEnvelope::takeText(QNetworkReply *reply, const char *label)
{
    return decode(takeBody(reply), label);
}

ReplyEnvelope ReplyEnvelope::parse(const QString &text, Flag flagRule)
{
    ReplyEnvelope envelope;
    const std::optional<QJsonDocument> document = parseDocument(text);
    if (!document)
        return envelope;
    // A top-level array parses too, but object() is then empty and the path counts as missing.
    envelope.object = document->object();
    const QJsonValue path = envelope.object.value(QLatin1String("path"));
    if (isAbsent(path)) {
        consoleLine("path is empty");
        return envelope;
    }
    envelope.path = path.toString();
    if (flagRule == Flag::Required) {
        const QJsonValue flag = envelope.object.value(QLatin1String("flag"));
        if (isAbsent(flag)) {
            // object and path stay filled in here; only ok tells that the envelope is incomplete.
            consoleLine("flag is empty");
            return envelope;
        }
        envelope.flag = flag.toInt();
    }
    envelope.ok = true;
    return envelope;
}

std::optional<QJsonDocument> ReplyEnvelope::parseDocument(
    const QString &text, const char *errorLabel)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Empty text is no JSON either, so a reply that takeBody gave up on ends here.
    if (error.error != QJsonParseError::NoError) {
        consoleLine(errorLabel);
        consoleLine("", error.errorString());
        return std::nullopt;
    }
    return document;
}

ReplyEnvelope ReplyEnvelope::take(QNetworkReply *reply, const char *label, Flag flagRule)
{
    return parse(takeText(reply, label), flagRule);
}

int ReplyEnvelope::number(const char *key) const
{
    // A number with a fraction, such as 1.5, also gives 0.
    return object.value(QLatin1String(key)).toInt();
}

QString ReplyEnvelope::string(const char *key) const
{
    return object.value(QLatin1String(key)).toString();
}
