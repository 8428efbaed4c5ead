#ifndef VESKAR_QCHECKTHREAD_H
#define VESKAR_QCHECKTHREAD_H

#include <QThread>

#include <atomic>

// The client's clock for polling the service: emits CheckClient() every 2 seconds. It does no
// work of its own; the main window sends the request on the GUI thread.
class QCheckThread : public QThread
{
    Q_OBJECT

public:
    QCheckThread();
    // Asks the loop to stop and waits for it: at most one interval.
    ~QCheckThread() override;

signals:
    void CheckClient();

protected:
    void run() override;

private:
    std::atomic_bool stopRequested { false };
};

#endif // VESKAR_QCHECKTHREAD_H
