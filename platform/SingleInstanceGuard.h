#ifndef VESKAR_SINGLEINSTANCEGUARD_H
#define VESKAR_SINGLEINSTANCEGUARD_H

#include <QString>

// Keeps a second copy of the client from running. The system frees the guard when its holder
// ends in any way, a crash included, so a crashed copy never blocks the next start. Usable
// before the application object exists.
//
// Linux: a socket bound to a name in the abstract namespace, made of `key` and the temporary
// folder (so copies with a private TMPDIR, as in tests, do not see each other, as with Qt's
// shared memory keys). No file stands for it, so a temp cleaner cannot take it away.
// Windows: a named shared memory section `key` in the session's namespace.
class SingleInstanceGuard
{
public:
    explicit SingleInstanceGuard(const QString &key);
    ~SingleInstanceGuard();

    SingleInstanceGuard(const SingleInstanceGuard &) = delete;
    SingleInstanceGuard &operator=(const SingleInstanceGuard &) = delete;

    // True when another copy holds the guard. Otherwise this copy takes it (a socket that
    // cannot be made leaves the program unguarded) and the answer is false.
    bool anotherCopyRuns();

private:
    QString m_key;
    qintptr m_handle = -1; // the socket on Linux, the section on Windows
};

#endif // VESKAR_SINGLEINSTANCEGUARD_H
