#ifndef VESKAR_STDOUTCAPTURE_H
#define VESKAR_STDOUTCAPTURE_H

#include <QByteArray>
#include <QList>
#include <QTemporaryFile>

// Redirects the process's standard output into a temporary file for its lifetime, so a test can
// read the client's diagnostic lines (each read waits for the console writer to write what was
// made so far); what was captured is written out again at the end.
// Not nestable. On Windows the lines are in the ANSI code page; text() gives them in UTF-8 as on
// Linux, so a test reads the same on both (written() has the bytes themselves).
class StdoutCapture
{
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;

    QByteArray text() const; // everything written since construction
    QByteArray written() const; // the same, as the bytes that were written
    QList<QByteArray> lines() const; // split at "\n", the final empty piece dropped

private:
    QTemporaryFile file;
    int savedStdout = -1;
};

#endif // VESKAR_STDOUTCAPTURE_H
