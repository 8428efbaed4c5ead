#include "simulators/service/Envelope.h"

#include <QJsonDocument>

namespace {

const QString loginPrefix = QStringLiteral("/auth/");

QJsonObject envelope(const QString &requestPath, int code, const QString &text, int flag)
{
    QJsonObject reply;
    reply["path"] = Envelope::replyPath(requestPath);
    reply["flag"] = flag;
    reply["errCode"] = code;
    reply[Envelope::isLoginPath(requestPath) ? "msg" : "message"] = text;
    return reply;
}

} // namespace

bool Envelope::isLoginPath(const QString &requestPath)
{
    return requestPath.startsWith(loginPrefix);
}

int Envelope::code(const QString &requestPath, LoginCode login, Code other)
{
    return isLoginPath(requestPath) ? int(login) : int(other);
}

QString Envelope::replyPath(const QString &requestPath)
{
    return isLoginPath(requestPath) ? requestPath.mid(loginPrefix.size() - 1) : requestPath;
}

QJsonObject Envelope::success(const QString &requestPath, const QString &data, int flag)
{
    QJsonObject reply
        = envelope(requestPath, code(requestPath, LoginOk, Ok), QStringLiteral("成功"), flag);
    reply["data"] = data;
    return reply;
}

QByteArray Envelope::successBytes(const QString &requestPath, const QByteArray &escapedData)
{
    // Written with an empty data, then the text put in its place. Every quote inside a string
    // of the compact text is escaped, so the first "data":"" is the member.
    static const QByteArray emptyData = QByteArrayLiteral("\"data\":\"\"");
    QByteArray json = QJsonDocument(success(requestPath)).toJson(QJsonDocument::Compact);
    json.insert(json.indexOf(emptyData) + emptyData.size() - 1, escapedData);
    return json;
}

QJsonObject Envelope::refusal(const QString &requestPath, int code, const QString &text)
{
    QJsonObject reply = envelope(requestPath, code, text, 0);
    reply["data"] = QString();
    return reply;
}

QJsonObject Envelope::badRequest(const QString &requestPath, const QString &text)
{
    return refusal(requestPath, code(requestPath, LoginBadRequest, BadRequest),
        QStringLiteral("请求格式错误：") + text);
}
