#ifndef VESKAR_BENCH_STALLWATCH_H
#define VESKAR_BENCH_STALLWATCH_H

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// The longest gap between two turns of the GUI thread's event loop while armed.
class StallWatch : public QObject
{
public:
    StallWatch();
    void arm();
    // The longest gap since arm(), in milliseconds.
    double disarm();

private:
    QTimer ticker;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
};

#endif // VESKAR_BENCH_STALLWATCH_H
