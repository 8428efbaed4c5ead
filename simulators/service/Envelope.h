#ifndef VESKAR_ENVELOPE_H
#define VESKAR_ENVELOPE_H

#include "simulators/service/ReplyObject.h"

#include <QString>

// The reply object every endpoint answers with. Login endpoints ("/auth/...") echo their path
// without "/auth", report success as 200 and explain a refusal in "msg"; all others echo the
// whole path, report success as 0 and explain a refusal in "message". Every reply has "flag".
class Envelope
{
public:
    // errCode values of the endpoints outside "/auth".
    enum Code {
        Ok = 0,
        BadRequest = 1,
        NotLoggedIn = 2,
        WrongMachine = 3,
        NoPoints = 4,
        InvalidField = 5,
        UnknownChecksum = 6,
        UnknownPath = 7,
        TooLarge = 8,
        Internal = 9,
    };
    // errCode values of the login endpoints.
    enum LoginCode {
        LoginOk = 200,
        LoginBadRequest = 400,
        LoginWrongPassword = 401,
        LoginWrongCaptcha = 402,
        LoginWrongCode = 403,
        LoginUnknownToken = 404,
        LoginCodeExpired = 410,
        LoginTooLarge = 413,
        LoginUnknownPath = 444,
        LoginInternal = 500,
    };

    static bool isLoginPath(const QString &requestPath);
    // The errCode of one outcome in the family of this path.
    static int code(const QString &requestPath, LoginCode login, Code other);
    // The "path" a reply to this request carries.
    static QString replyPath(const QString &requestPath);

    static ReplyObject success(const QString &requestPath, const QString &data = {}, int flag = 0);
    // The same with the data given as a JSON string, quoted and escaped (ReplyObject).
    static ReplyObject successWithDataString(const QString &requestPath, QByteArray dataString);
    // A refusal; `code` is read as a LoginCode for login paths and as a Code otherwise.
    static ReplyObject refusal(const QString &requestPath, int code, const QString &text);
    // The refusal for a malformed request, in the right family for the path.
    static ReplyObject badRequest(const QString &requestPath, const QString &text);
};

#endif // VESKAR_ENVELOPE_H
