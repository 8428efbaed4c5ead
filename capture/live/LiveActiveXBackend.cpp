/*
 * Passes the live detection calls to a hosted ActiveX control by method name and forwards its
 * status event as statusEvent. placeWindow has to supply a window before startVideo, which creates
 * the control if there is none. The other calls never create one and give false or empty text
 * without it.
 */
#include "capture/live/LiveActiveXBackend.h"

#include "core/ConsoleLine.h"
#include "platform/ActiveXControl.h"

namespace {

const char eventInterfaceName[] = "_DCommonLiveDetectEvents";
const char statusEventName[] = "LiveDetectStatusEvent";

void reportFailure(const QString &failure)
{
    consoleLine("livecontrol activex: ", failure);
}

} // namespace

LiveActiveXBackend::LiveActiveXBackend(const QString &classId)
    : classId(classId)
{
}

// The control's sinks are disconnected before it goes.
LiveActiveXBackend::~LiveActiveXBackend() = default;

bool LiveActiveXBackend::startVideo()
{
    if (!control && !createControl())
        return false;
    return callBool("StartVedio");
}

bool LiveActiveXBackend::startDetection()
{
    return callBool("StartFaceDetection");
}

bool LiveActiveXBackend::startLiveDetection()
{
    return callBool("StartLiveDetection");
}

bool LiveActiveXBackend::stopVideo()
{
    return callBool("StopVedio");
}

QString LiveActiveXBackend::qualifiedImage(int index)
{
    return call("GetQualifiedImageByIndex", { uint(index) }).toString();
}

void LiveActiveXBackend::placeWindow(WId newHost, const QSize &newSize)
{
    // A control belongs to the window it was created in, so a new host drops it and the next
    // startVideo creates another. With the same host it is kept and only resized.
    if (newHost != host)
        control.reset();
    host = newHost;
    size = newSize;
    if (control)
        control->resize(size);
}

// A control that raises no status event can still be called: the dialog's cancel ends it.
bool LiveActiveXBackend::createControl()
{
    if (!host) {
        reportFailure(QStringLiteral("control %1 has no window to show in").arg(classId));
        return false;
    }
    QString failure;
    control = createActiveXControl(host, classId, size, &failure);
    if (!control) {
        reportFailure(failure);
        return false;
    }
    // An event without arguments is forwarded as 0, since value(0) of an empty list converts to
    // that.
    const bool connected = control->connectEvent(
        QLatin1String(eventInterfaceName), QLatin1String(statusEventName),
        [this](const QVariantList &arguments) { emit statusEvent(arguments.value(0).toInt()); },
        &failure);
    if (!connected)
        reportFailure(failure);
    return true;
}

bool LiveActiveXBackend::callBool(const char *name)
{
    return call(name).toBool();
}

QVariant LiveActiveXBackend::call(const char *name, const QVariantList &arguments)
{
    // The invalid value reads as false through toBool and as empty text through toString.
    if (!control)
        return QVariant();
    QString failure;
    const QVariant result = control->call(name, arguments, &failure);
    // Only an invalid result counts as a failed call; a method that answers false returns a valid
    // value and writes no line.
    if (!result.isValid())
        reportFailure(failure);
    return result;
}
