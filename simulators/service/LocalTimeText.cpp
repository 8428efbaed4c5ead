/*
 * Formats the current time once per second and hands the stored text to later calls in that
 * second; the mutex guards the text and its second together.
 */
#include "simulators/service/LocalTimeText.h"

#include <QDateTime>

QString LocalTimeText::now()
{
    const qint64 msecs = QDateTime::currentMSecsSinceEpoch();
    const qint64 second = msecs / 1000;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (second != m_second) {
        // Any moment of the second gives the same text.
        m_text = QDateTime::fromMSecsSinceEpoch(second * 1000)
                     .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        m_second = second;
    }
    return m_text;
}
