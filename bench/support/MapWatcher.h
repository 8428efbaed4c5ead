#ifndef VESKAR_BENCH_MAPWATCHER_H
#define VESKAR_BENCH_MAPWATCHER_H

#include <QString>

struct xcb_connection_t;

// Watches an X display for windows being mapped: with no window manager on a private Xvfb,
// every top-level window a client maps shows up at once as a MapNotify of the root.
class MapWatcher
{
public:
    MapWatcher() = default;
    ~MapWatcher();
    MapWatcher(const MapWatcher &) = delete;
    MapWatcher &operator=(const MapWatcher &) = delete;

    // False when the display cannot be reached.
    bool watch(const QString &display);
    // Drops the map events seen so far, so the next wait sees only newer windows.
    void forgetMaps();
    // Waits until some window is mapped; false after `timeoutMs`.
    bool waitForMap(int timeoutMs);

private:
    xcb_connection_t *connection = nullptr;
};

#endif // VESKAR_BENCH_MAPWATCHER_H
