#ifndef VESKAR_SESSIONCACHE_H
#define VESKAR_SESSIONCACHE_H

#include "simulators/service/DevDatabase.h"

#include <QByteArray>
#include <QHash>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>

// Sessions as they were last read, for the client check that every desk sends every two
// seconds: each read of the file is a read transaction, and those queue across threads on
// SQLite's lock of the write-ahead log's index. A copy holds while this service has written
// nothing since it was read, and for a second at the most, for a change that another program
// makes to the file.
class SessionCache
{
public:
    static constexpr std::chrono::milliseconds lifetime { 1000 };
    // Past this many tokens the copies are dropped and kept anew.
    static constexpr int maxSessions = 1000;

    // Taken before a read of the file: the copy made from that read carries it.
    quint64 generation() const { return m_generation; }
    // After every write: the copies kept so far may be out of date.
    void invalidate() { ++m_generation; }
    // After a write that changed, of what a copy holds, only the points of these accounts (a
    // charge): their copies take the new points, and every copy stays.
    void setPoints(const QHash<int, int> &pointsOfAccount);

    std::optional<DevDatabase::Session> find(const QByteArray &tokenDigest) const;
    // Kept unless a write came between the read and now.
    void keep(
        const QByteArray &tokenDigest, const DevDatabase::Session &session, quint64 readGeneration);

private:
    using Clock = std::chrono::steady_clock;
    struct Copy
    {
        DevDatabase::Session session;
        quint64 generation = 0;
        Clock::time_point read;
    };

    std::atomic<quint64> m_generation { 0 };
    mutable std::mutex m_mutex;
    QHash<QByteArray, Copy> m_copies;
};

#endif // VESKAR_SESSIONCACHE_H
