#include "app/QCheckThread.h"

#include "app/ConsoleLine.h"

#include <climits>

namespace {
constexpr unsigned long checkIntervalMs = 2000;
}

QCheckThread::QCheckThread()
    : QThread(nullptr)
{
}

QCheckThread::~QCheckThread()
{
    stopRequested = true;
    wait(ULONG_MAX);
}

void QCheckThread::run()
{
    // The flag starts clear and is not reset here: a destructor that runs before the worker has
    // begun would otherwise have its request wiped and wait forever.
    for (;;) {
        msleep(checkIntervalMs);
        emit CheckClient();
        consoleLine("check client");
        if (stopRequested)
            return;
    }
}
