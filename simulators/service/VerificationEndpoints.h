#ifndef VESKAR_VERIFICATIONENDPOINTS_H
#define VESKAR_VERIFICATIONENDPOINTS_H

#include <QString>

#include <optional>

class FormFields;
class HttpExchange;
struct ServiceContext;

namespace httplib {
class Server;
}

// The three verification requests. Each valid one costs the account one point and leaves a
// record, whatever the verdict. Verdict rule: pass, unless the name contains "不通过" or the
// admin surface forced the verdict of this request.
class VerificationEndpoints
{
public:
    enum class Kind { Card, Manual, PhotoUpdate };

    explicit VerificationEndpoints(ServiceContext &context);
    void install(httplib::Server &server);

    static bool nameFailsVerdict(const QString &name);
    // "data" of a verdict: the first character judges the card photo (X: none was compared),
    // the second the face comparison; the client takes "00XX" and "X0XX" as a pass.
    static QString verdictData(bool cardPhotoCompared, bool passed);

private:
    struct Subject
    {
        QString name;
        QString personId;
        QString checksum;
        bool cardPhotoCompared = false;
    };

    void verify(HttpExchange &exchange, Kind kind);
    // The person the request is about, or nothing when a field is invalid (then answered).
    std::optional<Subject> subject(
        HttpExchange &exchange, Kind kind, int accountId, const FormFields &fields);

    ServiceContext &m_context;
};

#endif // VESKAR_VERIFICATIONENDPOINTS_H
