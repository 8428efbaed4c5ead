#ifndef VESKAR_BENCH_MEDIAN_H
#define VESKAR_BENCH_MEDIAN_H

#include <QVector>

// The middle of the samples (the mean of the two middle ones for an even count); 0 for none.
double median(QVector<double> samples);

#endif // VESKAR_BENCH_MEDIAN_H
