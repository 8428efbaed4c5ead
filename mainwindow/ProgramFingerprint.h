#ifndef VESKAR_PROGRAMFINGERPRINT_H
#define VESKAR_PROGRAMFINGERPRINT_H

#include <QByteArray>
#include <QString>

// The MD5 of the whole file at `path`, read as raw bytes, as 32 uppercase hexadecimal
// characters; empty when the file cannot be read.
QByteArray programFingerprint(const QString &path);

#endif // VESKAR_PROGRAMFINGERPRINT_H
