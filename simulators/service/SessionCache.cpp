/*
 * Holds copies of sessions by token digest, each good for a limited time and for one generation of
 * the data. setPoints() starts a new generation and carries the current copies into it with their
 * new points. keep() refuses a session read under an earlier generation, so a slow read cannot
 * bring old points back.
 */
#include "simulators/service/SessionCache.h"

std::optional<DevDatabase::Session> SessionCache::find(const QByteArray &tokenDigest) const
{
    const quint64 current = m_generation;
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto copy = m_copies.constFind(tokenDigest);
    if (copy == m_copies.cend() || copy->generation != current
        || Clock::now() - copy->read >= lifetime)
        return std::nullopt;
    return copy->session;
}

void SessionCache::keep(
    const QByteArray &tokenDigest, const DevDatabase::Session &session, quint64 readGeneration)
{
    const Clock::time_point read = Clock::now();
    std::lock_guard<std::mutex> lock(m_mutex);
    // A read begun at generation 7 is dropped here if setPoints() has since made it 8.
    if (readGeneration != m_generation)
        return;
    // A full cache is emptied whole, unless the insert merely replaces this token's copy.
    if (m_copies.size() >= maxSessions && !m_copies.contains(tokenDigest))
        m_copies.clear();
    m_copies.insert(tokenDigest, Copy { session, readGeneration, read });
}

void SessionCache::setPoints(const QHash<int, int> &pointsOfAccount)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A read that began before the write keeps nothing of what it read.
    const quint64 before = m_generation++;
    for (Copy &copy : m_copies) {
        // A copy already out of date stays so; stamping it with the new generation would revive
        // it.
        if (copy.generation != before)
            continue;
        copy.generation = before + 1;
        if (copy.session.account) {
            const auto points = pointsOfAccount.constFind(copy.session.account->id);
            if (points != pointsOfAccount.cend())
                copy.session.account->points = *points;
        }
    }
}
