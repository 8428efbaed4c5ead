/*
 * Answers a control's event calls as a minimal IDispatch. The control reaches Invoke with a
 * numeric event id; the matching one has its arguments converted and passed to the handler, and
 * other ids return success unheeded. Type information and name lookup are declined.
 */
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
    // The event interface is answered with the plain IDispatch pointer, because its events arrive
    // through Invoke.
    const bool offered = isOneOf(iid, { IID_IUnknown, IID_IDispatch, eventInterface });
    return handOut(offered ? static_cast<IDispatch *>(this) : nullptr, object);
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
    // For an event declared (a, b), rgvarg holds b, a; counting down from cArgs appends a first.
    QVariantList arguments;
    if (parameters) {
        // Automation passes the arguments last first.
        for (UINT at = parameters->cArgs; at > 0; --at)
            arguments.append(comVariant::toQVariant(parameters->rgvarg[at - 1]));
    }
    // The handler may detach this sink, so it runs from a copy.
    const ActiveXControl::EventHandler call = handler;
    // The handler may drop the control and with it the other references; this one keeps the sink
    // alive until the handler returns.
    AddRef();
    call(arguments);
    Release();
    return S_OK;
}
