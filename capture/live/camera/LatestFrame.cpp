/*
 * Keeps one image under a mutex; put() returns true only on filling the empty box, so one notice
 * covers later replacements until take().
 */
#include "capture/live/camera/LatestFrame.h"

#include <QMutexLocker>

bool LatestFrame::put(const QImage &frame)
{
    const QMutexLocker lock(&m_mutex);
    m_frame = frame;
    const bool wasEmpty = !m_full;
    m_full = true;
    return wasEmpty;
}

QImage LatestFrame::take()
{
    const QMutexLocker lock(&m_mutex);
    m_full = false;
    QImage frame;
    frame.swap(m_frame);
    return frame;
}
