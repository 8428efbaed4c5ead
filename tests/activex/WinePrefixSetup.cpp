// Prepares a Wine test prefix for hosted controls. For test prefixes only.
// - Wine finds COM classes only among the machine's (HKEY_LOCAL_MACHINE\Software\Classes), where
//   Windows also reads the user's own (HKEY_CURRENT_USER\Software\Classes). The user's keys that
//   a control's registration writes become registry links to the machine's, so a per-user
//   registration is found as on Windows; what they held before is dropped. The 32-bit view is
//   linked as well (Wow6432Node): a 32-bit program registers into it and reads from it, and a
//   link over the whole of the user's classes would take its writes to the 64-bit view, where a
//   32-bit client never looks. Left alone when the links are there already.
// - Without a window manager on the virtual display, Wine waits two seconds for one whenever a
//   window it lets a manager handle is hidden, as a live dialog is after every capture. Wine
//   handles every window itself instead.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

const wchar_t userClasses[] = L"Software\\Classes";
const wchar_t x11Driver[] = L"Software\\Wine\\X11 Driver";
const wchar_t machineClasses[] = L"\\Registry\\Machine\\Software\\Classes\\";
// What a control's registration writes, and the 32-bit view of all of it.
const wchar_t *const linkedKeys[]
    = { L"CLSID", L"Interface", L"TypeLib", L"AppID", L"Wow6432Node" };

// The user's own keys, the same for a 32- and a 64-bit program.
const REGSAM userView = KEY_WOW64_64KEY;

std::wstring userKey(const wchar_t *name)
{
    return std::wstring(userClasses) + L"\\" + name;
}

bool isLink(const std::wstring &path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(
            HKEY_CURRENT_USER, path.c_str(), REG_OPTION_OPEN_LINK, KEY_QUERY_VALUE | userView, &key)
        != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    const LSTATUS status
        = RegQueryValueExW(key, L"SymbolicLinkValue", nullptr, &type, nullptr, nullptr);
    RegCloseKey(key);
    return status == ERROR_SUCCESS && type == REG_LINK;
}

// Drops what a user's key held, without following it into the machine's keys.
void drop(const std::wstring &path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(
            HKEY_CURRENT_USER, path.c_str(), REG_OPTION_OPEN_LINK, KEY_ALL_ACCESS | userView, &key)
        == ERROR_SUCCESS) {
        RegDeleteTreeW(key, nullptr);
        RegCloseKey(key);
    }
    RegDeleteKeyExW(HKEY_CURRENT_USER, path.c_str(), userView, 0);
}

bool link(const wchar_t *name)
{
    const std::wstring path = userKey(name);
    if (isLink(path))
        return true;
    drop(path);
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_CREATE_LINK,
            KEY_ALL_ACCESS | KEY_CREATE_LINK | userView, nullptr, &key, nullptr)
        != ERROR_SUCCESS) {
        std::fprintf(stderr, "wine-prefix-setup: the user's %ls cannot be linked\n", name);
        return false;
    }
    // A link's target is an NT path without its terminating zero.
    const std::wstring target = machineClasses + std::wstring(name);
    const LSTATUS status = RegSetValueExW(key, L"SymbolicLinkValue", 0, REG_LINK,
        reinterpret_cast<const BYTE *>(target.data()), DWORD(target.size() * sizeof(wchar_t)));
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || !isLink(path)) {
        std::fprintf(stderr, "wine-prefix-setup: the user's %ls link has no target\n", name);
        return false;
    }
    return true;
}

bool linkUserClasses()
{
    // A prefix whose classes are linked as a whole cannot take the links inside them.
    if (isLink(userClasses)) {
        std::fprintf(
            stderr, "wine-prefix-setup: the user's classes are one link; make the prefix afresh\n");
        return false;
    }
    bool all = true;
    for (const wchar_t *name : linkedKeys)
        all = link(name) && all;
    return all;
}

bool unmanagedWindows()
{
    const wchar_t no[] = L"N";
    if (RegSetKeyValueW(HKEY_CURRENT_USER, x11Driver, L"Managed", REG_SZ, no, sizeof no)
        == ERROR_SUCCESS)
        return true;
    std::fprintf(stderr, "wine-prefix-setup: Wine's window handling cannot be set\n");
    return false;
}

} // namespace

int main()
{
    const bool classes = linkUserClasses();
    const bool windows = unmanagedWindows();
    return classes && windows ? 0 : 1;
}
