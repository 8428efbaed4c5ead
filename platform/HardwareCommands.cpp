/*
 * Pairs each helper command line with the heading to search for and the offset from it to the
 * value.
 */
#include "platform/HardwareCommands.h"

#include <QCoreApplication>

namespace {

// applicationDirPath() needs the application object, so build these commands only after it exists.
QString helperProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/veskar-hwid");
}

} // namespace

HardwareCommand systemUuidCommand()
{
    return { { helperProgram(), QStringLiteral("csproduct"), QStringLiteral("get"),
                 QStringLiteral("UUID") },
        "UUID", 5 };
}

HardwareCommand processorIdCommand()
{
    return { { helperProgram(), QStringLiteral("cpu"), QStringLiteral("get"),
                 QStringLiteral("processorid") },
        "ProcessorId", 12 };
}
