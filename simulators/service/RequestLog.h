#ifndef VESKAR_REQUESTLOG_H
#define VESKAR_REQUESTLOG_H

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QString>

#include <deque>
#include <mutex>

// The requests the client made (the admin surface's own are left out), newest last, for
// /dev/requests. Values of the secret fields (password, token, code) are masked, and bodies cut.
class RequestLog
{
public:
    static const int maxEntries = 1000;
    static const int maxBodyBytes = 2048;

    // `bodyStart` is at most maxBodyBytes of a body of `bodySize` bytes. Method and path are
    // kept as they arrived (UTF-8), decoded only when listed.
    void add(const QByteArray &method, const QByteArray &path, const QByteArray &query,
        const QByteArray &bodyStart, int bodySize, int status);
    QJsonArray entries() const;
    void clear();

    static QByteArray masked(const QByteArray &form);

private:
    struct Entry
    {
        QByteArray method;
        QByteArray path;
        QByteArray query;
        QByteArray body;
        int bodySize = 0;
        int status = 0;
        qint64 time = 0; // milliseconds since the epoch
    };

    mutable std::mutex m_mutex;
    std::deque<Entry> m_entries;
};

#endif // VESKAR_REQUESTLOG_H
