/*
 * Takes one snapshot of a process from the text files under /proc; callers subtract two snapshots
 * to get a rate.
 */
#include "tests/devservice/bench/ProcessCounters.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 field(const QByteArray &status, const char *name)
{
    // Anchored to the line's start, so "voluntary_ctxt_switches" does not match inside
    // "nonvoluntary_ctxt_switches". A missing line or empty text gives 0.
    const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+)").arg(QLatin1String(name)),
        QRegularExpression::MultilineOption);
    return line.match(QString::fromLatin1(status)).captured(1).toLongLong();
}

} // namespace

ProcessCounters ProcessCounters::of(qint64 pid)
{
    ProcessCounters counters;
    const QString base = QStringLiteral("/proc/%1").arg(pid);
    const QByteArray status = contents(base + "/status");
    counters.residentKilobytes = field(status, "VmRSS");
    counters.threads = int(field(status, "Threads"));
    // Field 10 of stat, after the command in parentheses: minor faults of the whole process.
    const QByteArray stat = contents(base + "/stat");
    // The command may itself hold spaces and parentheses, so splitting starts after the last ')'.
    // Index 0 is then field 3, and field 10 is index 7.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    counters.minorFaults = fields.value(7).toLongLong();
    // The status file counts switches per thread, so they are summed over the tasks alive now.
    for (const QString &task : QDir(base + "/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray taskStatus = contents(base + "/task/" + task + "/status");
        counters.wakeups += field(taskStatus, "voluntary_ctxt_switches")
            + field(taskStatus, "nonvoluntary_ctxt_switches");
    }
    return counters;
}
