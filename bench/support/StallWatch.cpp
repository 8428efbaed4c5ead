/*
 * Measures stalls by how late a 1 ms timer fires, so the thread's event loop must run between
 * arm() and disarm().
 */
#include "bench/support/StallWatch.h"

#include <algorithm>

StallWatch::StallWatch()
{
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    connect(&ticker, &QTimer::timeout, this, [this] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
}

void StallWatch::arm()
{
    longest = 0;
    last = clock.nsecsElapsed();
    ticker.start();
}

double StallWatch::disarm()
{
    ticker.stop();
    // Counts a stall still under way, whose late tick has not fired yet.
    return std::max(longest, clock.nsecsElapsed() - last) / 1e6;
}
