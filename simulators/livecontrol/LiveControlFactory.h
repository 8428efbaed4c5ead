#ifndef VESKAR_LIVECONTROL_LIVECONTROLFACTORY_H
#define VESKAR_LIVECONTROL_LIVECONTROLFACTORY_H

#include <unknwn.h>

// Makes LiveDetectControl objects for CoCreateInstance.
class LiveControlFactory final : public IClassFactory
{
public:
    LiveControlFactory();

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void **object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IClassFactory
    STDMETHODIMP CreateInstance(IUnknown *outer, REFIID iid, void **object) override;
    STDMETHODIMP LockServer(BOOL lock) override;

private:
    ~LiveControlFactory();

    LONG references = 1;
};

#endif // VESKAR_LIVECONTROL_LIVECONTROLFACTORY_H
