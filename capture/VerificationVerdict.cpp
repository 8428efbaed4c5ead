/*
 * Turns the reply text into a verdict by checks in a fixed order: envelope, errCode, path, then
 * data. The first check that fails decides the outcome, so data counts only in a successful reply
 * on a known path.
 */
#include "capture/VerificationVerdict.h"

#include "service/Endpoints.h"
#include "service/ReplyEnvelope.h"

namespace {

bool isVerificationPath(const QString &path)
{
    for (const char *known :
        { endpoint::updateCurrentPhoto, endpoint::checkWithIdCard, endpoint::checkWithHandle }) {
        if (path == QLatin1String(known))
            return true;
    }
    return false;
}

} // namespace

VerificationVerdict VerificationVerdict::read(const QString &replyText)
{
    using Outcome = VerificationVerdict::Outcome;
    const ReplyEnvelope envelope = ReplyEnvelope::parse(replyText, ReplyEnvelope::Flag::Required);
    if (!envelope.ok)
        return { Outcome::Unusable, QString() };
    if (envelope.number("errCode") != endpoint::serviceSuccessCode)
        return { Outcome::Refused, envelope.string("message") };
    if (!isVerificationPath(envelope.path))
        return { Outcome::OtherPath, QString() };
    const QString data = envelope.string("data");
    // The comparison is exact and case-sensitive: "00XX" passes, while "00xx" or an empty text
    // gives NotPassed.
    const bool passed = data == QLatin1String("X0XX") || data == QLatin1String("00XX");
    return { passed ? Outcome::Passed : Outcome::NotPassed, QString() };
}
