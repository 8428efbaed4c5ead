#ifndef VESKAR_ACTIVEXEVENTSINK_H
#define VESKAR_ACTIVEXEVENTSINK_H

#include "platform/ActiveXControl.h"
#include "platform/windows/ComObject.h"

#include <windows.h>

#include <oaidl.h>

// Receives the events of one event interface of a control: the one event it was made for goes
// to its handler, with the arguments in their declared order; the others are ignored. After
// detach() nothing reaches the handler, even from a control that still holds the sink.
class ActiveXEventSink final : public ComObject<IDispatch>
{
public:
    ActiveXEventSink(REFIID eventInterface, DISPID event, ActiveXControl::EventHandler handler);

    void detach();

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void **object) override;

    // IDispatch
    STDMETHODIMP GetTypeInfoCount(UINT *count) override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo **info) override;
    STDMETHODIMP GetIDsOfNames(
        REFIID iid, LPOLESTR *names, UINT count, LCID locale, DISPID *ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS *parameters,
        VARIANT *result, EXCEPINFO *exception, UINT *argumentError) override;

private:
    ~ActiveXEventSink() override = default;

    IID eventInterface;
    DISPID event;
    ActiveXControl::EventHandler handler;
};

#endif // VESKAR_ACTIVEXEVENTSINK_H
