#ifndef VESKAR_SINGLEINSTANCEGUARD_H
#define VESKAR_SINGLEINSTANCEGUARD_H

#include <QLockFile>
#include <QSharedMemory>
#include <QString>

// Keeps a second copy of the client from running: a 1-byte shared memory segment under `key`.
// A segment outlives a crashed copy on this platform, so a lock file in the temporary folder
// ("<key>.lock", naming the holder's process) tells a live copy from a stale segment. Usable
// before the application object exists; destroy it last, which frees the segment and the lock.
class SingleInstanceGuard
{
public:
    explicit SingleInstanceGuard(const QString &key);

    SingleInstanceGuard(const SingleInstanceGuard &) = delete;
    SingleInstanceGuard &operator=(const SingleInstanceGuard &) = delete;

    // True when another copy holds the guard. Otherwise this copy takes it (a segment that
    // cannot be created leaves the program unguarded) and the answer is false.
    bool anotherCopyRuns();

private:
    // Destroyed in reverse: the segment goes before the lock, so whoever takes the lock next
    // does not find it.
    QLockFile m_lock;
    QSharedMemory m_memory;
};

#endif // VESKAR_SINGLEINSTANCEGUARD_H
