#ifndef VESKAR_BENCH_PROCESSPROBE_H
#define VESKAR_BENCH_PROCESSPROBE_H

#include <QtGlobal>

// Reads what Linux reports of one running process under /proc; -1 for what cannot be read.
class ProcessProbe
{
public:
    explicit ProcessProbe(qint64 pid)
        : pid(pid)
    {
    }

    qint64 cpuNanoseconds() const; // user and system time of all its threads, in clock ticks
    qint64 residentKilobytes() const;
    int openDescriptors() const;
    int threads() const;

private:
    qint64 pid;
};

#endif // VESKAR_BENCH_PROCESSPROBE_H
