#ifndef VESKAR_ACTIVEXCONTROL_H
#define VESKAR_ACTIVEXCONTROL_H

#include <QSize>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <qwindowdefs.h>

#include <functional>
#include <memory>

// An ActiveX control hosted in a native child window of the client, called by the names of its
// type library. Lives and is called on the GUI thread; its events arrive there too, while the
// event loop runs. Where the system has no ActiveX, no control can be created.
class ActiveXControl
{
public:
    using EventHandler = std::function<void(const QVariantList &arguments)>;

    virtual ~ActiveXControl() = default;

    // Calls method `name` with `arguments`; the result converted to bool, a whole number or
    // text. An invalid result, with one line in `*failure`, when the control lacks the method,
    // refuses the arguments or raises an error.
    virtual QVariant call(const char *name, const QVariantList &arguments, QString *failure) = 0;

    // Passes every `eventName` event of the control's event interface `interfaceName` to
    // `handler` until the control goes. False, with the reason in `*failure`, when the control
    // has no such interface or event or refuses the connection.
    virtual bool connectEvent(const QString &interfaceName, const QString &eventName,
        EventHandler handler, QString *failure)
        = 0;

    // The control's window fills its host window, which now has `size`.
    virtual void resize(const QSize &size) = 0;
};

// Whether this system hosts ActiveX controls at all (a camera vendor's control is reached so).
bool activeXControlsHosted();

// The control of class `classId` (its CLSID in braces) in a new child window of `hostWindow`
// that covers `size`. Null, with the reason in `*failure`, when it cannot be created: not
// registered, failing to start, or no ActiveX on this system.
std::unique_ptr<ActiveXControl> createActiveXControl(
    WId hostWindow, const QString &classId, const QSize &size, QString *failure);

#endif // VESKAR_ACTIVEXCONTROL_H
