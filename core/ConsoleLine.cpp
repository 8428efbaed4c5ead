#include "core/ConsoleLine.h"

#include "core/ConsoleWriter.h"
#include "core/ShownText.h"

#include <algorithm>

namespace {

void writeLine(QByteArray line)
{
    line.append('\n');
    ConsoleWriter::instance().write(std::move(line));
}

// A value of bytes loses its control bytes (an ESC would start a terminal sequence, a line break
// would make two lines); a text value goes through shownText first.
QByteArray withoutControlBytes(QByteArray value)
{
    const auto isControl = [](char c) { return uchar(c) < 0x20 || c == '\x7F'; };
    value.truncate(int(std::remove_if(value.begin(), value.end(), isControl) - value.begin()));
    return value;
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
    writeLine(localText(label) + shownText::forConsole(value).toLocal8Bit());
}

void consoleLine(const char *label, const QByteArray &value)
{
    writeLine(localText(label) + withoutControlBytes(value));
}

void consoleLine(const char *label, qint64 value)
{
    writeLine(localText(label) + QByteArray::number(value));
}

void waitForConsoleLines()
{
    ConsoleWriter::instance().drain(5000);
}
