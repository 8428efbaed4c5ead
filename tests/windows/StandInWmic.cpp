// stand-in-wmic <alias> get <property>: answers the client's two wmic commands (csproduct get
// UUID, cpu get processorid) the way the environment variable STANDIN_WMIC says:
//   ansi      the values of STANDIN_WMIC_VALUES (separated by ';') as Windows' wmic prints them:
//             ANSI, the heading padded to the widest value, lines ended by CR CR LF
//   utf16     the same as Wine's wmic prints it: UTF-16LE with a byte-order mark, CR LF
//   split     as ansi, the heading first and the values half a second later
//   endless   as ansi, then it never ends; the event "VeskarStandInWmic" exists while it runs
//   nothing   ends without a word
//   wmi       as ansi, with the values WMI has (default)
#include "platform/windows/WmiQuery.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

struct Alias
{
    const char *name;
    const char *heading;
    const wchar_t *className;
};

const Alias aliases[] = {
    { "csproduct", "UUID", L"Win32_ComputerSystemProduct" },
    { "cpu", "ProcessorId", L"Win32_Processor" },
};

void write(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

QByteArray listing(const QByteArray &heading, const QStringList &values, const char *end)
{
    int width = heading.size();
    for (const QString &value : values)
        width = std::max(width, int(value.size()));
    QByteArray text = heading.leftJustified(width + 2) + end;
    for (const QString &value : values)
        text += value.toLocal8Bit().leftJustified(width + 2) + end;
    return text + end;
}

} // namespace

int main(int argc, char **argv)
{
    // Standard output is binary, as wmic writes it.
    _setmode(_fileno(stdout), _O_BINARY);
    const Alias *alias = nullptr;
    for (const Alias &candidate : aliases) {
        if (argc == 4 && std::strcmp(argv[1], candidate.name) == 0)
            alias = &candidate;
    }
    if (!alias) {
        write("Error: Alias not found\r\n");
        return 1;
    }
    const QByteArray mode = qEnvironmentVariable("STANDIN_WMIC", QStringLiteral("wmi")).toLatin1();
    QStringList values = qEnvironmentVariable("STANDIN_WMIC_VALUES").split(';', Qt::SkipEmptyParts);
    if (mode == "nothing")
        return 0;
    if (mode == "wmi") {
        values.clear();
        const std::wstring property = QString::fromLatin1(alias->heading).toStdWString();
        if (!queryWmiProperty(alias->className, property.c_str(), &values))
            return 1;
    }
    const QByteArray heading = alias->heading;
    if (mode == "utf16") {
        const QString text = QString::fromLocal8Bit(listing(heading, values, "\r\n"));
        write(QByteArray("\xFF\xFE")
            + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2));
        return 0;
    }
    if (mode == "split") {
        const QByteArray text = listing(heading, values, "\r\r\n");
        const int headingEnd = text.indexOf("\r\r\n") + 3;
        write(text.left(headingEnd));
        Sleep(500);
        write(text.mid(headingEnd));
        return 0;
    }
    write(listing(heading, values, "\r\r\n"));
    if (mode == "endless") {
        CreateEventW(nullptr, TRUE, FALSE, L"VeskarStandInWmic");
        for (;;)
            Sleep(INFINITE);
    }
    return 0;
}
