#ifndef VESKAR_READTHREAD_H
#define VESKAR_READTHREAD_H

#include "capture/card/CardRecord.h"

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

class CardReaderLibrary;

// Polls the card reader once a cycle and emits every card read. Each cycle closes the port,
// opens it again and tries to read, so a reader plugged in later is found. The thread does not
// filter repeated reads of a card left on the reader; the main window drops records while it
// verifies.
class ReadThread : public QThread
{
    Q_OBJECT

public:
    // The configured reader library, one cycle a second. The library is loaded by the thread
    // when it starts, not by the caller: the main window's first paint waits for nothing of it.
    ReadThread();
    ReadThread(const CardReaderLibrary &library, int cycleMs);
    // Asks the loop to stop and waits for it: a wait between cycles ends at once, a cycle in
    // progress finishes its library calls first.
    ~ReadThread() override;

    // Asks the loop to stop and waits at most `timeoutMs`; false while the thread is still in a
    // library call (a reader whose driver hangs never returns from it).
    bool stopWithin(int timeoutMs);

signals:
    void UpdateUserInfo(QString s1, QString s2, QString s3, QString s4, QString s5, QString s6,
        QString s7, QString s8, QString s9, QString s10);

protected:
    void run() override;

private:
    void requestStop();
    bool pauseUnlessStopped();
    void pollOnce(const CardReaderLibrary &library);

    const CardReaderLibrary *const library; // null for the configured one
    const int cycleMs;
    QMutex stopMutex;
    QWaitCondition stopRequested;
    bool stop = false; // guarded by stopMutex
    CardTextBuffers texts;
};

#endif // VESKAR_READTHREAD_H
