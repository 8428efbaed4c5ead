/*
 * Creates and initialises one control for each request, and counts the factory itself and its
 * clients' locks in the module's lock count, which decides whether the DLL may unload.
 */
#include "LiveControlFactory.h"

#include "LiveControlModule.h"
#include "LiveDetectControl.h"

#include <new>

LiveControlFactory::LiveControlFactory()
{
    liveControlModule::lock();
}

LiveControlFactory::~LiveControlFactory()
{
    liveControlModule::unlock();
}

STDMETHODIMP LiveControlFactory::QueryInterface(REFIID iid, void **object)
{
    const bool offered = isOneOf(iid, { IID_IUnknown, IID_IClassFactory });
    return handOut(offered ? static_cast<IClassFactory *>(this) : nullptr, object);
}

STDMETHODIMP LiveControlFactory::CreateInstance(IUnknown *outer, REFIID iid, void **object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    LiveDetectControl *control = new (std::nothrow) LiveDetectControl;
    if (!control)
        return E_OUTOFMEMORY;
    HRESULT result = control->initialize();
    if (SUCCEEDED(result))
        result = control->QueryInterface(iid, object);
    // Drops the reference held since construction: after success the caller's own remains, after a
    // failed initialize or QueryInterface the control is destroyed here.
    control->Release();
    return result;
}

STDMETHODIMP LiveControlFactory::LockServer(BOOL lock)
{
    if (lock)
        liveControlModule::lock();
    else
        liveControlModule::unlock();
    return S_OK;
}
