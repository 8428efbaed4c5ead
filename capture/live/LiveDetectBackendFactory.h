#ifndef VESKAR_LIVEDETECTBACKENDFACTORY_H
#define VESKAR_LIVEDETECTBACKENDFACTORY_H

#include <QString>

#include <memory>

class LiveDetectBackend;

// The backend when conf.ini device/livecontrol names none: the vendor's control ("activex") on
// Windows, the simulated camera ("sim") elsewhere.
QString defaultLiveDetectBackend();

// The backend that device/livecontrol names (the default when empty); "activex" hosts the
// control of class `classId`. An unknown name is reported with one line on standard output and
// gives no backend: a camera that does not start.
std::unique_ptr<LiveDetectBackend> createLiveDetectBackend(
    const QString &name, const QString &classId);

#endif // VESKAR_LIVEDETECTBACKENDFACTORY_H
