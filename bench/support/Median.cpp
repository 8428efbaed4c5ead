/*
 * Computes order statistics by sorting the samples, taken by value so the caller's own order
 * survives, and interpolating between neighbours.
 */
#include "bench/support/Median.h"

#include <algorithm>

namespace {

// The sample at `fraction` of the way through the sorted samples, between neighbours linearly.
double atFraction(const QVector<double> &sorted, double fraction)
{
    // Four samples at 0.5 give position 1.5, halfway between sorted[1] and sorted[2]; at 0.25 it
    // is 0.75.
    const double position = fraction * (sorted.size() - 1);
    const int below = int(position);
    // A single sample, or the very end, has no upper neighbour.
    if (below + 1 >= sorted.size())
        return sorted.last();
    return sorted[below] + (position - below) * (sorted[below + 1] - sorted[below]);
}

} // namespace

double median(QVector<double> samples)
{
    if (samples.isEmpty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return atFraction(samples, 0.5);
}

Spread spread(QVector<double> samples)
{
    if (samples.isEmpty())
        return {};
    std::sort(samples.begin(), samples.end());
    return { atFraction(samples, 0.25), atFraction(samples, 0.5), atFraction(samples, 0.75) };
}
