/*
 * Runs one WQL SELECT against the local WMI service and gathers the string values of a single
 * property. The query enters COM for the calling thread, connects to the namespace, executes the
 * text and then pulls the rows one by one into the caller's list. Small scope classes release the
 * interfaces and leave COM on every return path, so their order of declaration matters.
 */
#include "platform/windows/WmiQuery.h"

#include "platform/windows/ComVariant.h"

#include <QString>

#include <string>

#include <objbase.h>
#include <wbemidl.h>

namespace {

// Releases a COM interface when it goes.
template <typename Interface> class ComPointer
{
public:
    ComPointer() = default;
    ~ComPointer()
    {
        if (m_pointer)
            m_pointer->Release();
    }
    ComPointer(const ComPointer &) = delete;
    ComPointer &operator=(const ComPointer &) = delete;

    Interface *operator->() const { return m_pointer; }
    Interface *get() const { return m_pointer; }
    // The raw slot for a COM out-parameter. Use it only while the pointer is empty: an interface
    // already held would be overwritten without its Release.
    Interface **receive() { return &m_pointer; }

private:
    Interface *m_pointer = nullptr;
};

// COM for this thread while the query runs; a thread that has it already keeps its own.
class ComScope
{
public:
    ComScope()
        : m_result(CoInitializeEx(nullptr, COINIT_MULTITHREADED))
    {
    }
    ~ComScope()
    {
        if (SUCCEEDED(m_result))
            CoUninitialize();
    }
    // RPC_E_CHANGED_MODE means the thread already has COM in another apartment model. Calls work
    // there, but this attempt took no reference, so the destructor must not give one back.
    bool usable() const { return SUCCEEDED(m_result) || m_result == RPC_E_CHANGED_MODE; }

private:
    HRESULT m_result;
};

bool connect(ComPointer<IWbemServices> *services)
{
    ComPointer<IWbemLocator> locator;
    if (FAILED(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
            reinterpret_cast<void **>(locator.receive()))))
        return false;
    BSTR space = SysAllocString(L"ROOT\\CIMV2");
    const HRESULT connected = locator->ConnectServer(
        space, nullptr, nullptr, nullptr, 0, nullptr, nullptr, services->receive());
    SysFreeString(space);
    if (FAILED(connected))
        return false;
    // The process's own identity, as wmic uses it.
    return SUCCEEDED(CoSetProxyBlanket(services->get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE,
        nullptr, RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE));
}

void collect(IEnumWbemClassObject *rows, const wchar_t *property, QStringList *values)
{
    for (;;) {
        ComPointer<IWbemClassObject> row;
        ULONG returned = 0;
        // Past the last row Next answers WBEM_S_FALSE, which ends the loop just as an error does;
        // values gathered so far stay in the list.
        if (rows->Next(WBEM_INFINITE, 1, row.receive(), &returned) != WBEM_S_NO_ERROR
            || returned == 0)
            return;
        VARIANT value;
        VariantInit(&value);
        // Only strings are taken: a property that is null or comes as a number adds nothing, so
        // the list can be shorter than the number of rows.
        if (SUCCEEDED(row->Get(property, 0, &value, nullptr, nullptr)) && value.vt == VT_BSTR)
            values->append(comVariant::fromBstr(value.bstrVal));
        VariantClear(&value);
    }
}

} // namespace

bool queryWmiProperty(const wchar_t *className, const wchar_t *property, QStringList *values)
{
    // Declared before the interface pointers so that it is destroyed after them: each Release must
    // come before CoUninitialize.
    const ComScope com;
    if (!com.usable())
        return false;
    ComPointer<IWbemServices> services;
    if (!connect(&services))
        return false;
    const std::wstring query = std::wstring(L"SELECT ") + property + L" FROM " + className;
    BSTR language = SysAllocString(L"WQL");
    BSTR text = SysAllocString(query.c_str());
    ComPointer<IEnumWbemClassObject> rows;
    const HRESULT asked = services->ExecQuery(language, text,
        WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr, rows.receive());
    SysFreeString(text);
    SysFreeString(language);
    if (FAILED(asked))
        return false;
    collect(rows.get(), property, values);
    return true;
}
