#include "core/QCheckThread.h"

#include "core/ConsoleLine.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

#include <climits>

QCheckThread::QCheckThread(std::chrono::milliseconds interval)
    : QThread(nullptr)
    , interval(interval)
{
}

QCheckThread::~QCheckThread()
{
    {
        QMutexLocker lock(&mutex);
        stopRequested = true;
        stopped.wakeAll();
    }
    wait(ULONG_MAX);
}

void QCheckThread::run()
{
    // The flag starts clear and is not reset here: a destructor that runs before the worker has
    // begun would otherwise have its request wiped.
    while (!sleepUntilStopped()) {
        emit CheckClient();
        consoleLine("check client");
    }
}

bool QCheckThread::sleepUntilStopped()
{
    // A deadline, not a plain wait: a spurious wake-up must not shorten the interval.
    const QDeadlineTimer deadline(interval, Qt::PreciseTimer);
    QMutexLocker lock(&mutex);
    while (!stopRequested && !deadline.hasExpired())
        stopped.wait(&mutex, deadline);
    return stopRequested;
}
