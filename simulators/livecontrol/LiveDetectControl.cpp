/*
 * Implements an ActiveX control that simulates a camera with live detection, answering calls as
 * its settings say. Invoke checks a call against the type library; invokeCall logs it, reads the
 * settings afresh and starts or stops the video or detection. Both run on timers of a message-only
 * window, so events come even without a view: the frame timer repaints, the event timer raises one
 * configured status per tick through LiveControlEvents. The container places the view through
 * DoVerb and removes it through InPlaceDeactivate. initialize must succeed first, as it makes the
 * type information, timer window and connection point the others use.
 */
#include "LiveDetectControl.h"

#include "CommonLiveDetect.h"
#include "ControlImage.h"
#include "LiveControlEvents.h"
#include "LiveControlModule.h"
#include "LiveSimSettings.h"

#include <olectl.h>

namespace {

const wchar_t viewClass[] = L"VeskarLiveControlView";
const wchar_t timerClass[] = L"VeskarLiveControlTimer";
const UINT_PTR frameTimer = 1;
const UINT_PTR eventTimer = 2;
// At most 1000 / 100 = 10 repaints a second.
const UINT frameIntervalMs = 100;

// The dispatch ids of _DLiveDetect in the type library.
enum Method : DISPID {
    StartVedio = 1,
    StopVedio = 2,
    StartFaceDetection = 3,
    StartLiveDetection = 4,
    GetQualifiedImageByIndex = 5,
};

// The classes are shared by all controls of the DLL, so one that an earlier control registered
// counts as success.
bool registerWindowClass(const wchar_t *name, WNDPROC procedure, UINT style)
{
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    if (GetClassInfoExW(liveControlModule::instance(), name, &windowClass))
        return true;
    windowClass.style = style;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = liveControlModule::instance();
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = name;
    return RegisterClassExW(&windowClass) != 0;
}

// The type information of kind `kind` in the DLL's type library; null when there is none.
ITypeInfo *typeInfoOfKind(TYPEKIND kind, REFGUID guid)
{
    ITypeLib *library = liveControlModule::typeLibrary();
    if (!library)
        return nullptr;
    ITypeInfo *found = nullptr;
    if (kind != TKIND_COCLASS) {
        library->GetTypeInfoOfGuid(guid, &found);
    } else {
        // For a coclass `guid` is not used: the first one in the library is taken, which keeps the
        // control's class id in the type library alone.
        for (UINT at = 0; !found && at < library->GetTypeInfoCount(); ++at) {
            TYPEKIND itsKind;
            if (SUCCEEDED(library->GetTypeInfoType(at, &itsKind)) && itsKind == TKIND_COCLASS)
                library->GetTypeInfo(at, &found);
        }
    }
    library->Release();
    return found;
}

// DISP_E_EXCEPTION sends the caller to `exception` for the details, and the two strings there
// become the caller's to free. A caller that passed no structure gets the code alone.
HRESULT raised(EXCEPINFO *exception, const wchar_t *call)
{
    if (exception) {
        ZeroMemory(exception, sizeof *exception);
        exception->bstrSource = SysAllocString(L"CommonLiveDetect");
        const std::wstring text = std::wstring(L"simulated failure of ") + call;
        exception->bstrDescription = SysAllocString(text.c_str());
        exception->scode = E_FAIL;
    }
    return DISP_E_EXCEPTION;
}

// Any id outside the four cases gets the image method's name; Invoke has already refused ids that
// the type library lacks.
const wchar_t *methodName(DISPID id)
{
    switch (id) {
    case StartVedio:
        return L"StartVedio";
    case StopVedio:
        return L"StopVedio";
    case StartFaceDetection:
        return L"StartFaceDetection";
    case StartLiveDetection:
        return L"StartLiveDetection";
    default:
        return L"GetQualifiedImageByIndex";
    }
}

} // namespace

LiveDetectControl::LiveDetectControl()
{
    liveControlModule::lock();
}

// Also cleans up after an initialize that failed halfway, hence the null checks. Destroying the
// timer window ends its timers, so no tick can reach the control afterwards. `events` is
// disconnected before it is released, because a client may still hold it. The module lock goes
// last, as the DLL must stay loaded until then.
LiveDetectControl::~LiveDetectControl()
{
    LiveSimSettings::appendToCallLog(L"Released");
    InPlaceDeactivate();
    SetClientSite(nullptr);
    if (timerWindow)
        DestroyWindow(timerWindow);
    if (events) {
        events->disconnect();
        events->Release();
    }
    if (dispatchInfo)
        dispatchInfo->Release();
    if (classInfo)
        classInfo->Release();
    liveControlModule::unlock();
}

// On failure, what has been made so far is left to the destructor, which runs when the factory
// releases the control.
HRESULT LiveDetectControl::initialize()
{
    dispatchInfo = typeInfoOfKind(TKIND_DISPATCH, DIID__DLiveDetect);
    classInfo = typeInfoOfKind(TKIND_COCLASS, GUID_NULL);
    if (!dispatchInfo || !classInfo)
        return TYPE_E_CANTLOADLIBRARY;
    if (!registerWindowClass(timerClass, timerProcedure, 0))
        return HRESULT_FROM_WIN32(GetLastError());
    // A message-only window is never shown and needs no parent from the container, so timers work
    // before activation and after the view is gone.
    timerWindow = CreateWindowExW(0, timerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
        liveControlModule::instance(), nullptr);
    if (!timerWindow)
        return HRESULT_FROM_WIN32(GetLastError());
    SetWindowLongPtrW(timerWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    events = new LiveControlEvents(this);
    return S_OK;
}

// The one source of the class id for registration, DllGetClassObject and GetClassID. `*classId` is
// left untouched when the result is false.
bool LiveDetectControl::classId(CLSID *classId)
{
    ITypeInfo *info = typeInfoOfKind(TKIND_COCLASS, GUID_NULL);
    if (!info)
        return false;
    TYPEATTR *attributes = nullptr;
    const bool found = SUCCEEDED(info->GetTypeAttr(&attributes));
    if (found) {
        *classId = attributes->guid;
        info->ReleaseTypeAttr(attributes);
    }
    info->Release();
    return found;
}

void LiveDetectControl::unregisterWindowClasses()
{
    UnregisterClassW(viewClass, liveControlModule::instance());
    UnregisterClassW(timerClass, liveControlModule::instance());
}

// The control has several COM bases, each with an IUnknown of its own. Each cast picks the table
// of methods the caller asked for, and IUnknown is always answered through IDispatch, so that
// comparing IUnknown pointers identifies the object. IOleWindow and IPersist are served by the
// interfaces derived from them.
STDMETHODIMP LiveDetectControl::QueryInterface(REFIID iid, void **object)
{
    IUnknown *found = nullptr;
    if (isOneOf(iid, { IID_IUnknown, IID_IDispatch, DIID__DLiveDetect }))
        found = static_cast<IDispatch *>(this);
    else if (IsEqualIID(iid, IID_IOleObject))
        found = static_cast<IOleObject *>(this);
    else if (isOneOf(iid, { IID_IOleWindow, IID_IOleInPlaceObject }))
        found = static_cast<IOleInPlaceObject *>(this);
    else if (IsEqualIID(iid, IID_IOleControl))
        found = static_cast<IOleControl *>(this);
    else if (IsEqualIID(iid, IID_IConnectionPointContainer))
        found = static_cast<IConnectionPointContainer *>(this);
    else if (IsEqualIID(iid, IID_IProvideClassInfo))
        found = static_cast<IProvideClassInfo *>(this);
    else if (isOneOf(iid, { IID_IPersist, IID_IPersistStreamInit }))
        found = static_cast<IPersistStreamInit *>(this);
    return handOut(found, object);
}

STDMETHODIMP LiveDetectControl::GetTypeInfoCount(UINT *count)
{
    if (!count)
        return E_POINTER;
    *count = 1;
    return S_OK;
}

STDMETHODIMP LiveDetectControl::GetTypeInfo(UINT index, LCID, ITypeInfo **info)
{
    if (!info)
        return E_POINTER;
    *info = nullptr;
    if (index != 0)
        return DISP_E_BADINDEX;
    dispatchInfo->AddRef();
    *info = dispatchInfo;
    return S_OK;
}

// Names are those of the type library: a method it lacks is unknown.
STDMETHODIMP LiveDetectControl::GetIDsOfNames(
    REFIID, LPOLESTR *names, UINT count, LCID, DISPID *ids)
{
    return DispGetIDsOfNames(dispatchInfo, names, count, ids);
}

STDMETHODIMP LiveDetectControl::Invoke(DISPID id, REFIID iid, LCID, WORD flags,
    DISPPARAMS *parameters, VARIANT *result, EXCEPINFO *exception, UINT *argumentError)
{
    if (!IsEqualIID(iid, IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    if (!(flags & DISPATCH_METHOD))
        return DISP_E_MEMBERNOTFOUND;
    // Only what the type library describes can be called.
    BSTR name = nullptr;
    UINT names = 0;
    // Asking for the name is only a test that the library has this id; the name itself is freed at
    // once.
    if (FAILED(dispatchInfo->GetNames(id, &name, 1, &names)) || names == 0)
        return DISP_E_MEMBERNOTFOUND;
    SysFreeString(name);
    if (!parameters)
        return E_INVALIDARG;
    if (argumentError)
        *argumentError = 0;
    // The control may be released by a container while it handles the call.
    AddRef();
    const HRESULT outcome = invokeCall(id, parameters, result, exception);
    Release();
    return outcome;
}

// The call is logged before its arguments are checked, so a call with a wrong count appears in the
// log too. Settings are read on each call, so a change takes effect without a new control.
HRESULT LiveDetectControl::invokeCall(
    DISPID id, DISPPARAMS *parameters, VARIANT *result, EXCEPINFO *exception)
{
    LiveSimSettings::appendToCallLog(methodName(id));
    const UINT expected = id == GetQualifiedImageByIndex ? 1 : 0;
    if (parameters->cArgs != expected || parameters->cNamedArgs != 0)
        return DISP_E_BADPARAMCOUNT;
    const LiveSimSettings settings = LiveSimSettings::read();
    if (id == GetQualifiedImageByIndex) {
        VARIANT index;
        VariantInit(&index);
        // Script clients may pass the index as another type: the string "0" becomes 0, while text
        // that is no number gives a type mismatch.
        if (FAILED(VariantChangeType(&index, &parameters->rgvarg[0], 0, VT_UI4)))
            return DISP_E_TYPEMISMATCH;
        std::wstring text;
        std::string bytes;
        // Only index 0 has an image. Index 1, or an image file that cannot be read, gives an empty
        // string and still S_OK.
        if (index.ulVal == 0 && controlImage::fileBytes(settings.image, &bytes))
            text = controlImage::wrappedBase64(bytes);
        if (result) {
            VariantInit(result);
            result->vt = VT_BSTR;
            result->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        }
        return S_OK;
    }
    // The setting for StopVedio is the starting value; both detection methods share one setting.
    LiveSimSettings::Result answer = settings.stopVideo;
    if (id == StartVedio)
        answer = settings.startVideo;
    else if (id == StartFaceDetection || id == StartLiveDetection)
        answer = settings.startDetection;
    if (answer == LiveSimSettings::Result::Raises)
        return raised(exception, methodName(id));
    // Stays false when the settings ask for a plain failure: the call then returns S_OK with
    // VARIANT_FALSE and changes nothing, unlike the raised failure above.
    bool done = false;
    if (answer == LiveSimSettings::Result::Succeeds) {
        if (id == StartVedio)
            done = startVideo();
        else if (id == StopVedio)
            done = stopVideo();
        else
            done = startDetection();
    }
    if (result) {
        VariantInit(result);
        result->vt = VT_BOOL;
        result->boolVal = done ? VARIANT_TRUE : VARIANT_FALSE;
    }
    return S_OK;
}

bool LiveDetectControl::startVideo()
{
    // A start while the camera runs keeps `startedAt`, so the picture goes on without a jump, and
    // still reports success.
    if (!running) {
        running = true;
        startedAt = GetTickCount();
        SetTimer(timerWindow, frameTimer, frameIntervalMs, nullptr);
        paintView();
    }
    return true;
}

// Every start begins the configured sequence again.
bool LiveDetectControl::startDetection()
{
    const LiveSimSettings settings = LiveSimSettings::read();
    sequence = settings.events;
    nextEvent = 0;
    detecting = true;
    // Setting a timer with an id in use replaces it, so a repeated start also waits a full
    // interval before its first event.
    SetTimer(timerWindow, eventTimer, settings.intervalMs, nullptr);
    return true;
}

// Succeeds even when nothing runs. `sequence` and `nextEvent` stay as they are, since
// startDetection sets both again.
bool LiveDetectControl::stopVideo()
{
    running = false;
    detecting = false;
    KillTimer(timerWindow, frameTimer);
    KillTimer(timerWindow, eventTimer);
    paintView();
    return true;
}

void LiveDetectControl::raiseNextEvent()
{
    // The timer ends one tick after the last value: with two values and an interval of 500 ms,
    // they are raised at about 500 and 1000 ms and the timer is stopped at 1500. `detecting` stays
    // true, so the view keeps its detection frame until stopVideo.
    if (nextEvent >= sequence.size()) {
        KillTimer(timerWindow, eventTimer);
        return;
    }
    // The value is copied and the index moved on before the sinks run. One that starts detection
    // again sets `nextEvent` to 0, and an increment after the call would skip the first value of
    // the new sequence.
    const long value = sequence[nextEvent++];
    // A sink may stop the camera, start detection again or release the control meanwhile.
    AddRef();
    events->raiseStatus(value);
    Release();
}

void LiveDetectControl::onTimer(UINT_PTR timer)
{
    if (timer == eventTimer)
        raiseNextEvent();
    else if (timer == frameTimer)
        paintView();
}

// Only marks the view for repainting; the drawing happens in viewProcedure on WM_PAINT. Without a
// view there is nothing to do.
void LiveDetectControl::paintView()
{
    if (view)
        InvalidateRect(view, nullptr, FALSE);
}

STDMETHODIMP LiveDetectControl::SetClientSite(IOleClientSite *site)
{
    // The new site is referenced before the old one is released, so setting the same site again
    // cannot destroy it in between.
    if (site)
        site->AddRef();
    if (clientSite)
        clientSite->Release();
    clientSite = site;
    return S_OK;
}

STDMETHODIMP LiveDetectControl::GetClientSite(IOleClientSite **site)
{
    if (!site)
        return E_POINTER;
    *site = clientSite;
    if (clientSite)
        clientSite->AddRef();
    return S_OK;
}

// Only the window and the in-place site go; the camera and detection timers run on until stopVideo
// or the destructor.
STDMETHODIMP LiveDetectControl::Close(DWORD)
{
    return InPlaceDeactivate();
}

STDMETHODIMP LiveDetectControl::GetMoniker(DWORD, DWORD, IMoniker **moniker)
{
    if (moniker)
        *moniker = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP LiveDetectControl::GetClipboardData(DWORD, IDataObject **data)
{
    if (data)
        *data = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP LiveDetectControl::DoVerb(
    LONG verb, LPMSG, IOleClientSite *site, LONG, HWND parent, LPCRECT position)
{
    switch (verb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_INPLACEACTIVATE:
    case OLEIVERB_UIACTIVATE:
        // Containers may leave the site out of the call and rely on the one given to
        // SetClientSite.
        return activateInPlace(site ? site : clientSite, parent, position);
    case OLEIVERB_HIDE:
        if (view)
            ShowWindow(view, SW_HIDE);
        return S_OK;
    default:
        // A success code: the verb is unknown, but the call is not an error.
        return OLEOBJ_S_INVALIDVERB;
    }
}

// Creates the control's window in the container's, where the in-place site places it.
HRESULT LiveDetectControl::activateInPlace(IOleClientSite *site, HWND parent, LPCRECT position)
{
    // An active control is only moved and shown again, without another round of calls to the site.
    if (view) {
        if (position)
            SetObjectRects(position, position);
        ShowWindow(view, SW_SHOW);
        return S_OK;
    }
    if (!site || FAILED(site->QueryInterface(IID_IOleInPlaceSite, (void **)&inPlaceSite)))
        return E_NOINTERFACE;
    // Compared with S_OK because S_FALSE, the site's way to refuse, would pass a SUCCEEDED test.
    if (inPlaceSite->CanInPlaceActivate() != S_OK) {
        inPlaceSite->Release();
        inPlaceSite = nullptr;
        return E_FAIL;
    }
    inPlaceSite->OnInPlaceActivate();
    HWND siteWindow = nullptr;
    // The site's own window takes precedence over the `parent` passed to DoVerb.
    if (SUCCEEDED(inPlaceSite->GetWindow(&siteWindow)) && siteWindow)
        parent = siteWindow;
    RECT place = {};
    RECT clip = {};
    IOleInPlaceFrame *frame = nullptr;
    IOleInPlaceUIWindow *document = nullptr;
    OLEINPLACEFRAMEINFO frameInfo = {};
    frameInfo.cb = sizeof frameInfo;
    if (SUCCEEDED(inPlaceSite->GetWindowContext(&frame, &document, &place, &clip, &frameInfo))) {
        // Frame and document come with references that are not needed here; the call is made for
        // `place`.
        if (frame)
            frame->Release();
        if (document)
            document->Release();
    } else if (parent) {
        GetClientRect(parent, &place);
    }
    // A position given by the caller overrides the one from the site or the parent's client area.
    if (position)
        place = *position;
    if (!parent || !registerWindowClass(viewClass, viewProcedure, CS_HREDRAW | CS_VREDRAW))
        return E_FAIL;
    view = CreateWindowExW(0, viewClass, L"CommonLiveDetect",
        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, place.left, place.top, place.right - place.left,
        place.bottom - place.top, parent, nullptr, liveControlModule::instance(), nullptr);
    if (!view)
        return HRESULT_FROM_WIN32(GetLastError());
    // Set only after creation, so messages sent during CreateWindowExW find no control;
    // viewProcedure checks for that.
    SetWindowLongPtrW(view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return S_OK;
}

STDMETHODIMP LiveDetectControl::EnumVerbs(IEnumOLEVERB **verbs)
{
    if (verbs)
        *verbs = nullptr;
    return OLE_S_USEREG;
}

STDMETHODIMP LiveDetectControl::GetUserClassID(CLSID *id)
{
    return GetClassID(id);
}

STDMETHODIMP LiveDetectControl::SetExtent(DWORD aspect, SIZEL *size)
{
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (!size)
        return E_POINTER;
    // Stored for GetExtent only. The window's size changes through SetObjectRects.
    extent = *size;
    return S_OK;
}

STDMETHODIMP LiveDetectControl::GetExtent(DWORD aspect, SIZEL *size)
{
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (!size)
        return E_POINTER;
    *size = extent;
    return S_OK;
}

STDMETHODIMP LiveDetectControl::Advise(IAdviseSink *, DWORD *connection)
{
    if (connection)
        *connection = 0;
    return OLE_E_ADVISENOTSUPPORTED;
}

STDMETHODIMP LiveDetectControl::EnumAdvise(IEnumSTATDATA **advise)
{
    if (advise)
        *advise = nullptr;
    return OLE_E_ADVISENOTSUPPORTED;
}

// The same flags as the registered MiscStatus value, 1 + 16 + 128 + 256 + 131072 = 131473; a
// change here needs the same change in the registration.
STDMETHODIMP LiveDetectControl::GetMiscStatus(DWORD aspect, DWORD *status)
{
    if (!status)
        return E_POINTER;
    *status = aspect == DVASPECT_CONTENT ? OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE
            | OLEMISC_INSIDEOUT | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST
                                         : 0;
    return S_OK;
}

STDMETHODIMP LiveDetectControl::GetWindow(HWND *window)
{
    if (!window)
        return E_POINTER;
    *window = view;
    return view ? S_OK : E_FAIL;
}

STDMETHODIMP LiveDetectControl::InPlaceDeactivate()
{
    if (view) {
        HWND window = view;
        // Cleared before DestroyWindow, whose WM_DESTROY comes back into viewProcedure, and before
        // the site is told, so a nested call finds nothing left to do.
        view = nullptr;
        DestroyWindow(window);
    }
    if (inPlaceSite) {
        IOleInPlaceSite *site = inPlaceSite;
        inPlaceSite = nullptr;
        site->OnInPlaceDeactivate();
        site->Release();
    }
    return S_OK;
}

// The second rectangle, the clipping one, is not used. Without a view the call succeeds and the
// position is not kept.
STDMETHODIMP LiveDetectControl::SetObjectRects(LPCRECT position, LPCRECT)
{
    if (!position)
        return E_POINTER;
    if (view)
        MoveWindow(view, position->left, position->top, position->right - position->left,
            position->bottom - position->top, TRUE);
    return S_OK;
}

STDMETHODIMP LiveDetectControl::GetControlInfo(CONTROLINFO *info)
{
    if (!info)
        return E_POINTER;
    info->hAccel = nullptr;
    info->cAccel = 0;
    info->dwFlags = 0;
    return S_OK;
}

STDMETHODIMP LiveDetectControl::EnumConnectionPoints(IEnumConnectionPoints **points)
{
    if (points)
        *points = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP LiveDetectControl::FindConnectionPoint(REFIID iid, IConnectionPoint **point)
{
    if (!point)
        return E_POINTER;
    *point = nullptr;
    // The event interface is the only one offered, and since EnumConnectionPoints is not
    // implemented, a container has to ask for it by id.
    if (!IsEqualIID(iid, DIID__DCommonLiveDetectEvents))
        return CONNECT_E_NOCONNECTION;
    events->AddRef();
    *point = events;
    return S_OK;
}

STDMETHODIMP LiveDetectControl::GetClassInfo(ITypeInfo **info)
{
    if (!info)
        return E_POINTER;
    classInfo->AddRef();
    *info = classInfo;
    return S_OK;
}

STDMETHODIMP LiveDetectControl::GetClassID(CLSID *id)
{
    if (!id)
        return E_POINTER;
    return classId(id) ? S_OK : E_FAIL;
}

STDMETHODIMP LiveDetectControl::GetSizeMax(ULARGE_INTEGER *size)
{
    if (!size)
        return E_POINTER;
    size->QuadPart = 0;
    return S_OK;
}

LRESULT CALLBACK LiveDetectControl::viewProcedure(HWND window, UINT message, WPARAM w, LPARAM l)
{
    auto *control = reinterpret_cast<LiveDetectControl *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_ERASEBKGND:
        // Reports the background as erased, leaving all drawing to WM_PAINT, so frames do not
        // flash in between.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint and EndPaint run even without a control: they mark the area as drawn, and
        // without them WM_PAINT would keep coming.
        HDC dc = BeginPaint(window, &paint);
        RECT area;
        GetClientRect(window, &area);
        // The unsigned difference stays right when GetTickCount wraps: started at 0xFFFFFF00 and
        // now 0x100 gives 0x200, or 512 ms.
        if (control)
            control->picture.paint(dc, area, control->running, control->detecting,
                GetTickCount() - control->startedAt);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_DESTROY:
        // Destroyed with the container's window: the control is no longer in place.
        if (control && control->view == window)
            control->view = nullptr;
        // Later messages to this window no longer find the control, which may be gone by then.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, w, l);
}

LRESULT CALLBACK LiveDetectControl::timerProcedure(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_TIMER) {
        auto *control
            = reinterpret_cast<LiveDetectControl *>(GetWindowLongPtrW(window, GWLP_USERDATA));
        // onTimer may release the control through a sink, so it is not touched after the call.
        if (control)
            control->onTimer(w);
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
}
