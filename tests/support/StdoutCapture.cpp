#include "tests/support/StdoutCapture.h"

#include "core/ConsoleLine.h"

#include <QString>

#include <cstdio>
#include <unistd.h>

StdoutCapture::StdoutCapture()
{
    file.open();
    waitForConsoleLines(); // the lines made before belong to the earlier output
    std::fflush(stdout);
    savedStdout = dup(STDOUT_FILENO);
    dup2(file.handle(), STDOUT_FILENO);
}

StdoutCapture::~StdoutCapture()
{
    const QByteArray captured = written();
    dup2(savedStdout, STDOUT_FILENO);
    close(savedStdout);
    // Hand the lines on, so a failing test's messages and the client's lines stay visible.
    std::fwrite(captured.constData(), 1, size_t(captured.size()), stdout);
    std::fflush(stdout);
}

QByteArray StdoutCapture::written() const
{
    waitForConsoleLines();
    std::fflush(stdout);
    QFile copy(file.fileName());
    copy.open(QIODevice::ReadOnly);
    return copy.readAll();
}

QByteArray StdoutCapture::text() const
{
#ifdef _WIN32
    return QString::fromLocal8Bit(written()).toUtf8();
#else
    return written();
#endif
}

QList<QByteArray> StdoutCapture::lines() const
{
    QList<QByteArray> all = text().split('\n');
    if (!all.isEmpty() && all.last().isEmpty())
        all.removeLast();
    return all;
}
