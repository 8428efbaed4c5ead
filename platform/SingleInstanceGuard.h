#ifndef VESKAR_SINGLEINSTANCEGUARD_H
#define VESKAR_SINGLEINSTANCEGUARD_H

#include <QString>

// Keeps a second copy of the client from running for the same user; the system frees the guard
// when its holder ends in any way, a crash included, so a crashed copy never blocks the next
// start. Usable before the application object exists.
//
// Linux: a lock on a file in a folder only this user can write ($XDG_RUNTIME_DIR, else a private
// folder under the user's cache), so another user can neither take it first nor remove it. The
// file's name holds `key` and the temporary folder (so copies with a private TMPDIR, as in tests,
// do not see each other).
// Windows: a named shared memory section `key` in the session's namespace.
class SingleInstanceGuard
{
public:
    explicit SingleInstanceGuard(const QString &key);
    ~SingleInstanceGuard();

    SingleInstanceGuard(const SingleInstanceGuard &) = delete;
    SingleInstanceGuard &operator=(const SingleInstanceGuard &) = delete;

    // True when another copy holds the guard. Otherwise this copy takes it (when no private
    // folder or lock file can be had the program runs unguarded) and the answer is false.
    bool anotherCopyRuns();
    // The lock file, once anotherCopyRuns() looked for it; empty when there is none.
    QString lockFile() const { return m_lockFile; }

private:
    QString m_key;
    QString m_lockFile; // Linux only
    qintptr m_handle = -1; // the lock file's descriptor on Linux, the section on Windows
};

#endif // VESKAR_SINGLEINSTANCEGUARD_H
