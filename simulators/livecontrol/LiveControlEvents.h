#ifndef VESKAR_LIVECONTROL_LIVECONTROLEVENTS_H
#define VESKAR_LIVECONTROL_LIVECONTROLEVENTS_H

#include "platform/windows/ComObject.h"

#include <ocidl.h>
#include <olectl.h>

#include <vector>

// The control's connection point for _DCommonLiveDetectEvents: keeps the advised sinks and
// raises LiveDetectStatusEvent on each of them. A separate COM object, as a connection point's
// identity must be; one still held after its control went is disconnected.
class LiveControlEvents final : public ComObject<IConnectionPoint>
{
public:
    explicit LiveControlEvents(IConnectionPointContainer *container);

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void **object) override;

    // IConnectionPoint
    STDMETHODIMP GetConnectionInterface(IID *iid) override;
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer **container) override;
    STDMETHODIMP Advise(IUnknown *sink, DWORD *cookie) override;
    STDMETHODIMP Unadvise(DWORD cookie) override;
    STDMETHODIMP EnumConnections(IEnumConnections **connections) override;

    // Raises LiveDetectStatusEvent(value). A sink may unadvise, or stop the control, while it
    // handles the event.
    void raiseStatus(long value);
    // The container goes: every sink is released.
    void disconnect();

private:
    struct Connection
    {
        DWORD cookie;
        IDispatch *sink;
    };

    ~LiveControlEvents() override;

    IConnectionPointContainer *container;
    std::vector<Connection> connections;
    DWORD lastCookie = 0;
};

#endif // VESKAR_LIVECONTROL_LIVECONTROLEVENTS_H
