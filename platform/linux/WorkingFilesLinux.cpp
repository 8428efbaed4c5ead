#include "platform/WorkingFiles.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace workingFiles {

Opened openForAppendNoLink(QFile &file)
{
    const QByteArray path = QFile::encodeName(file.fileName());
    const int descriptor
        = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return errno == ELOOP ? Opened::RefusedLink : Opened::Failed;
    if (!file.open(
            descriptor, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return Opened::Failed;
    }
    return Opened::Yes;
}

Opened openForRewriteNoLink(QFile &file)
{
    const QByteArray path = QFile::encodeName(file.fileName());
    // Not emptied at opening: only once it is known to be a plain file of one name. Opening
    // does not wait for a reader when a pipe was planted.
    const int descriptor
        = ::open(path.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return errno == ELOOP ? Opened::RefusedLink : Opened::Failed;
    struct stat status
    {
    };
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1) {
        ::close(descriptor);
        return Opened::RefusedLink;
    }
    if (::fcntl(descriptor, F_SETFL, 0) != 0 || ::ftruncate(descriptor, 0) != 0
        || !file.open(descriptor, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return Opened::Failed;
    }
    return Opened::Yes;
}

bool replace(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace workingFiles
