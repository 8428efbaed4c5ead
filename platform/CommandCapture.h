#ifndef VESKAR_COMMANDCAPTURE_H
#define VESKAR_COMMANDCAPTURE_H

#include <QByteArray>
#include <QStringList>

// Size of the buffer that receives one identifier: 259 characters and the terminating zero.
constexpr int identifierBufferSize = 260;

// Runs `command` (program, then its arguments; no shell) with standard output and error merged,
// reads what it writes until it ends or 5 s pass (at most 10000 bytes), and writes into `out`
// the identifier that follows `marker` (see extractAfterMarker). `out` holds
// identifierBufferSize bytes zero-filled by the caller; no terminating zero is written.
// False when the command cannot be started, prints no marker, or the identifier does not fit.
bool runCommandCapture(char *out, const QStringList &command, const char *marker, int skip);

// Finds the first `marker` (exact bytes) in `captured`, takes the text from the marker's
// position plus `skip` to the end and copies every character but blank, CR and LF into `out`,
// which the caller zero-filled. Several value lines are thus joined without separators. False,
// with `out` untouched, when the marker is missing or the text needs more than outSize - 1 bytes.
bool extractAfterMarker(
    const QByteArray &captured, const char *marker, int skip, char *out, int outSize);

#endif // VESKAR_COMMANDCAPTURE_H
