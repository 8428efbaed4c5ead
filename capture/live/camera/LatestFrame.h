#ifndef VESKAR_LATESTFRAME_H
#define VESKAR_LATESTFRAME_H

#include <QImage>
#include <QMutex>

// Hands the newest preview frame from the capture thread to the GUI thread. A frame the GUI has
// not taken yet is replaced, so a busy GUI skips frames instead of queueing them up.
class LatestFrame
{
public:
    // Stores the frame; true when the box was empty, so the taker must be told.
    bool put(const QImage &frame);
    // The newest frame, emptying the box; null when there is none.
    QImage take();

private:
    QMutex m_mutex;
    QImage m_frame;
    bool m_full = false;
};

#endif // VESKAR_LATESTFRAME_H
