#ifndef VESKAR_LIVEDETECTBACKENDFACTORY_H
#define VESKAR_LIVEDETECTBACKENDFACTORY_H

#include <QString>

#include <memory>

class LiveDetectBackend;

// The backend that conf.ini device/livecontrol names ("sim" when empty). An unknown name is
// reported with one line on standard output and gives no backend: a camera that does not start.
std::unique_ptr<LiveDetectBackend> createLiveDetectBackend(const QString &name);

#endif // VESKAR_LIVEDETECTBACKENDFACTORY_H
