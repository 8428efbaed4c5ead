#include "platform/HardwareCommands.h"

#include "platform/CommandCapture.h"
#include "platform/windows/WmiQuery.h"

#include <cstring>

namespace {

// Where WMI keeps what each wmic command prints.
struct WmiSource
{
    const char *marker;
    const wchar_t *className;
    const wchar_t *property;
};

const WmiSource wmiSources[] = {
    { "UUID", L"Win32_ComputerSystemProduct", L"UUID" },
    { "ProcessorId", L"Win32_Processor", L"ProcessorId" },
};

// The values laid out as wmic prints them, heading first, and taken from there the same way.
bool readFromWmi(char *out, const HardwareCommand &command)
{
    for (const WmiSource &source : wmiSources) {
        if (std::strcmp(source.marker, command.marker) != 0)
            continue;
        QStringList values;
        if (!queryWmiProperty(source.className, source.property, &values))
            return false;
        QByteArray listing = QByteArray(command.marker).leftJustified(command.skip) + "\r\r\n";
        for (const QString &value : values)
            listing += value.toLocal8Bit() + "\r\r\n";
        return extractAfterMarker(listing, command.marker, command.skip, out, identifierBufferSize);
    }
    return false;
}

} // namespace

HardwareCommand systemUuidCommand()
{
    return { { QStringLiteral("wmic"), QStringLiteral("csproduct"), QStringLiteral("get"),
                 QStringLiteral("UUID") },
        "UUID", 5 };
}

HardwareCommand processorIdCommand()
{
    return { { QStringLiteral("wmic"), QStringLiteral("cpu"), QStringLiteral("get"),
                 QStringLiteral("processorid") },
        "ProcessorId", 12 };
}

// Windows 11 25H2 installs no wmic, and Wine's has no csproduct; WMI itself holds the same
// values.
bool readHardwareIdentifier(char *out, const HardwareCommand &command)
{
    return runCommandCapture(out, command.command, command.marker, command.skip)
        || readFromWmi(out, command);
}
