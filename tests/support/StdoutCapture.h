#ifndef VESKAR_STDOUTCAPTURE_H
#define VESKAR_STDOUTCAPTURE_H

#include <QByteArray>
#include <QList>
#include <QTemporaryFile>

// Redirects the process's standard output into a temporary file for its lifetime, so a test can
// read the client's diagnostic lines; what was captured is written out again at the end.
// Not nestable. On Windows the lines are in the ANSI code page with CR LF; the capture gives them
// as on Linux, UTF-8 with LF, so a test reads the same on both (tests/windows checks the bytes).
class StdoutCapture
{
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;

    QByteArray text() const;             // everything written since construction
    QByteArray written() const;          // the same, as the bytes that were written
    QList<QByteArray> lines() const;     // split at "\n", the final empty piece dropped

private:
    QTemporaryFile file;
    int savedStdout = -1;
};

#endif // VESKAR_STDOUTCAPTURE_H
