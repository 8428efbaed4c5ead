/*
 * Builds a settings snapshot from conf.ini in the current directory and appends lines to an
 * optional call log. Each key passes through readValue, which undoes the quoting, and then where
 * needed through toLong, toEvents or toResult. A missing key ends at its default. Nothing is
 * cached here, so an edit to the file shows at the next call.
 */
#include "LiveSimSettings.h"

#include <windows.h>

#include <cwchar>

namespace {

// The value as the client's settings writer left it: without the quotes it puts round texts
// with commas, and with its doubled backslashes single again.
std::wstring readValue(const std::wstring &file, const wchar_t *key, const wchar_t *fallback = L"")
{
    // A longer value is cut at 2047 characters plus the terminator.
    wchar_t buffer[2048] = {};
    GetPrivateProfileStringW(L"livesim", key, fallback, buffer, ARRAYSIZE(buffer), file.c_str());
    std::wstring value(buffer);
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && value.front() == L'"' && value.back() == L'"')
        value = value.substr(1, value.size() - 2);
    std::wstring unescaped;
    for (size_t at = 0; at < value.size(); ++at) {
        // Pairs are taken from the left: two backslashes give one, three give two, and a single
        // one stays.
        if (value[at] == L'\\' && at + 1 < value.size() && value[at + 1] == L'\\')
            ++at;
        unescaped += value[at];
    }
    return unescaped;
}

// Accepts spaces around the number but nothing else: " 12 " gives 12, while "12ms" and an empty
// text return false. *value is written even then, so use it after a true result only.
bool toLong(const std::wstring &text, long *value)
{
    const wchar_t *begin = text.c_str();
    while (*begin == L' ')
        ++begin;
    wchar_t *end = nullptr;
    *value = std::wcstol(begin, &end, 10);
    if (end == begin)
        return false;
    while (*end == L' ')
        ++end;
    return *end == 0;
}

// Every whole number of a comma-separated list; an empty list raises no event.
std::vector<long> toEvents(const std::wstring &text)
{
    std::vector<long> events;
    size_t from = 0;
    for (;;) {
        const size_t comma = text.find(L',', from);
        long value = 0;
        // Without a further comma the count is huge and substr stops at the end of the text. Items
        // that are not numbers are skipped: "1,x, 3" gives 1 and 3.
        if (toLong(text.substr(from, comma - from), &value))
            events.push_back(value);
        if (comma == std::wstring::npos)
            return events;
        from = comma + 1;
    }
}

// An empty text, which is also what a missing key gives, succeeds. The comparison is
// case-sensitive, so "Exception" fails rather than raises.
LiveSimSettings::Result toResult(const std::wstring &text)
{
    long value = 0;
    if (text.empty() || (toLong(text, &value) && value == 1))
        return LiveSimSettings::Result::Succeeds;
    if (text == L"exception")
        return LiveSimSettings::Result::Raises;
    return LiveSimSettings::Result::Fails;
}

std::wstring confFile()
{
    wchar_t directory[MAX_PATH] = {};
    const DWORD length = GetCurrentDirectoryW(ARRAYSIZE(directory), directory);
    // A buffer that is too small makes the call return the size it needs, so a length at or above
    // the array size means no usable path.
    if (length == 0 || length >= ARRAYSIZE(directory))
        return std::wstring();
    // The full path matters: the profile functions look for a bare file name in the Windows
    // directory.
    return std::wstring(directory) + L"\\conf.ini";
}

} // namespace

LiveSimSettings LiveSimSettings::read()
{
    LiveSimSettings settings;
    const std::wstring file = confFile();
    if (file.empty())
        return settings;
    // The fallback covers a missing key only; "events=" with nothing after it gives an empty list.
    settings.events = toEvents(readValue(file, L"events", L"1,2,3"));
    long interval = 0;
    // Zero and negative intervals become 1 ms; cast directly, -5 would turn into a huge unsigned
    // value. Text that is no number leaves the default in place.
    if (toLong(readValue(file, L"interval"), &interval))
        settings.intervalMs = interval < 1 ? 1 : static_cast<unsigned>(interval);
    // The client's own name for the sample face means the one inside the control.
    const std::wstring image = readValue(file, L"image");
    if (image != L":/samples/face.jpg")
        settings.image = image;
    settings.startVideo = toResult(readValue(file, L"startvideo"));
    settings.startDetection = toResult(readValue(file, L"startdetection"));
    settings.stopVideo = toResult(readValue(file, L"stopvideo"));
    return settings;
}

void LiveSimSettings::appendToCallLog(const std::wstring &line)
{
    const std::wstring file = confFile();
    const std::wstring log = file.empty() ? std::wstring() : readValue(file, L"calllog");
    if (log.empty())
        return;
    // Append access puts each write at the end of the file, and the sharing flags let other
    // processes read or append while it is open.
    HANDLE handle = CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return;
    std::string bytes(line.begin(), line.end());
    // Joined before writing, so the line and its ending go out in one WriteFile call.
    bytes += "\r\n";
    DWORD written = 0;
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(handle);
}
