#include "simulators/service/ServiceOutput.h"

#include <cstdio>

void ServiceOutput::line(const QString &text)
{
    // One write per line so lines of different threads never interleave.
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}
