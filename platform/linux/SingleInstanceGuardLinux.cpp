#include "platform/SingleInstanceGuard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A real folder (not a link) of this user that nobody else may write to.
bool isPrivateFolder(const QByteArray &path)
{
    struct stat status
    {
    };
    return ::lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode)
        && status.st_uid == ::geteuid() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// $XDG_RUNTIME_DIR when it is private, else <cache>/veskar, made private; empty when neither.
QString privateFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime))
        return QFile::decodeName(runtime);
    const QString cache
        = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/veskar";
    const QByteArray path = QFile::encodeName(cache);
    QDir().mkpath(QFileInfo(cache).path());
    ::mkdir(path.constData(), 0700);
    return isPrivateFolder(path) ? cache : QString();
}

// "veskar-<key>-<hash of the temporary folder>.lock", bounded whatever the folder's length.
QString lockName(const QString &key)
{
    const QByteArray folder = QDir::tempPath().toUtf8();
    return QStringLiteral("veskar-%1-%2.lock")
        .arg(key.left(48),
            QString::fromLatin1(
                QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(16)));
}

} // namespace

SingleInstanceGuard::SingleInstanceGuard(const QString &key)
    : m_key(key)
{
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    if (m_handle >= 0)
        ::close(m_handle); // the lock goes with it
}

bool SingleInstanceGuard::anotherCopyRuns()
{
    const QString folder = privateFolder();
    if (folder.isEmpty())
        return false;
    m_lockFile = folder + '/' + lockName(m_key);
    // Not inherited by the helpers the client starts, which would otherwise hold the guard on.
    m_handle = ::open(
        QFile::encodeName(m_lockFile).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_handle < 0)
        return false;
    if (::flock(m_handle, LOCK_EX | LOCK_NB) == 0)
        return false;
    const bool taken = errno == EWOULDBLOCK;
    ::close(m_handle);
    m_handle = -1;
    return taken;
}
