/*
 * Keeps the sinks a container has advised and passes each status value of the control on to them
 * through IDispatch. Advise adds a connection that owns one reference to its sink, Unadvise takes
 * it out by cookie, and raiseStatus walks over a copy of the list, because a sink may change the
 * list while it runs. The control calls disconnect before it drops its own reference, so a client
 * that still holds this object finds neither sinks nor a container.
 */
#include "LiveControlEvents.h"

#include "CommonLiveDetect.h"
#include "LiveControlModule.h"
#include "LiveSimSettings.h"

namespace {

// The dispatch id under which a sink's Invoke gets the event.
const DISPID liveDetectStatusEventId = 1;

} // namespace

// `container` is kept without a reference: the control owns this object, and a reference back
// would keep both alive for good. disconnect clears the pointer instead.
LiveControlEvents::LiveControlEvents(IConnectionPointContainer *container)
    : container(container)
{
    liveControlModule::lock();
}

LiveControlEvents::~LiveControlEvents()
{
    // Finds an empty list when the control has disconnected already.
    disconnect();
    liveControlModule::unlock();
}

STDMETHODIMP LiveControlEvents::QueryInterface(REFIID iid, void **object)
{
    const bool offered = isOneOf(iid, { IID_IUnknown, IID_IConnectionPoint });
    return handOut(offered ? static_cast<IConnectionPoint *>(this) : nullptr, object);
}

STDMETHODIMP LiveControlEvents::GetConnectionInterface(IID *iid)
{
    if (!iid)
        return E_POINTER;
    *iid = DIID__DCommonLiveDetectEvents;
    return S_OK;
}

STDMETHODIMP LiveControlEvents::GetConnectionPointContainer(IConnectionPointContainer **result)
{
    if (!result)
        return E_POINTER;
    *result = container;
    // After disconnect the caller gets a null container and this error.
    if (!container)
        return E_UNEXPECTED;
    container->AddRef();
    return S_OK;
}

// A sink is taken for the event interface itself or, as most containers offer, plain IDispatch.
STDMETHODIMP LiveControlEvents::Advise(IUnknown *sink, DWORD *cookie)
{
    if (!sink || !cookie)
        return E_POINTER;
    *cookie = 0;
    IDispatch *dispatch = nullptr;
    // Whichever query succeeds leaves a reference in `dispatch`, which becomes the connection's
    // own.
    if (FAILED(sink->QueryInterface(DIID__DCommonLiveDetectEvents, (void **)&dispatch))
        && FAILED(sink->QueryInterface(IID_IDispatch, (void **)&dispatch)))
        return CONNECT_E_CANNOTCONNECT;
    // Cookies count up from 1, so the 0 set above never names the first connection.
    connections.push_back({ ++lastCookie, dispatch });
    LiveSimSettings::appendToCallLog(L"Advise");
    *cookie = lastCookie;
    return S_OK;
}

STDMETHODIMP LiveControlEvents::Unadvise(DWORD cookie)
{
    for (auto at = connections.begin(); at != connections.end(); ++at) {
        if (at->cookie == cookie) {
            IDispatch *sink = at->sink;
            // The entry goes before its sink is released, since Release can run the client's code
            // and that may come back here.
            connections.erase(at);
            sink->Release();
            LiveSimSettings::appendToCallLog(L"Unadvise");
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

STDMETHODIMP LiveControlEvents::EnumConnections(IEnumConnections **connections)
{
    if (connections)
        *connections = nullptr;
    return E_NOTIMPL;
}

// With sinks 1, 2 and 3, if sink 1 unadvises sink 2, sink 2 is skipped and 3 is still called. A
// sink advised meanwhile waits for the next event.
void LiveControlEvents::raiseStatus(long value)
{
    // Sinks may go while one of them runs: each is held for its call, and one that has been
    // unadvised meanwhile is not called any more.
    std::vector<Connection> called = connections;
    for (const Connection &connection : called)
        connection.sink->AddRef();
    // A sink may release the control, and with it the control's reference to this object.
    AddRef();
    for (const Connection &connection : called) {
        bool stillAdvised = false;
        for (const Connection &current : connections)
            stillAdvised = stillAdvised || current.cookie == connection.cookie;
        if (!stillAdvised)
            continue;
        VARIANTARG argument;
        VariantInit(&argument);
        argument.vt = VT_I4;
        argument.lVal = value;
        DISPPARAMS parameters = { &argument, nullptr, 1, 0 };
        // The result is ignored, so a failing sink does not keep the event from the others.
        connection.sink->Invoke(liveDetectStatusEventId, IID_NULL, LOCALE_USER_DEFAULT,
            DISPATCH_METHOD, &parameters, nullptr, nullptr, nullptr);
    }
    for (const Connection &connection : called)
        connection.sink->Release();
    Release();
}

void LiveControlEvents::disconnect()
{
    std::vector<Connection> released;
    // The list is emptied first: a sink that calls Unadvise while it is released finds no
    // connection, and a raiseStatus still under way skips the rest.
    released.swap(connections);
    for (const Connection &connection : released)
        connection.sink->Release();
    container = nullptr;
}
