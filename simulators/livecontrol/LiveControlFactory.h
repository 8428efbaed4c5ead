/*
 * Declares the class factory that DllGetClassObject hands out; both its lifetime and LockServer
 * count towards keeping the DLL loaded.
 */
#ifndef VESKAR_LIVECONTROL_LIVECONTROLFACTORY_H
#define VESKAR_LIVECONTROL_LIVECONTROLFACTORY_H

#include "platform/windows/ComObject.h"

#include <unknwn.h>

// Makes LiveDetectControl objects for CoCreateInstance.
class LiveControlFactory final : public ComObject<IClassFactory>
{
public:
    LiveControlFactory();

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void **object) override;

    // IClassFactory
    STDMETHODIMP CreateInstance(IUnknown *outer, REFIID iid, void **object) override;
    STDMETHODIMP LockServer(BOOL lock) override;

private:
    // Private, so holders end a factory with Release, not delete.
    ~LiveControlFactory() override;
};

#endif // VESKAR_LIVECONTROL_LIVECONTROLFACTORY_H
