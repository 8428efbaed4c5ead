#ifndef VESKAR_BENCH_PROCESSPROBE_H
#define VESKAR_BENCH_PROCESSPROBE_H

#include <QMap>
#include <QString>
#include <QtGlobal>

// Reads what Linux reports of one running process under /proc; -1 for what cannot be read.
class ProcessProbe
{
public:
    // What one thread has used so far.
    struct ThreadUse
    {
        QString name;
        qint64 cpuNanoseconds = 0; // time on a processor, from schedstat
        qint64 wakeups = 0; // voluntary context switches: each a sleep that a wakeup ended
    };

    explicit ProcessProbe(qint64 pid)
        : pid(pid)
    {
    }

    // Processor time of all its threads, those that have ended included, to the nanosecond.
    qint64 cpuNanoseconds() const;
    // Every running thread by its id; a thread that ended between two calls is missing from the
    // second.
    QMap<qint64, ThreadUse> threads() const;
    qint64 residentKilobytes() const;
    int openDescriptors() const;
    int threadCount() const;

private:
    qint64 pid;
};

#endif // VESKAR_BENCH_PROCESSPROBE_H
