#ifndef VESKAR_QCHECKTHREAD_H
#define VESKAR_QCHECKTHREAD_H

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <chrono>

// The client's clock for polling the service: emits CheckClient() every interval (2 seconds in
// the client). It does no work of its own; the main window sends the request on the GUI thread.
class QCheckThread : public QThread
{
    Q_OBJECT

public:
    explicit QCheckThread(std::chrono::milliseconds interval = std::chrono::seconds(2));
    // Wakes the loop and waits for it to end: no further CheckClient() is emitted.
    ~QCheckThread() override;

signals:
    void CheckClient();

protected:
    void run() override;

private:
    // Sleeps one interval unless a stop is requested; true when the thread is to end.
    bool sleepUntilStopped();

    const std::chrono::milliseconds interval;
    QMutex mutex;
    QWaitCondition stopped;
    bool stopRequested = false; // guarded by mutex
};

#endif // VESKAR_QCHECKTHREAD_H
