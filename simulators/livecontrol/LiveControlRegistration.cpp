/*
 * Writes and removes the registry entries by which COM finds the control for the current user.
 * registerForUser takes the class id and library attributes from the DLL's own type library,
 * writes the class keys and then registers the library. unregisterForUser goes through the same
 * two parts, and needs the type library as well to know which class to remove.
 */
#include "LiveControlRegistration.h"

#include "LiveControlModule.h"
#include "LiveDetectControl.h"

#include <oleauto.h>
#include <olectl.h>

#include <string>

// oleaut32 exports these since Windows Vista; MinGW's headers do not declare them.
extern "C" HRESULT WINAPI RegisterTypeLibForUser(ITypeLib *, OLECHAR *, OLECHAR *);
extern "C" HRESULT WINAPI UnRegisterTypeLibForUser(REFGUID, WORD, WORD, LCID, SYSKIND);

namespace {

// OLEMISC_RECOMPOSEONRESIZE | CANTLINKINSIDE | INSIDEOUT | ACTIVATEWHENVISIBLE |
// SETCLIENTSITEFIRST, the usual flags of a windowed control.
const wchar_t miscStatus[] = L"131473";

std::wstring guidText(REFGUID guid)
{
    // A GUID in braces takes 38 characters and the terminating null one more, so 40 are enough.
    wchar_t text[40] = {};
    StringFromGUID2(guid, text, ARRAYSIZE(text));
    return text;
}

std::wstring classKey(REFCLSID classId)
{
    return L"Software\\Classes\\CLSID\\" + guidText(classId);
}

// A null `name` writes the key's default value. Missing parent keys are created on the way.
bool writeValue(const std::wstring &key, const wchar_t *name, const std::wstring &value)
{
    HKEY handle = nullptr;
    if (RegCreateKeyExW(
            HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr)
        != ERROR_SUCCESS)
        return false;
    // REG_SZ data is counted in bytes with its terminating null: "1.0" gives (3 + 1) * 2 = 8.
    const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    const LSTATUS status = RegSetValueExW(
        handle, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()), bytes);
    RegCloseKey(handle);
    return status == ERROR_SUCCESS;
}

bool modulePath(std::wstring *path)
{
    wchar_t buffer[MAX_PATH] = {};
    const DWORD length
        = GetModuleFileNameW(liveControlModule::instance(), buffer, ARRAYSIZE(buffer));
    // A length equal to the buffer size means a path cut short, which must not be registered as
    // the server.
    if (length == 0 || length >= ARRAYSIZE(buffer))
        return false;
    *path = buffer;
    return true;
}

// The first value that cannot be written ends the chain, and those before it stay. MiscStatus
// itself answers for aspects without a subkey; its subkey 1 is DVASPECT_CONTENT.
bool writeClassKeys(REFCLSID classId, REFGUID libraryId, const std::wstring &path)
{
    const std::wstring key = classKey(classId);
    return writeValue(key, nullptr, L"CommonLiveDetect Control")
        && writeValue(key + L"\\InprocServer32", nullptr, path)
        && writeValue(key + L"\\InprocServer32", L"ThreadingModel", L"Apartment")
        && writeValue(key + L"\\Control", nullptr, L"")
        && writeValue(key + L"\\MiscStatus", nullptr, L"0")
        && writeValue(key + L"\\MiscStatus\\1", nullptr, miscStatus)
        && writeValue(key + L"\\TypeLib", nullptr, guidText(libraryId))
        && writeValue(key + L"\\Version", nullptr, L"1.0");
}

struct LibraryAttributes
{
    GUID id;
    WORD major;
    WORD minor;
    LCID locale;
    SYSKIND system;
};

bool libraryAttributes(ITypeLib *library, LibraryAttributes *attributes)
{
    TLIBATTR *attr = nullptr;
    if (FAILED(library->GetLibAttr(&attr)))
        return false;
    *attributes = { attr->guid, attr->wMajorVerNum, attr->wMinorVerNum, attr->lcid, attr->syskind };
    // The structure belongs to the library, so its fields are copied out before it is given back.
    library->ReleaseTLibAttr(attr);
    return true;
}

} // namespace

namespace liveControlRegistration {

HRESULT registerForUser()
{
    CLSID classId;
    std::wstring path;
    ITypeLib *library = liveControlModule::typeLibrary();
    if (!library)
        return TYPE_E_CANTLOADLIBRARY;
    LibraryAttributes attributes;
    // Stands for a failure of any step up to the class keys; only the library's registration
    // reports SELFREG_E_TYPELIB.
    HRESULT result = SELFREG_E_CLASS;
    if (LiveDetectControl::classId(&classId) && modulePath(&path)
        && libraryAttributes(library, &attributes)
        && writeClassKeys(classId, attributes.id, path)) {
        result = RegisterTypeLibForUser(library, &path[0], nullptr);
        if (FAILED(result))
            result = SELFREG_E_TYPELIB;
    }
    library->Release();
    return result;
}

HRESULT unregisterForUser()
{
    CLSID classId;
    if (!LiveDetectControl::classId(&classId))
        return SELFREG_E_CLASS;
    const LSTATUS status = RegDeleteTreeW(HKEY_CURRENT_USER, classKey(classId).c_str());
    // A missing key counts as removed, so unregistering twice does not fail here.
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        return SELFREG_E_CLASS;
    ITypeLib *library = liveControlModule::typeLibrary();
    if (!library)
        return TYPE_E_CANTLOADLIBRARY;
    LibraryAttributes attributes;
    // The result is not looked at: a library that was not registered leaves the outcome S_OK.
    if (libraryAttributes(library, &attributes))
        UnRegisterTypeLibForUser(attributes.id, attributes.major, attributes.minor,
            attributes.locale, attributes.system);
    library->Release();
    return S_OK;
}

} // namespace liveControlRegistration
