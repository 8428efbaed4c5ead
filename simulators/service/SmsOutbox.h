#ifndef VESKAR_SMSOUTBOX_H
#define VESKAR_SMSOUTBOX_H

#include <QByteArray>
#include <QHash>
#include <QString>

#include <mutex>
#include <optional>

// Stands in for the SMS gateway: a "sent" code is printed on standard output and kept in memory
// as the operator's phone would show it, with the pending token it belongs to, for /dev/smscode.
// The database keeps only digests of both.
class SmsOutbox
{
public:
    struct Message
    {
        QString code;
        QByteArray token;
    };

    void send(
        const QString &account, const QString &code, const QByteArray &token, int validMinutes);
    std::optional<Message> last(const QString &account) const;

private:
    mutable std::mutex m_mutex;
    QHash<QString, Message> m_last;
};

#endif // VESKAR_SMSOUTBOX_H
