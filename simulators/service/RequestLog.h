#ifndef VESKAR_REQUESTLOG_H
#define VESKAR_REQUESTLOG_H

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QString>

#include <mutex>
#include <vector>

// The requests the client made (the admin surface's own are left out), newest last, for
// /dev/requests. Values of the secret fields (password, token, code) are masked, and bodies cut.
class RequestLog
{
public:
    static constexpr int maxEntries = 1000;
    static constexpr int maxBodyBytes = 2048;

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

    // A ring of maxEntries: the oldest entry is taken out under the lock and let go after it.
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    std::size_t m_oldest = 0;
};

#endif // VESKAR_REQUESTLOG_H
