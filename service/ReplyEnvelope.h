#ifndef VESKAR_REPLYENVELOPE_H
#define VESKAR_REPLYENVELOPE_H

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <optional>

class QNetworkReply;

// The steps every reply slot shares: take the body, parse the JSON envelope, require "path"
// (and "flag" where a window needs it), writing the fixed diagnostic lines on the way. A window
// then only compares `path` and reads its own members.
class ReplyEnvelope
{
public:
    enum class Flag { NotRequired, Required };

    QJsonObject object; // the top-level object; empty unless the JSON parsed
    QString path; // "path" as text
    int flag = 0; // "flag" as int; 0 when not required, missing or not a number
    bool ok = false; // every required step passed; else the reply is to be ignored

    // Reads the whole body and schedules the reply for deletion; the HTTP status and network
    // error are not looked at (a failed transfer gives an empty body, and so does a body over
    // serviceRequest::maxReplyBytes).
    static QByteArray takeBody(QNetworkReply *reply);
    // The body as UTF-8 text; with a label, writes the label and the text as one line on
    // standard output.
    static QString decode(const QByteArray &body, const char *label = nullptr);
    // takeBody, then decode.
    static QString takeText(QNetworkReply *reply, const char *label = nullptr);

    // Parses a reply text: "json parse error" and the parser's text when it is not JSON,
    // "path is empty" when "path" is missing or null, with Flag::Required "flag is empty" when
    // "flag" is missing or null.
    static ReplyEnvelope parse(const QString &text, Flag flagRule);

    // Parses JSON text, also a JSON text carried inside a member; the error label ("json parse
    // error" unless a window names its own) and the parser's text when it is not JSON.
    static std::optional<QJsonDocument> parseDocument(
        const QString &text, const char *errorLabel = "json parse error");

    // takeText, then parse.
    static ReplyEnvelope take(QNetworkReply *reply, const char *label, Flag flagRule);

    // A member read as the windows read it: int (0 when missing or not a number) or text.
    int number(const char *key) const;
    QString string(const char *key) const;
};

#endif // VESKAR_REPLYENVELOPE_H
