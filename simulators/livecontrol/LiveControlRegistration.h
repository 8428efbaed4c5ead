#ifndef VESKAR_LIVECONTROL_LIVECONTROLREGISTRATION_H
#define VESKAR_LIVECONTROL_LIVECONTROLREGISTRATION_H

#include <windows.h>

// Registers the control for the current user only (HKEY_CURRENT_USER\Software\Classes), so
// regsvr32 needs no administrator: its class, the DLL as its in-process server and its type
// library.
namespace liveControlRegistration {

HRESULT registerForUser();
// Removes what registerForUser wrote; a control that was not registered is not an error.
HRESULT unregisterForUser();

} // namespace liveControlRegistration

#endif // VESKAR_LIVECONTROL_LIVECONTROLREGISTRATION_H
