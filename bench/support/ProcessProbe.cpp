/*
 * Takes a snapshot of a process on each call by reading its /proc entries afresh, apart from total
 * processor time, which comes from the process's CPU clock. Nothing is cached between calls, so
 * use over a period is the difference of two readings. The per-thread figures are joined from
 * three files of each task directory, and a thread may end between these reads.
 */
#include "bench/support/ProcessProbe.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <ctime>

namespace {

QByteArray readProcFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entries(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
}

// The number after `label` in a status file; -1 when it is missing.
qint64 statusValue(const QByteArray &status, const char *label)
{
    // The label is not anchored to a line start, so "voluntary_ctxt_switches" also fits inside the
    // nonvoluntary line; the kernel writes the voluntary one first, and the first match wins.
    const QRegularExpression line(QStringLiteral("%1:\\s+(\\d+)").arg(QLatin1String(label)));
    const auto match = line.match(QString::fromLatin1(status));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

} // namespace

qint64 ProcessProbe::cpuNanoseconds() const
{
    // The process's CPU-time clock sums every thread's scheduler time, also of those that have
    // ended; /proc's utime and stime only count whole clock ticks.
    clockid_t clock;
    timespec used {};
    if (clock_getcpuclockid(pid_t(pid), &clock) != 0 || clock_gettime(clock, &used) != 0)
        return -1;
    return qint64(used.tv_sec) * 1000000000 + used.tv_nsec;
}

QMap<qint64, ProcessProbe::ThreadUse> ProcessProbe::threads() const
{
    QMap<qint64, ThreadUse> use;
    const QString tasks = QStringLiteral("/proc/%1/task/").arg(pid);
    for (const QString &tid : entries(tasks)) {
        const QString task = tasks + tid;
        const QByteArray status = readProcFile(task + QStringLiteral("/status"));
        if (status.isEmpty())
            continue; // ended meanwhile
        ThreadUse thread;
        thread.name = QString::fromUtf8(readProcFile(task + QStringLiteral("/comm")).trimmed());
        // The first field is the time run, in nanoseconds; an unreadable file gives 0 here, not
        // -1.
        thread.cpuNanoseconds
            = readProcFile(task + QStringLiteral("/schedstat")).split(' ').value(0).toLongLong();
        thread.wakeups = statusValue(status, "voluntary_ctxt_switches");
        use.insert(tid.toLongLong(), thread);
    }
    return use;
}

qint64 ProcessProbe::residentKilobytes() const
{
    return statusValue(readProcFile(QStringLiteral("/proc/%1/status").arg(pid)), "VmRSS");
}

int ProcessProbe::openDescriptors() const
{
    const QString path = QStringLiteral("/proc/%1/fd").arg(pid);
    // A missing directory also lists as empty, so its existence tells -1 from 0.
    return QDir(path).exists() ? int(entries(path).size()) : -1;
}

int ProcessProbe::threadCount() const
{
    const QString path = QStringLiteral("/proc/%1/task").arg(pid);
    return QDir(path).exists() ? int(entries(path).size()) : -1;
}
