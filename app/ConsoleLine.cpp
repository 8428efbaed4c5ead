#include "app/ConsoleLine.h"

#include <cstdio>

namespace {

// One write per line so lines of different threads never interleave mid-line.
void writeLine(QByteArray line)
{
    line.append('\n');
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

} // namespace

void consoleLine(const char *label)
{
    writeLine(QByteArray(label));
}

void consoleLine(const char *label, const QString &value)
{
    writeLine(QByteArray(label) + value.toLocal8Bit());
}

void consoleLine(const char *label, const QByteArray &value)
{
    writeLine(QByteArray(label) + value);
}

void consoleLine(const char *label, qint64 value)
{
    writeLine(QByteArray(label) + QByteArray::number(value));
}
