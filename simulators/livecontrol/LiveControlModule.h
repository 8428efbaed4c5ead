#ifndef VESKAR_LIVECONTROL_LIVECONTROLMODULE_H
#define VESKAR_LIVECONTROL_LIVECONTROLMODULE_H

#include <windows.h>

#include <oaidl.h>

// What the control's objects share with the DLL that holds them.
namespace liveControlModule {

HINSTANCE instance();
// The DLL stays loaded while any of its objects lives or a client holds a lock.
void lock();
void unlock();
// The control's type library, loaded from the DLL's own resources; null when it cannot be.
// The caller gets a reference of its own.
ITypeLib *typeLibrary();

} // namespace liveControlModule

#endif // VESKAR_LIVECONTROL_LIVECONTROLMODULE_H
