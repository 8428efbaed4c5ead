/*
 * Declares an ActiveX control with a window of its own. A container creates the object, runs
 * initialize() and hands over a client site, and DoVerb carries the parent window and position for
 * showing it. Method calls arrive through IDispatch, and events leave through the connection
 * point. A large part of the OLE surface is answered inline with fixed results, since the control
 * has no moniker, no saved state and no advisory connections to manage.
 */
#ifndef VESKAR_LIVECONTROL_LIVEDETECTCONTROL_H
#define VESKAR_LIVECONTROL_LIVEDETECTCONTROL_H

#include "ControlPicture.h"
#include "platform/windows/ComObject.h"

#include <windows.h>

#include <ocidl.h>
#include <oleidl.h>

#include <vector>

// A pointer is all this header holds, so the full type is needed just where the object is created
// or used.
class LiveControlEvents;

// The substitute CommonLiveDetect control: the vendor's dispatch interface, answered as the
// client's simulated camera answers (conf.ini [livesim]), its status event through a connection
// point, and a window of its own in the container that shows the picture of ControlPicture.
class LiveDetectControl final
    : public ComObject<IDispatch, IOleObject, IOleInPlaceObject, IOleControl,
          IConnectionPointContainer, IProvideClassInfo, IPersistStreamInit>
{
public:
    // Construction cannot return an HRESULT, so the steps that may fail sit in initialize(), which
    // has to run before the object is handed out.
    LiveDetectControl();
    // Loads the type information and makes the event timer's window; the object is unusable
    // when this fails.
    HRESULT initialize();

    // The class id in the DLL's type library.
    static bool classId(CLSID *classId);
    // Windows keeps a DLL's window classes registered after the DLL unloads, and a leftover class
    // would point at a procedure that is gone. A class cannot be unregistered while a window of it
    // still exists, so the windows go first.
    static void unregisterWindowClasses();

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void **object) override;

    // IDispatch (_DLiveDetect)
    STDMETHODIMP GetTypeInfoCount(UINT *count) override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo **info) override;
    STDMETHODIMP GetIDsOfNames(
        REFIID iid, LPOLESTR *names, UINT count, LCID locale, DISPID *ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS *parameters,
        VARIANT *result, EXCEPINFO *exception, UINT *argumentError) override;

    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite *site) override;
    STDMETHODIMP GetClientSite(IOleClientSite **site) override;
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP Close(DWORD saveOption) override;
    STDMETHODIMP SetMoniker(DWORD, IMoniker *) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker **moniker) override;
    STDMETHODIMP InitFromData(IDataObject *, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject **data) override;
    STDMETHODIMP DoVerb(
        LONG verb, LPMSG, IOleClientSite *site, LONG, HWND parent, LPCRECT position) override;
    STDMETHODIMP EnumVerbs(IEnumOLEVERB **verbs) override;
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID *classId) override;
    // OLE_S_USEREG sends the caller to the registry for the user type name.
    STDMETHODIMP GetUserType(DWORD, LPOLESTR *) override { return OLE_S_USEREG; }
    STDMETHODIMP SetExtent(DWORD aspect, SIZEL *size) override;
    STDMETHODIMP GetExtent(DWORD aspect, SIZEL *size) override;
    STDMETHODIMP Advise(IAdviseSink *, DWORD *connection) override;
    // Unadvise has no connection to end, hence the fixed error for whatever number is passed.
    STDMETHODIMP Unadvise(DWORD) override { return OLE_E_NOCONNECTION; }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA **advise) override;
    STDMETHODIMP GetMiscStatus(DWORD aspect, DWORD *status) override;
    STDMETHODIMP SetColorScheme(LOGPALETTE *) override { return E_NOTIMPL; }

    // IOleWindow, IOleInPlaceObject
    STDMETHODIMP GetWindow(HWND *window) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP InPlaceDeactivate() override;
    STDMETHODIMP UIDeactivate() override { return S_OK; }
    // Both rectangles are in client coordinates of the parent window.
    STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT clip) override;
    STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }

    // IOleControl
    STDMETHODIMP GetControlInfo(CONTROLINFO *info) override;
    STDMETHODIMP OnMnemonic(MSG *) override { return E_NOTIMPL; }
    STDMETHODIMP OnAmbientPropertyChange(DISPID) override { return S_OK; }
    // Accepted without recording anything, so a container's freeze does not hold events back.
    STDMETHODIMP FreezeEvents(BOOL) override { return S_OK; }

    // IConnectionPointContainer
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints **points) override;
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint **point) override;

    // IProvideClassInfo
    STDMETHODIMP GetClassInfo(ITypeInfo **info) override;

    // IPersist, IPersistStreamInit: the control keeps no state of its own.
    STDMETHODIMP GetClassID(CLSID *classId) override;
    // S_FALSE means "not dirty", so a container has no reason to save. Load and Save succeed
    // without touching the stream.
    STDMETHODIMP IsDirty() override { return S_FALSE; }
    STDMETHODIMP Load(LPSTREAM) override { return S_OK; }
    STDMETHODIMP Save(LPSTREAM, BOOL) override { return S_OK; }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER *size) override;
    STDMETHODIMP InitNew() override { return S_OK; }

private:
    // Private, so the object cannot live on the stack or be deleted from outside; its end comes
    // through the reference count.
    ~LiveDetectControl() override;

    // Takes the same site, parent and position that DoVerb receives.
    HRESULT activateInPlace(IOleClientSite *site, HWND parent, LPCRECT position);
    // DISPPARAMS holds positional arguments last first: rgvarg[0] is the final argument of the
    // call.
    HRESULT invokeCall(DISPID id, DISPPARAMS *parameters, VARIANT *result, EXCEPINFO *exception);
    // A bool can carry the Succeeds and Fails results of LiveSimSettings but not Raises, which has
    // to end Invoke with an error.
    bool startVideo();
    bool startDetection();
    bool stopVideo();
    void raiseNextEvent();
    void onTimer(UINT_PTR timer);
    void paintView();

    // Static because Windows passes a callback no object; the instance has to be found from the
    // window handle.
    static LRESULT CALLBACK viewProcedure(HWND window, UINT message, WPARAM w, LPARAM l);
    static LRESULT CALLBACK timerProcedure(HWND window, UINT message, WPARAM w, LPARAM l);

    // The interface pointers here are raw, so nothing releases them automatically and each
    // reference held needs its own Release.
    ITypeInfo *dispatchInfo = nullptr;
    ITypeInfo *classInfo = nullptr;
    LiveControlEvents *events = nullptr;
    IOleClientSite *clientSite = nullptr;
    IOleInPlaceSite *inPlaceSite = nullptr;
    HWND view = nullptr;
    // Separate from the view: initialize() makes it, so timing events does not depend on the
    // control having been activated in a container.
    HWND timerWindow = nullptr;
    // OLE extents count hundredths of a millimetre: 182.83 by 127.26 mm, about 691 by 481 pixels
    // at 96 dpi.
    SIZEL extent = { 18283, 12726 };
    ControlPicture picture;

    bool running = false;
    bool detecting = false;
    DWORD startedAt = 0;
    std::vector<long> sequence;
    size_t nextEvent = 0;
};

#endif // VESKAR_LIVECONTROL_LIVEDETECTCONTROL_H
