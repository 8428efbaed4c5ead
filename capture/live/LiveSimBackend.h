#ifndef VESKAR_LIVESIMBACKEND_H
#define VESKAR_LIVESIMBACKEND_H

#include "capture/live/LiveDetectBackend.h"

#include <QElapsedTimer>
#include <QList>
#include <QTimer>

// A simulated camera with face and live detection, driven by conf.ini [livesim]: a moving
// preview of the sample face while the camera runs, the configured status values raised in turn
// after each detection start, and the configured picture as the qualified image. The group is
// read again at every start and stop call, so a running client follows changes to it.
class LiveSimBackend : public LiveDetectBackend
{
    Q_OBJECT

public:
    LiveSimBackend();
    ~LiveSimBackend() override;

    bool startVideo() override;
    bool startDetection() override;
    bool stopVideo() override;
    QString qualifiedImage(int index) override;

private:
    void raiseNextEvent();
    static QString guidanceFor(int value);
    void drawFrame();

    QTimer frameTimer;
    QTimer eventTimer;
    QElapsedTimer clock;
    QImage face;
    QList<int> events;
    int nextEvent = 0;
    bool detecting = false;
};

#endif // VESKAR_LIVESIMBACKEND_H
