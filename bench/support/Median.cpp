#include "bench/support/Median.h"

#include <algorithm>

double median(QVector<double> samples)
{
    if (samples.isEmpty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const int middle = samples.size() / 2;
    if (samples.size() % 2)
        return samples[middle];
    return (samples[middle - 1] + samples[middle]) / 2;
}
