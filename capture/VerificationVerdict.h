#ifndef VESKAR_VERIFICATIONVERDICT_H
#define VESKAR_VERIFICATIONVERDICT_H

#include <QString>

// What the verification flow makes of the upload's reply text.
struct VerificationVerdict
{
    enum class Outcome {
        Unusable, // not JSON, or "path" or "flag" missing (the reason was written on stdout)
        Refused, // errCode not 0: `message` is for the operator
        Passed, // "data" exactly "X0XX" or "00XX" on one of the three verification paths
        NotPassed, // any other "data" on one of them
        OtherPath, // a reply of none of the three paths: no verdict, yet handled as a pass
    };

    Outcome outcome = Outcome::Unusable;
    QString message;

    static VerificationVerdict read(const QString &replyText);
};

#endif // VESKAR_VERIFICATIONVERDICT_H
