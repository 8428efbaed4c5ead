#ifndef VESKAR_BENCH_SCREENWATCHER_H
#define VESKAR_BENCH_SCREENWATCHER_H

#include <QString>

#include <cstdint>

struct xcb_connection_t;

// Watches an X display for the first window being mapped and for the first drawing on the
// screen after it. With no window manager and no compositor on a private Xvfb, every top-level
// window shows up as a MapNotify of the root, and the DAMAGE extension reports every drawing
// into any window as damage of the root.
class ScreenWatcher
{
public:
    ScreenWatcher() = default;
    ~ScreenWatcher();
    ScreenWatcher(const ScreenWatcher &) = delete;
    ScreenWatcher &operator=(const ScreenWatcher &) = delete;

    // False when the display cannot be reached or lacks the DAMAGE extension.
    bool watch(const QString &display);
    // Drops what was seen so far, so the next wait sees only newer windows and drawings.
    void forget();
    // Waits until some window is mapped; false after `timeoutMs`.
    bool waitForMap(int timeoutMs);
    // Waits until something is drawn on the screen after the last map waited for (a new window's
    // first paint); false after `timeoutMs`.
    bool waitForPaint(int timeoutMs);

private:
    enum class Seen { Nothing, Map, Paint };
    // The next event within `timeoutMs`, as far as it matters here; Nothing on time-out.
    Seen next(int timeoutMs);

    xcb_connection_t *connection = nullptr;
    uint32_t damage = 0;
    uint8_t damageNotify = 0;
};

#endif // VESKAR_BENCH_SCREENWATCHER_H
