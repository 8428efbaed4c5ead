/*
 * Turns an X connection's event stream into maps and paints that a caller can wait for with a time
 * limit. watch() must succeed first, since the other calls use its connection and the damage event
 * number it works out. Both waits draw on next(), which takes events off one shared queue, so
 * whatever one wait passes over is gone for the next.
 */
#include "bench/support/ScreenWatcher.h"

#include <QDeadlineTimer>

#include <poll.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdlib>

ScreenWatcher::~ScreenWatcher()
{
    // xcb_connect never returns null, so a connection that failed in watch() is released here too.
    if (connection)
        xcb_disconnect(connection);
}

bool ScreenWatcher::watch(const QString &display)
{
    connection = xcb_connect(display.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(connection))
        return false;
    const xcb_query_extension_reply_t *extension
        = xcb_get_extension_data(connection, &xcb_damage_id);
    if (!extension || !extension->present)
        return false;
    // The server assigns extension event numbers at run time, so this one cannot be a constant.
    damageNotify = extension->first_event + XCB_DAMAGE_NOTIFY;
    // The server takes no damage request before the version is agreed.
    std::free(xcb_damage_query_version_reply(
        connection, xcb_damage_query_version(connection, 1, 1), nullptr));

    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    damage = xcb_generate_id(connection);
    // An event for every drawing: with the level that reports only a change from no damage, a
    // drawing that came between a report and its acknowledgement would go unseen.
    xcb_damage_create(connection, damage, screen->root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb_flush(connection);
    return !xcb_connection_has_error(connection);
}

void ScreenWatcher::forget()
{
    // A round trip, so every event the server sent before is here to drop.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    while (xcb_generic_event_t *event = xcb_poll_for_event(connection))
        std::free(event);
}

ScreenWatcher::Seen ScreenWatcher::next(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // The queue comes before poll(): xcb may already have read events off the socket, and
        // poll() would not report those.
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            const uint8_t type = event->response_type & 0x7f;
            std::free(event);
            if (type == XCB_MAP_NOTIFY)
                return Seen::Map;
            if (type == damageNotify)
                return Seen::Paint;
        }
        if (deadline.hasExpired())
            return Seen::Nothing;
        pollfd descriptor { xcb_get_file_descriptor(connection), POLLIN, 0 };
        poll(&descriptor, 1, int(deadline.remainingTime()));
    }
}

bool ScreenWatcher::waitForMap(int timeoutMs)
{
    // One deadline covers all rounds: a paint seen after 30 of 100 ms leaves 70 ms for the map.
    const QDeadlineTimer deadline(timeoutMs);
    for (Seen seen = next(timeoutMs); seen != Seen::Nothing;
         seen = next(int(deadline.remainingTime()))) {
        // Paints that come before the map are dropped here, so a following waitForPaint() reports
        // a later one.
        if (seen == Seen::Map)
            return true;
    }
    return false;
}

bool ScreenWatcher::waitForPaint(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (Seen seen = next(int(deadline.remainingTime())); seen != Seen::Nothing;
         seen = next(int(deadline.remainingTime()))) {
        if (seen == Seen::Paint)
            return true;
    }
    return false;
}
