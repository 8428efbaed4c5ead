/*
 * Mounts a 256 KiB tmpfs on a folder, fills it with one hidden file and frees it by deleting that
 * file. The exit code of mount decides whether the destructor unmounts; fill() itself does not
 * look at it, so check mounted() first.
 */
#include "tests/support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

constexpr int blockSize = 4096;

} // namespace

SmallDisk::SmallDisk(const QString &path)
    : path(path)
{
    QDir().mkpath(path);
    isMounted = QProcess::execute(QStringLiteral("mount"),
                    { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                        QStringLiteral("size=256k,mode=0700"), QStringLiteral("veskar-small-disk"),
                        path })
        == 0;
}

SmallDisk::~SmallDisk()
{
    // Detached even while the test's working directory still lies inside.
    if (isMounted)
        QProcess::execute(QStringLiteral("umount"), { QStringLiteral("-l"), path });
}

bool SmallDisk::fill()
{
    QFile filler(fillerPath());
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const QByteArray block(blockSize, 'x');
    // Unbuffered writes report a lack of space at once; at most 64 blocks of 4096 bytes fit.
    while (filler.write(block) == block.size()) { }
    filler.close();
    QFile probe(QDir(path).filePath(QStringLiteral(".full-probe")));
    // Opening must work and writing must fail, so a failed open does not count as full.
    const bool full
        = probe.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && probe.write("x") < 0;
    probe.remove();
    return full;
}

void SmallDisk::makeRoom()
{
    QFile::remove(fillerPath());
}

QString SmallDisk::fillerPath() const
{
    return QDir(path).filePath(QStringLiteral(".filler"));
}
