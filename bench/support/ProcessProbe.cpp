#include "bench/support/ProcessProbe.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <unistd.h>

namespace {

QByteArray readProcFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int entries(const QString &path)
{
    const QDir dir(path);
    return dir.exists() ? int(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size()) : -1;
}

} // namespace

qint64 ProcessProbe::cpuNanoseconds() const
{
    // utime and stime, fields 14 and 15 of stat, count the threads that have ended too; the
    // name in parentheses before them may hold blanks.
    const QByteArray stat = readProcFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const qint64 ticks = fields[11].toLongLong() + fields[12].toLongLong();
    return ticks * 1000000000 / sysconf(_SC_CLK_TCK);
}

qint64 ProcessProbe::residentKilobytes() const
{
    static const QRegularExpression line(QStringLiteral("VmRSS:\\s+(\\d+) kB"));
    const auto match
        = line.match(QString::fromLatin1(readProcFile(QStringLiteral("/proc/%1/status").arg(pid))));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

int ProcessProbe::openDescriptors() const
{
    return entries(QStringLiteral("/proc/%1/fd").arg(pid));
}

int ProcessProbe::threads() const
{
    return entries(QStringLiteral("/proc/%1/task").arg(pid));
}
