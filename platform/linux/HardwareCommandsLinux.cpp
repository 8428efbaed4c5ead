#include "platform/HardwareCommands.h"

#include "platform/CommandCapture.h"

#include <QByteArray>

#include <unistd.h>

namespace {

// The folder is read from the kernel rather than from the application object, so the commands
// can run before that object exists.
QString helperProgram()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || length == sizeof path)
        return {};
    const QByteArray program(path, int(length));
    return QString::fromUtf8(program.left(program.lastIndexOf('/')))
        + QStringLiteral("/veskar-hwid");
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

bool readHardwareIdentifier(char *out, const HardwareCommand &command)
{
    return runCommandCapture(out, command.command, command.marker, command.skip);
}
