/*
 * Takes away write permission, then tries to create a file to see whether that was enough; only if
 * it was not is the immutable attribute set. A second attempt decides what frozen() reports.
 */
#include "tests/support/FrozenFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

bool chattr(const QString &flag, const QString &path)
{
    return QProcess::execute(QStringLiteral("chattr"), { flag, path }) == 0;
}

} // namespace

FrozenFolder::FrozenFolder(const QString &path)
    : path(path)
{
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
    if (canCreateFiles(path))
        immutable = chattr(QStringLiteral("+i"), path);
    isFrozen = !canCreateFiles(path);
}

FrozenFolder::~FrozenFolder()
{
    thaw();
}

void FrozenFolder::thaw()
{
    // The attribute goes first, since an immutable folder refuses a change of permissions, even
    // from root.
    if (immutable)
        chattr(QStringLiteral("-i"), path);
    immutable = false;
    isFrozen = false;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool FrozenFolder::canCreateFiles(const QString &path)
{
    QFile probe(QDir(path).filePath(QStringLiteral(".frozen-probe")));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.remove();
    return true;
}
