#ifndef VESKAR_PROCESSCOUNTERS_H
#define VESKAR_PROCESSCOUNTERS_H

#include <QtGlobal>

// What Linux counts for a running process under /proc, summed over its threads.
struct ProcessCounters
{
    qint64 wakeups = 0; // context switches, voluntary and not: each is a thread put to sleep
    qint64 minorFaults = 0; // pages the process touched first (freshly mapped memory)
    qint64 residentKilobytes = 0;
    int threads = 0;

    static ProcessCounters of(qint64 pid);
};

#endif // VESKAR_PROCESSCOUNTERS_H
