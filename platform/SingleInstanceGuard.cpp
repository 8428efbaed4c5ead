#include "platform/SingleInstanceGuard.h"

#include <QDir>

SingleInstanceGuard::SingleInstanceGuard(const QString &key)
    : m_lock(QDir::tempPath() + QLatin1Char('/') + key + QStringLiteral(".lock"))
    , m_memory(key)
{
    // Only a holder that no longer runs makes the lock stale, never its age.
    m_lock.setStaleLockTime(0);
}

bool SingleInstanceGuard::anotherCopyRuns()
{
    const bool locked = m_lock.tryLock(0);
    if (!locked && m_lock.error() == QLockFile::LockFailedError)
        return true;
    if (m_memory.attach(QSharedMemory::ReadWrite)) {
        // Without the lock (temporary folder not writable) the segment is all there is to go by.
        if (!locked)
            return true;
        // Left by a copy that ended without freeing it; the last detach removes it.
        m_memory.detach();
    }
    m_memory.create(1, QSharedMemory::ReadWrite);
    return false;
}
