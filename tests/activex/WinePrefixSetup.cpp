// Prepares a Wine test prefix for hosted controls. For test prefixes only.
// - Wine finds COM classes only among the machine's (HKEY_LOCAL_MACHINE\Software\Classes), where
//   Windows also reads the user's own (HKEY_CURRENT_USER\Software\Classes). The user's classes
//   become a registry link to the machine's, so a per-user registration is found as on Windows;
//   what they held before is dropped. Left alone when the link is there already.
// - Without a window manager on the virtual display, Wine waits two seconds for one whenever a
//   window it lets a manager handle is hidden, as a live dialog is after every capture. Wine
//   handles every window itself instead.
#include <windows.h>

#include <cstdio>

namespace {

const wchar_t userClasses[] = L"Software\\Classes";
const wchar_t x11Driver[] = L"Software\\Wine\\X11 Driver";
const wchar_t machineClasses[] = L"\\Registry\\Machine\\Software\\Classes";

bool linked()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, userClasses, REG_OPTION_OPEN_LINK, KEY_QUERY_VALUE, &key)
        != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    const LSTATUS status
        = RegQueryValueExW(key, L"SymbolicLinkValue", nullptr, &type, nullptr, nullptr);
    RegCloseKey(key);
    return status == ERROR_SUCCESS && type == REG_LINK;
}

bool linkUserClasses()
{
    if (linked())
        return true;
    RegDeleteTreeW(HKEY_CURRENT_USER, userClasses);
    RegDeleteKeyW(HKEY_CURRENT_USER, userClasses);
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, userClasses, 0, nullptr, REG_OPTION_CREATE_LINK,
            KEY_ALL_ACCESS | KEY_CREATE_LINK, nullptr, &key, nullptr)
        != ERROR_SUCCESS) {
        std::fprintf(stderr, "wine-prefix-setup: the user's classes cannot be linked\n");
        return false;
    }
    // A link's target is an NT path without its terminating zero.
    const LSTATUS status = RegSetValueExW(key, L"SymbolicLinkValue", 0, REG_LINK,
        reinterpret_cast<const BYTE *>(machineClasses), sizeof machineClasses - sizeof(wchar_t));
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || !linked()) {
        std::fprintf(stderr, "wine-prefix-setup: the user's classes link has no target\n");
        return false;
    }
    return true;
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
