/*
 * Hosts an ActiveX control in a child window and lets Qt code call its methods and receive its
 * events by name. createActiveXControl initializes OLE, creates ATL's container window and passes
 * window and dispatch pointer to ActiveXControlWindows, which gives them up in its destructor.
 * Calls go through IDispatch; connectEvent finds an event in the control's type library and
 * connects a new sink for it. OLE and the window belong to the calling thread, so the control has
 * to be destroyed on the thread that created it.
 */
#include "platform/ActiveXControl.h"

#include "platform/windows/ActiveXEventSink.h"
#include "platform/windows/ComVariant.h"

#include <windows.h>

#include <ocidl.h>
#include <ole2.h>

#include <vector>

namespace {

using AtlAxWinInitFunction = BOOL(WINAPI *)();
using AtlAxGetControlFunction = HRESULT(WINAPI *)(HWND, IUnknown **);

// ATL's control container, atl.dll, which Windows ships: loaded once, on first use, so a
// system without it fails to create controls instead of refusing to start the client.
struct AtlContainer
{
    AtlAxGetControlFunction getControl = nullptr;
    bool ready = false;
};

// GetProcAddress's result as the function it is; through void (*)() as GCC asks.
template <typename Function> Function resolve(HMODULE module, const char *name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

const AtlContainer &atlContainer()
{
    // The static keeps the first outcome, a failed load included, for the life of the process.
    // atl.dll stays loaded because getControl points into it.
    static const AtlContainer container = [] {
        AtlContainer loaded;
        HMODULE atl = LoadLibraryW(L"atl.dll");
        if (!atl)
            return loaded;
        const auto init = resolve<AtlAxWinInitFunction>(atl, "AtlAxWinInit");
        loaded.getControl = resolve<AtlAxGetControlFunction>(atl, "AtlAxGetControl");
        // init() runs only when both functions were found. It registers the AtlAxWin window class,
        // without which the CreateWindowExW in createActiveXControl would fail.
        loaded.ready = init && loaded.getControl && init();
        return loaded;
    }();
    return container;
}

QString hresultText(HRESULT result)
{
    // HRESULT is signed, so the cast keeps a failure from printing as a negative number: E_FAIL,
    // -2147467259, becomes 0x80004005.
    return QStringLiteral("0x%1").arg(quint32(result), 8, 16, QLatin1Char('0'));
}

// Why CoCreateInstance of `classId` fails, asked once the container could not create it.
QString creationFailure(const QString &classId)
{
    CLSID id;
    if (FAILED(CLSIDFromString(reinterpret_cast<LPCOLESTR>(classId.utf16()), &id)))
        return QStringLiteral("control %1 is not a class id").arg(classId);
    IClassFactory *factory = nullptr;
    // Asking for the class factory gives a reason without creating a second control. A class whose
    // factory is obtained also ends in the last message, with a success code in the brackets.
    const HRESULT result = CoGetClassObject(id, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, nullptr,
        IID_IClassFactory, reinterpret_cast<void **>(&factory));
    if (factory)
        factory->Release();
    if (result == REGDB_E_CLASSNOTREG)
        return QStringLiteral("control %1 is not registered").arg(classId);
    return QStringLiteral("control %1 did not start (%2)").arg(classId, hresultText(result));
}

// The text of an Invoke error, with the control's own description when it raised one.
QString invokeFailure(const char *name, HRESULT result, EXCEPINFO &exception)
{
    // Only DISP_E_EXCEPTION means that the control filled in the EXCEPINFO. Its three strings then
    // belong to the caller, which is why they are freed below.
    if (result != DISP_E_EXCEPTION)
        return QStringLiteral("%1 failed (%2)").arg(QLatin1String(name), hresultText(result));
    // A control may put off filling in the texts until asked, so this has to run before the
    // description is read.
    if (exception.pfnDeferredFillIn)
        exception.pfnDeferredFillIn(&exception);
    const QString description = comVariant::fromBstr(exception.bstrDescription);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    return QStringLiteral("%1 raised an error: %2").arg(QLatin1String(name), description);
}

class ActiveXControlWindows final : public ActiveXControl
{
public:
    ActiveXControlWindows(HWND window, IDispatch *dispatch);
    ~ActiveXControlWindows() override;

    QVariant call(const char *name, const QVariantList &arguments, QString *failure) override;
    bool connectEvent(const QString &interfaceName, const QString &eventName, EventHandler handler,
        QString *failure) override;
    void resize(const QSize &size) override;

private:
    // One advised sink. The connection owns a reference to both the point and the sink, and the
    // cookie is what Unadvise needs to end this very connection.
    struct Connection
    {
        IConnectionPoint *point;
        DWORD cookie;
        ActiveXEventSink *sink;
    };

    ITypeInfo *typeInfoNamed(const QString &name);

    HWND window;
    IDispatch *dispatch;
    std::vector<Connection> connections;
};

// Takes over the caller's reference to dispatch without adding one, as well as the window and the
// caller's OleInitialize; the destructor releases all three.
ActiveXControlWindows::ActiveXControlWindows(HWND window, IDispatch *dispatch)
    : window(window)
    , dispatch(dispatch)
{
}

// The sinks are disconnected before the control goes, so no event reaches a handler after.
ActiveXControlWindows::~ActiveXControlWindows()
{
    for (const Connection &connection : connections) {
        connection.point->Unadvise(connection.cookie);
        connection.point->Release();
        connection.sink->detach();
        connection.sink->Release();
    }
    dispatch->Release();
    // Destroyed with its host window already when that went first.
    if (IsWindow(window))
        DestroyWindow(window);
    // Comes last, since releasing the control and destroying its container window still need OLE.
    // It balances the OleInitialize in createActiveXControl.
    OleUninitialize();
}

QVariant ActiveXControlWindows::call(
    const char *name, const QVariantList &arguments, QString *failure)
{
    std::wstring wideName = QString::fromLatin1(name).toStdWString();
    LPOLESTR names[] = { &wideName[0] };
    DISPID id = DISPID_UNKNOWN;
    HRESULT result = dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(result)) {
        *failure = QStringLiteral("%1 is not a method of the control (%2)")
                       .arg(QLatin1String(name), hresultText(result));
        return QVariant();
    }
    // Automation takes the arguments last first.
    std::vector<VARIANT> values;
    // For arguments (a, b, c) values becomes c, b, a. Each VARIANT may own a string, so all are
    // cleared after the call whether it succeeded or not.
    for (auto at = arguments.crbegin(); at != arguments.crend(); ++at)
        values.push_back(comVariant::fromQVariant(*at));
    DISPPARAMS parameters = { values.empty() ? nullptr : values.data(), nullptr,
        static_cast<UINT>(values.size()), 0 };
    VARIANT answer;
    VariantInit(&answer);
    EXCEPINFO exception = {};
    UINT wrongArgument = 0;
    // Held for the call: an event raised inside it may lead the client to drop the control.
    IDispatch *called = dispatch;
    called->AddRef();
    // This object may be gone when Invoke returns, so the code from here on uses only locals and
    // parameters, never a member.
    result = called->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters,
        &answer, &exception, &wrongArgument);
    called->Release();
    for (VARIANT &value : values)
        VariantClear(&value);
    if (FAILED(result)) {
        *failure = invokeFailure(name, result, exception);
        return QVariant();
    }
    const QVariant converted = comVariant::toQVariant(answer);
    VariantClear(&answer);
    // An answer of VT_EMPTY, as from a method that returns nothing, or of a type toQVariant does
    // not convert is reported as a failure too.
    if (!converted.isValid())
        *failure = QStringLiteral("%1 returned no usable value").arg(QLatin1String(name));
    return converted;
}

// The type description named `name` in the control's type library.
ITypeInfo *ActiveXControlWindows::typeInfoNamed(const QString &name)
{
    // Any type description of the control will do here, since it only leads to the library that
    // contains it. The class description is tried first, then the one behind the dispatch
    // interface.
    ITypeInfo *own = nullptr;
    IProvideClassInfo *classInfo = nullptr;
    if (SUCCEEDED(dispatch->QueryInterface(
            IID_IProvideClassInfo, reinterpret_cast<void **>(&classInfo)))) {
        classInfo->GetClassInfo(&own);
        classInfo->Release();
    }
    if (!own)
        dispatch->GetTypeInfo(0, LOCALE_USER_DEFAULT, &own);
    if (!own)
        return nullptr;
    ITypeLib *library = nullptr;
    UINT index = 0;
    const HRESULT result = own->GetContainingTypeLib(&library, &index);
    own->Release();
    if (FAILED(result))
        return nullptr;
    ITypeInfo *found = nullptr;
    // Stops at the first name that matches, case included. The description found carries a
    // reference that the caller must release.
    for (UINT at = 0; !found && at < library->GetTypeInfoCount(); ++at) {
        BSTR itsName = nullptr;
        if (SUCCEEDED(library->GetDocumentation(int(at), &itsName, nullptr, nullptr, nullptr))) {
            if (comVariant::fromBstr(itsName) == name)
                library->GetTypeInfo(at, &found);
            SysFreeString(itsName);
        }
    }
    library->Release();
    return found;
}

bool ActiveXControlWindows::connectEvent(
    const QString &interfaceName, const QString &eventName, EventHandler handler, QString *failure)
{
    ITypeInfo *events = typeInfoNamed(interfaceName);
    if (!events) {
        *failure = QStringLiteral("the control has no event interface %1").arg(interfaceName);
        return false;
    }
    std::wstring wideName = eventName.toStdWString();
    LPOLESTR names[] = { &wideName[0] };
    MEMBERID event = MEMBERID_NIL;
    TYPEATTR *attributes = nullptr;
    // Stays IID_NULL unless both lookups below succeed, so the one test after them covers an
    // unknown event name and unreadable attributes alike.
    IID eventInterface = IID_NULL;
    if (SUCCEEDED(events->GetIDsOfNames(names, 1, &event))
        && SUCCEEDED(events->GetTypeAttr(&attributes))) {
        eventInterface = attributes->guid;
        events->ReleaseTypeAttr(attributes);
    }
    events->Release();
    if (IsEqualIID(eventInterface, IID_NULL)) {
        *failure = QStringLiteral("%1 is not an event of %2").arg(eventName, interfaceName);
        return false;
    }
    IConnectionPointContainer *container = nullptr;
    IConnectionPoint *point = nullptr;
    HRESULT result = dispatch->QueryInterface(
        IID_IConnectionPointContainer, reinterpret_cast<void **>(&container));
    if (SUCCEEDED(result)) {
        // The point is looked up by the interface id from the type library; the control may
        // describe an interface there and still offer no connection point for it.
        result = container->FindConnectionPoint(eventInterface, &point);
        container->Release();
    }
    if (FAILED(result)) {
        *failure = QStringLiteral("the control raises no %1 (%2)")
                       .arg(interfaceName, hresultText(result));
        return false;
    }
    // The sink starts with one reference, which is ours; a control that accepts it takes its own.
    // On refusal, releasing ours deletes the sink.
    auto *sink = new ActiveXEventSink(eventInterface, event, std::move(handler));
    DWORD cookie = 0;
    result = point->Advise(sink, &cookie);
    if (FAILED(result)) {
        *failure = QStringLiteral("the control refused a sink for %1 (%2)")
                       .arg(interfaceName, hresultText(result));
        point->Release();
        sink->Release();
        return false;
    }
    // Each successful call adds a connection of its own, even for a second event of the same
    // interface. All of them last until the destructor.
    connections.push_back({ point, cookie, sink });
    return true;
}

void ActiveXControlWindows::resize(const QSize &size)
{
    // The position is relative to the host window's client area, so the control stays in its top
    // left corner.
    MoveWindow(window, 0, 0, size.width(), size.height(), TRUE);
}

} // namespace

bool activeXControlsHosted()
{
    return true;
}

std::unique_ptr<ActiveXControl> createActiveXControl(
    WId hostWindow, const QString &classId, const QSize &size, QString *failure)
{
    // Succeeds with S_FALSE when the thread has OLE already, and that counts as well: each success
    // needs one OleUninitialize, on every way out below. It fails on a thread that was initialized
    // as multithreaded.
    const HRESULT initialized = OleInitialize(nullptr);
    if (FAILED(initialized)) {
        *failure
            = QStringLiteral("OLE unavailable on this thread (%1)").arg(hresultText(initialized));
        return nullptr;
    }
    const AtlContainer &atl = atlContainer();
    if (!atl.ready) {
        OleUninitialize();
        *failure = QStringLiteral("ATL's control container (atl.dll) unavailable");
        return nullptr;
    }
    // The container window creates the control named by its text when it is created.
    HWND window = CreateWindowExW(0, L"AtlAxWin", reinterpret_cast<LPCWSTR>(classId.utf16()),
        WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, size.width(),
        size.height(), reinterpret_cast<HWND>(hostWindow), nullptr, GetModuleHandleW(nullptr),
        nullptr);
    if (!window) {
        *failure = QStringLiteral("no container window for control %1 (error %2)")
                       .arg(classId)
                       .arg(GetLastError());
        OleUninitialize();
        return nullptr;
    }
    IUnknown *control = nullptr;
    IDispatch *dispatch = nullptr;
    // The container hands out a reference of its own, released once the dispatch interface has
    // been asked for. The window can exist without a control, so its handle alone proves nothing.
    if (SUCCEEDED(atl.getControl(window, &control)) && control) {
        control->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&dispatch));
        control->Release();
    }
    // The control pointer is already released and is only compared with null here, to tell a
    // control without IDispatch from one that was never created.
    if (!dispatch) {
        *failure = control ? QStringLiteral("control %1 has no dispatch interface").arg(classId)
                           : creationFailure(classId);
        DestroyWindow(window);
        OleUninitialize();
        return nullptr;
    }
    return std::make_unique<ActiveXControlWindows>(window, dispatch);
}
