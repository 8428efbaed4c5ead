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

// The commands run veskar-hwid, which is built with the client and lies beside its executable.
HardwareCommand systemUuidCommand();
HardwareCommand processorIdCommand();

#endif // VESKAR_HARDWARECOMMANDS_H
