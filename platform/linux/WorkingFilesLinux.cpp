/*
 * Opens a file for appending while refusing a symbolic link in its place, and moves one file over
 * another, both through POSIX calls.
 */
#include "platform/WorkingFiles.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace workingFiles {

Opened openForAppendNoLink(QFile &file)
{
    const QByteArray path = QFile::encodeName(file.fileName());
    const int descriptor
        = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    // With O_NOFOLLOW, a link as the last path component fails with ELOOP; links among the
    // directories before it are still followed.
    if (descriptor < 0)
        return errno == ELOOP ? Opened::RefusedLink : Opened::Failed;
    if (!file.open(
            descriptor, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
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
