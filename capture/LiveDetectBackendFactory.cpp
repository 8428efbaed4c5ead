#include "capture/LiveDetectBackendFactory.h"

#include "app/ConsoleLine.h"
#include "capture/LiveSimBackend.h"

std::unique_ptr<LiveDetectBackend> createLiveDetectBackend(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String("sim"))
        return std::make_unique<LiveSimBackend>();
    consoleLine("livecontrol unknown: ", name);
    return nullptr;
}
