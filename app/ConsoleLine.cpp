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

// Labels are UTF-8 in the sources; the line goes out in the locale's encoding (on Windows the
// ANSI code page) like its value.
QByteArray localText(const char *label)
{
    return QString::fromUtf8(label).toLocal8Bit();
}

} // namespace

void consoleLine(const char *label)
{
    writeLine(localText(label));
}

void consoleLine(const char *label, const QString &value)
{
    writeLine(localText(label) + value.toLocal8Bit());
}

void consoleLine(const char *label, const QByteArray &value)
{
    writeLine(localText(label) + value);
}

void consoleLine(const char *label, qint64 value)
{
    writeLine(localText(label) + QByteArray::number(value));
}
