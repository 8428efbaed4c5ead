#ifndef VESKAR_CONSOLELINE_H
#define VESKAR_CONSOLELINE_H

#include <QByteArray>
#include <QString>

// The client's own diagnostics: one line on standard output, a fixed label directly followed by
// a value. Text goes out in the locale's encoding, without control characters. Not written to
// log.txt. The lines are written by ConsoleWriter's thread, in the order they were made, so a
// reader that does not read never holds the caller up.
void consoleLine(const char *label);
void consoleLine(const char *label, const QString &value);
void consoleLine(const char *label, const QByteArray &value);
void consoleLine(const char *label, qint64 value);
// Returns once the lines made so far are on standard output (at most 5 s).
void waitForConsoleLines();

#endif // VESKAR_CONSOLELINE_H
