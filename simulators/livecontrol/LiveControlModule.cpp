/*
 * Holds the DLL's entry points and what its objects share: the module handle and the lock count.
 * DllMain stores the handle at load, and the type library, window classes and registration all
 * depend on it. DllGetClassObject hands out a factory only for the class id found in the type
 * library. Objects and LockServer move the count that DllCanUnloadNow reads.
 */
#include "LiveControlModule.h"

// The interface ids of the type library are defined here, once for the DLL.
#include <initguid.h>

#include "CommonLiveDetect.h"
#include "LiveControlFactory.h"
#include "LiveControlRegistration.h"
#include "LiveDetectControl.h"

namespace {

HINSTANCE moduleInstance = nullptr;
LONG moduleLocks = 0;

} // namespace

namespace liveControlModule {

HINSTANCE instance()
{
    return moduleInstance;
}

void lock()
{
    InterlockedIncrement(&moduleLocks);
}

void unlock()
{
    InterlockedDecrement(&moduleLocks);
}

ITypeLib *typeLibrary()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(moduleInstance, path, ARRAYSIZE(path));
    // A path that does not fit is cut off and reported with the full buffer size, 260, so that
    // length is refused too.
    if (length == 0 || length >= ARRAYSIZE(path))
        return nullptr;
    ITypeLib *library = nullptr;
    if (FAILED(LoadTypeLibEx(path, REGKIND_NONE, &library)))
        return nullptr;
    return library;
}

} // namespace liveControlModule

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        moduleInstance = instance;
        DisableThreadLibraryCalls(instance);
    } else if (reason == DLL_PROCESS_DETACH) {
        // Windows keeps a DLL's window classes after it unloads, and their procedures would then
        // point to code that is gone.
        LiveDetectControl::unregisterWindowClasses();
    }
    return TRUE;
}

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID classId, REFIID iid, void **object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    CLSID controlClass;
    if (!LiveDetectControl::classId(&controlClass) || !IsEqualCLSID(classId, controlClass))
        return CLASS_E_CLASSNOTAVAILABLE;
    LiveControlFactory *factory = new LiveControlFactory;
    const HRESULT result = factory->QueryInterface(iid, object);
    factory->Release();
    return result;
}

extern "C" HRESULT WINAPI DllCanUnloadNow()
{
    return moduleLocks == 0 ? S_OK : S_FALSE;
}

extern "C" HRESULT WINAPI DllRegisterServer()
{
    return liveControlRegistration::registerForUser();
}

extern "C" HRESULT WINAPI DllUnregisterServer()
{
    return liveControlRegistration::unregisterForUser();
}
