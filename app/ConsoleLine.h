#ifndef VESKAR_CONSOLELINE_H
#define VESKAR_CONSOLELINE_H

#include <QByteArray>
#include <QString>

// The client's own diagnostics: one line on standard output, a fixed label directly followed by
// a value, flushed at once. Text goes out in the locale's encoding. Not written to log.txt.
void consoleLine(const char *label);
void consoleLine(const char *label, const QString &value);
void consoleLine(const char *label, const QByteArray &value);
void consoleLine(const char *label, qint64 value);

#endif // VESKAR_CONSOLELINE_H
