// Prepares a Wine prefix for controls registered per user: Wine finds COM classes only among the
// machine's (HKEY_LOCAL_MACHINE\Software\Classes), where Windows also reads the user's own
// (HKEY_CURRENT_USER\Software\Classes). Here the user's classes become a registry link to the
// machine's, so a per-user registration is found as on Windows. For test prefixes only: what the
// user's classes held before is dropped. Does nothing when the link is there already.
#include <windows.h>

#include <cstdio>

namespace {

const wchar_t userClasses[] = L"Software\\Classes";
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

} // namespace

int main()
{
    if (linked())
        return 0;
    RegDeleteTreeW(HKEY_CURRENT_USER, userClasses);
    RegDeleteKeyW(HKEY_CURRENT_USER, userClasses);
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, userClasses, 0, nullptr, REG_OPTION_CREATE_LINK,
            KEY_ALL_ACCESS | KEY_CREATE_LINK, nullptr, &key, nullptr)
        != ERROR_SUCCESS) {
        std::fprintf(stderr, "wine-user-classes: the link cannot be made\n");
        return 1;
    }
    // A link's target is an NT path without its terminating zero.
    const LSTATUS status = RegSetValueExW(key, L"SymbolicLinkValue", 0, REG_LINK,
        reinterpret_cast<const BYTE *>(machineClasses), sizeof machineClasses - sizeof(wchar_t));
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || !linked()) {
        std::fprintf(stderr, "wine-user-classes: the link has no target\n");
        return 1;
    }
    return 0;
}
