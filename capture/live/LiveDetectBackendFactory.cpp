/*
 * Turns a backend name into a new backend that the caller owns. The simulated one and the hosted
 * control are built in place; the camera is made by a function looked up in a library at run time,
 * so a program that never asks for it never loads that library.
 */
#include "capture/live/LiveDetectBackendFactory.h"

#include "capture/live/LiveActiveXBackend.h"
#include "capture/live/LiveSimBackend.h"
#include "core/ConsoleLine.h"
#include "platform/ActiveXControl.h"

#include <QCoreApplication>
#include <QLibrary>

namespace {

// The camera module beside the program, loaded on first use and kept for the process.
std::unique_ptr<LiveDetectBackend> loadCameraBackend()
{
    static QLibrary module(
        QCoreApplication::applicationDirPath() + QStringLiteral("/libveskar-camera"));
    using Maker = LiveDetectBackend *(*)();
    // Null both when the library does not load and when it lacks this symbol; errorString() in the
    // line below tells which.
    const auto make = reinterpret_cast<Maker>(module.resolve("veskarCreateCameraBackend"));
    if (!make) {
        consoleLine("camera module not loaded: ", module.errorString());
        return nullptr;
    }
    return std::unique_ptr<LiveDetectBackend>(make());
}

} // namespace

QString defaultLiveDetectBackend()
{
    return activeXControlsHosted() ? QStringLiteral("activex") : QStringLiteral("sim");
}

std::unique_ptr<LiveDetectBackend> createLiveDetectBackend(
    const QString &name, const QString &classId)
{
    const QString chosen = name.isEmpty() ? defaultLiveDetectBackend() : name;
    if (chosen == QLatin1String("sim"))
        return std::make_unique<LiveSimBackend>();
    if (chosen == QLatin1String("activex"))
        return std::make_unique<LiveActiveXBackend>(classId);
    if (chosen == QLatin1String("camera"))
        return loadCameraBackend();
    // An empty name never gets here, as both defaults are matched above. The comparison is
    // case-sensitive, so "Camera" does.
    consoleLine("livecontrol unknown: ", name);
    return nullptr;
}
