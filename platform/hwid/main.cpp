// veskar-hwid: prints the hardware identifiers of this computer in the layout of wmic, so the
// client reads them the way it reads wmic on Windows:
//
//   veskar-hwid csproduct get UUID      the system UUID, from /etc/machine-id
//   veskar-hwid cpu get processorid     the processor identifier
//
// A heading line padded with blanks, then one value line per item, each ended by CR CR LF. A
// missing or unusable source gives the heading alone.
//
// The UUID is the machine id for every user: the DMI product UUID is readable by root alone, so
// it would give root and an operator account two machine codes on one computer.
//
// For tests the sources can be replaced: VESKAR_HWID_MACHINE_ID names another file, and
// VESKAR_HWID_CPUID=0 makes the processor identifier come from the machine id as on computers
// without CPUID.

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using Values = std::vector<std::string>;

std::string sourcePath(const char *variable, const char *standardPath)
{
    const char *replaced = std::getenv(variable);
    return replaced ? replaced : standardPath;
}

// The first line of a small file without surrounding white space; empty when unreadable.
std::string readIdentifierFile(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    char buffer[256] = {};
    file.read(buffer, sizeof buffer - 1);
    std::string text(buffer, size_t(file.gcount()));
    text = text.substr(0, text.find('\n'));
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
    return text;
}

std::string upper(std::string text)
{
    for (char &c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool isHexDigits(const std::string &text)
{
    return std::all_of(
        text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// The machine id as 32 uppercase hexadecimal digits.
std::optional<std::string> machineId()
{
    const std::string id
        = readIdentifierFile(sourcePath("VESKAR_HWID_MACHINE_ID", "/etc/machine-id"));
    if (id.size() != 32 || !isHexDigits(id))
        return std::nullopt;
    return upper(id);
}

// The machine id written as an 8-4-4-4-12 UUID.
Values systemUuid()
{
    const std::optional<std::string> id = machineId();
    if (!id)
        return {};
    const std::string &m = *id;
    return { m.substr(0, 8) + '-' + m.substr(8, 4) + '-' + m.substr(12, 4) + '-' + m.substr(16, 4)
        + '-' + m.substr(20) };
}

// CPUID leaf 1, EDX then EAX: what Windows reports as ProcessorId.
std::optional<std::string> cpuidSignature()
{
#if defined(__i386__) || defined(__x86_64__)
    const char *switched = std::getenv("VESKAR_HWID_CPUID");
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if ((switched && std::strcmp(switched, "0") == 0) || !__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return std::nullopt;
    char text[17] = {};
    std::snprintf(text, sizeof text, "%08X%08X", edx, eax);
    return std::string(text);
#else
    return std::nullopt;
#endif
}

Values processorId()
{
    if (const std::optional<std::string> signature = cpuidSignature())
        return { *signature };
    if (const std::optional<std::string> id = machineId())
        return { id->substr(0, 16) };
    return {};
}

// wmic's column: every line padded to the widest entry plus two blanks, ended by CR CR LF.
void printColumn(const std::string &heading, const Values &values)
{
    size_t width = heading.size();
    for (const std::string &value : values)
        width = std::max(width, value.size());
    width += 2;
    const auto line = [width](const std::string &entry) {
        return entry + std::string(width - entry.size(), ' ') + "\r\r\n";
    };
    std::string text = line(heading);
    for (const std::string &value : values)
        text += line(value);
    std::fwrite(text.data(), 1, text.size(), stdout);
}

bool sameWord(const char *given, const char *word)
{
    return upper(given) == upper(word);
}

bool asks(int argc, char **argv, const char *alias, const char *property)
{
    return argc == 4 && sameWord(argv[1], alias) && sameWord(argv[2], "get")
        && sameWord(argv[3], property);
}

} // namespace

int main(int argc, char **argv)
{
    if (asks(argc, argv, "csproduct", "uuid")) {
        printColumn("UUID", systemUuid());
    } else if (asks(argc, argv, "cpu", "processorid")) {
        printColumn("ProcessorId", processorId());
    } else {
        std::fputs("usage: veskar-hwid csproduct get uuid\n"
                   "       veskar-hwid cpu get processorid\n",
            stderr);
        return 2;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
