#include "capture/card/ReadThread.h"

#include "capture/card/CardReaderLibrary.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

namespace {
constexpr int defaultCycleMs = 1000;
}

ReadThread::ReadThread()
    : QThread(nullptr)
    , library(nullptr)
    , cycleMs(defaultCycleMs)
{
}

ReadThread::ReadThread(const CardReaderLibrary &library, int cycleMs)
    : QThread(nullptr)
    , library(&library)
    , cycleMs(cycleMs)
{
}

ReadThread::~ReadThread()
{
    requestStop();
    wait();
}

bool ReadThread::stopWithin(int timeoutMs)
{
    requestStop();
    return wait(QDeadlineTimer(timeoutMs));
}

void ReadThread::requestStop()
{
    {
        QMutexLocker lock(&stopMutex);
        stop = true;
    }
    stopRequested.wakeAll();
}

// The flag starts clear and is not reset here: a destructor that runs before the loop has begun
// would otherwise have its request wiped and wait forever.
void ReadThread::run()
{
    const CardReaderLibrary &reader = library ? *library : CardReaderLibrary::configured();
    while (pauseUnlessStopped())
        pollOnce(reader);
}

// Waits one cycle; false as soon as a stop is requested.
bool ReadThread::pauseUnlessStopped()
{
    QMutexLocker lock(&stopMutex);
    const QDeadlineTimer cycleEnd(cycleMs);
    while (!stop && stopRequested.wait(&stopMutex, cycleEnd)) { }
    return !stop;
}

void ReadThread::pollOnce(const CardReaderLibrary &library)
{
    library.closePort();
    if (!library.openPort())
        return;
    CardRecord record;
    if (library.readCard(texts, &record))
        record.passTo([this](const auto &...fields) { emit UpdateUserInfo(fields...); });
}
