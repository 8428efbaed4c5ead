/*
 * Maps a configured name to a new backend that the caller owns; the match is case-sensitive, so
 * "Camera" counts as unknown.
 */
#include "capture/LiveDetectBackendFactory.h"

#include "app/ConsoleLine.h"
#include "capture/LiveSimBackend.h"
#include "capture/camera/CameraBackend.h"

std::unique_ptr<LiveDetectBackend> createLiveDetectBackend(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String("sim"))
        return std::make_unique<LiveSimBackend>();
    if (name == QLatin1String("camera"))
        return std::make_unique<CameraBackend>();
    consoleLine("livecontrol unknown: ", name);
    return nullptr;
}
