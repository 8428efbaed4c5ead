#ifndef VESKAR_BENCH_MEDIAN_H
#define VESKAR_BENCH_MEDIAN_H

#include <QVector>

// The middle of the samples (the mean of the two middle ones for an even count); 0 for none.
double median(QVector<double> samples);

// Where the middle half of the samples lies, beside its median: what a ratio's spread is told by.
struct Spread
{
    double low = 0; // first quartile
    double median = 0;
    double high = 0; // third quartile
};
Spread spread(QVector<double> samples);

#endif // VESKAR_BENCH_MEDIAN_H
