#ifndef VESKAR_HARDWARECOMMANDS_H
#define VESKAR_HARDWARECOMMANDS_H

#include <QStringList>

// One command that prints a hardware identifier under a column heading, as wmic does.
struct HardwareCommand
{
    QStringList command; // program, then its arguments
    const char *marker; // the column heading
    int skip; // the heading's length plus the character after it
};

// wmic's two commands on Windows; on Linux they run veskar-hwid, which is built with the client
// and lies beside its executable.
HardwareCommand systemUuidCommand();
HardwareCommand processorIdCommand();

// Writes into `out` (identifierBufferSize bytes, zero-filled by the caller) the identifier that
// `command` prints, as runCommandCapture does. Where the system has another source of the same
// value, that is read when the command cannot run or prints no heading. False when neither gives
// the identifier.
bool readHardwareIdentifier(char *out, const HardwareCommand &command);

#endif // VESKAR_HARDWARECOMMANDS_H
