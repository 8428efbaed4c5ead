#include "platform/windows/ActiveXEventSink.h"

#include "platform/windows/ComVariant.h"

ActiveXEventSink::ActiveXEventSink(
    REFIID eventInterface, DISPID event, ActiveXControl::EventHandler handler)
    : eventInterface(eventInterface)
    , event(event)
    , handler(std::move(handler))
{
}

void ActiveXEventSink::detach()
{
    handler = nullptr;
}

STDMETHODIMP ActiveXEventSink::QueryInterface(REFIID iid, void **object)
{
    if (!object)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)
        || IsEqualIID(iid, eventInterface)) {
        *object = static_cast<IDispatch *>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) ActiveXEventSink::AddRef()
{
    return InterlockedIncrement(&references);
}

STDMETHODIMP_(ULONG) ActiveXEventSink::Release()
{
    const LONG left = InterlockedDecrement(&references);
    if (left == 0)
        delete this;
    return left;
}

STDMETHODIMP ActiveXEventSink::GetTypeInfoCount(UINT *count)
{
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

STDMETHODIMP ActiveXEventSink::GetTypeInfo(UINT, LCID, ITypeInfo **info)
{
    if (info)
        *info = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP ActiveXEventSink::GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *)
{
    return E_NOTIMPL;
}

STDMETHODIMP ActiveXEventSink::Invoke(
    DISPID id, REFIID, LCID, WORD, DISPPARAMS *parameters, VARIANT *result, EXCEPINFO *, UINT *)
{
    if (result)
        VariantInit(result);
    if (id != event || !handler)
        return S_OK;
    QVariantList arguments;
    if (parameters) {
        // Automation passes the arguments last first.
        for (UINT at = parameters->cArgs; at > 0; --at)
            arguments.append(comVariant::toQVariant(parameters->rgvarg[at - 1]));
    }
    // The handler may detach this sink, so it runs from a copy.
    const ActiveXControl::EventHandler call = handler;
    AddRef();
    call(arguments);
    Release();
    return S_OK;
}
