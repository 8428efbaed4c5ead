/*
 * Builds replies whose shape depends on the request path alone. Success and refusal both start
 * from envelope() and then add "data"; badRequest() goes through refusal() with the code of the
 * path's family.
 */
#include "simulators/service/Envelope.h"

namespace {

const QString loginPrefix = QStringLiteral("/auth/");

ReplyObject envelope(const QString &requestPath, int code, const QString &text, int flag)
{
    ReplyObject reply;
    reply.insert("path", Envelope::replyPath(requestPath));
    reply.insert("flag", flag);
    reply.insert("errCode", code);
    reply.insert(Envelope::isLoginPath(requestPath) ? "msg" : "message", text);
    return reply;
}

} // namespace

bool Envelope::isLoginPath(const QString &requestPath)
{
    // Case-sensitive, and the closing slash counts: "/auth" alone is no login path.
    return requestPath.startsWith(loginPrefix);
}

int Envelope::code(const QString &requestPath, LoginCode login, Code other)
{
    // For LoginTooLarge and TooLarge, "/auth/x" gives 413 and "/x" gives 8.
    return isLoginPath(requestPath) ? int(login) : int(other);
}

QString Envelope::replyPath(const QString &requestPath)
{
    // Cuts one character less than the prefix, so its last slash stays: "/auth/login" loses 5
    // characters and becomes "/login".
    return isLoginPath(requestPath) ? requestPath.mid(loginPrefix.size() - 1) : requestPath;
}

ReplyObject Envelope::success(const QString &requestPath, const QString &data, int flag)
{
    ReplyObject reply
        = envelope(requestPath, code(requestPath, LoginOk, Ok), QStringLiteral("成功"), flag);
    reply.insert("data", data);
    return reply;
}

ReplyObject Envelope::successWithDataString(const QString &requestPath, QByteArray dataString)
{
    ReplyObject reply = success(requestPath);
    reply.insertString("data", std::move(dataString));
    return reply;
}

ReplyObject Envelope::refusal(const QString &requestPath, int code, const QString &text)
{
    ReplyObject reply = envelope(requestPath, code, text, 0);
    // Refusals carry "data" too, as an empty string.
    reply.insert("data", QString());
    return reply;
}

ReplyObject Envelope::badRequest(const QString &requestPath, const QString &text)
{
    return refusal(requestPath, code(requestPath, LoginBadRequest, BadRequest),
        QStringLiteral("请求格式错误：") + text);
}
