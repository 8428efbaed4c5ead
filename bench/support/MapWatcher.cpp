/*
 * Listens on its own X connection for windows mapped directly under the root window. After watch()
 * has succeeded, events queue on that connection: forgetMaps() drops those left by earlier
 * programs, and waitForMap() consumes them up to the first map.
 */
#include "bench/support/MapWatcher.h"

#include <QDeadlineTimer>

#include <poll.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// True when the event is a window being mapped; the event is freed.
bool isMap(xcb_generic_event_t *event)
{
    // The top bit only marks an event sent by another client: 0x93 and 0x13 both count as a map.
    const bool map = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
    std::free(event);
    return map;
}

} // namespace

MapWatcher::~MapWatcher()
{
    if (connection)
        xcb_disconnect(connection);
}

bool MapWatcher::watch(const QString &display)
{
    connection = xcb_connect(display.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(connection))
        return false;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    // Requests are buffered; unflushed, the server might not report a window mapped soon after.
    xcb_flush(connection);
    return true;
}

void MapWatcher::forgetMaps()
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(connection))
        std::free(event);
}

bool MapWatcher::waitForMap(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // Empties xcb's own queue before sleeping, since events already read from the socket would
        // not wake poll().
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            if (isMap(event))
                return true;
        }
        pollfd descriptor { xcb_get_file_descriptor(connection), POLLIN, 0 };
        poll(&descriptor, 1, int(deadline.remainingTime()));
    }
    return false;
}
