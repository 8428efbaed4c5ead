#ifndef VESKAR_BENCH_VIRTUALDISPLAY_H
#define VESKAR_BENCH_VIRTUALDISPLAY_H

#include <QString>

#include <memory>

class QProcess;
struct xcb_connection_t;

// A private Xvfb for one benchmark, watched for windows being mapped: with no window manager
// on it, every top-level window a client maps shows up at once as a MapNotify of the root.
class VirtualDisplay
{
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    // Starts Xvfb on a display it picks itself; false when Xvfb is missing or does not start.
    bool start();
    QString name() const { return display; } // ":N"

    // Drops the map events seen so far, so the next wait sees only newer windows.
    void forgetMaps();
    // Waits until some window is mapped; false after `timeoutMs`.
    bool waitForMap(int timeoutMs);

private:
    std::unique_ptr<QProcess> server;
    xcb_connection_t *connection = nullptr;
    QString display;
};

#endif // VESKAR_BENCH_VIRTUALDISPLAY_H
