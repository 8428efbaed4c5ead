#ifndef VESKAR_COMOBJECT_H
#define VESKAR_COMOBJECT_H

#include <windows.h>

#include <unknwn.h>

#include <initializer_list>

// The IUnknown part every COM object of ours shares: a reference count that starts at one and
// deletes the object at zero, and the end of QueryInterface. Plain Win32, no Qt, so the
// substitute control is built on it as well as the client.
template <typename... Interfaces> class ComObject : public Interfaces...
{
public:
    STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&references); }

    STDMETHODIMP_(ULONG) Release() override
    {
        const LONG left = InterlockedDecrement(&references);
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~ComObject() = default;

    static bool isOneOf(REFIID iid, std::initializer_list<IID> offered)
    {
        for (const IID &one : offered) {
            if (IsEqualIID(iid, one))
                return true;
        }
        return false;
    }

    // Hands out `found`, this object as the interface asked for, with a reference of its own;
    // null when the object does not have that interface.
    static HRESULT handOut(IUnknown *found, void **object)
    {
        if (!object)
            return E_POINTER;
        *object = found;
        if (!found)
            return E_NOINTERFACE;
        found->AddRef();
        return S_OK;
    }

private:
    LONG references = 1;
};

#endif // VESKAR_COMOBJECT_H
