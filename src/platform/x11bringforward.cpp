/*
 * Asks the window manager, over Qt's own XCB connection, to raise a program window and activate it
 * as if the user had chosen it. X11BringForward finds the window's root from its geometry. It
 * sends a _NET_WM_STATE request (add ABOVE) through SendToRoot, restacks the window itself, then
 * sends _NET_ACTIVE_WINDOW the same way. The activation carries a server timestamp that
 * ServerTimeNow reads on a second, short-lived connection, so Qt's event queue is left alone.
 * Atoms come from X11Atom, and a message whose atom cannot be had is skipped.
 */
#include "platform/x11bringforward.h"
#include "platform/x11atom.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The server's time now: a property written on a window of a connection of its own, whose
// change the server reports with its time (Qt's connection hands its events to Qt alone).
// 0 when it cannot be had.
xcb_timestamp_t ServerTimeNow()
{
    // A private connection to the default display, so the event waited for below is not taken from
    // the queue Qt reads; it is closed again before returning.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return 0;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // The first screen's root is the parent; the one-pixel input-only window is never mapped and
    // exists only to receive its own property events.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    xcb_timestamp_t time = 0;
    if (screen) {
        const xcb_window_t window = xcb_generate_id(connection);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        // Appending zero bytes changes nothing, yet the server still reports a PropertyNotify
        // stamped with its current time, which is the value sought.
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(connection);
        // Blocks until that notify arrives; a failed connection yields a null event and leaves
        // time at 0, and any other event is freed and skipped.
        while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
            // The top bit of response_type marks an event sent by a client, so it is masked off
            // before the type is compared.
            const bool change = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
            if (change)
                time = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
            std::free(event);
            if (change)
                break;
        }
    }
    xcb_disconnect(connection);
    return time;
}

void SendToRoot(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                const std::uint32_t (&data)[5])
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::memcpy(message.data.data32, data, sizeof data);
    // Both substructure masks on the root, with propagate off, are how the window manager is
    // reached; the five data words are copied as given.
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
}

} // namespace

void X11BringForward(QWindow* window)
{
    // Without the X11 native interface Qt is not running on xcb, so nothing is done.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || !window || !window->handle())
        return;
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window->winId());
    // A round trip made only to learn the root of the window's screen; a missing reply (window
    // gone) ends the call.
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    if (!geometry)
        return;
    const xcb_window_t root = geometry->root;
    std::free(geometry);
    // Source 2 in both messages: a request that stands for the user's own.
    constexpr std::uint32_t kAdd = 1, kUserSource = 2;
    const xcb_atom_t state = X11Atom(connection, "_NET_WM_STATE");
    const xcb_atom_t above = X11Atom(connection, "_NET_WM_STATE_ABOVE");
    // Without either atom only the keep-above request is skipped; the raise and the activation
    // still go out.
    if (state != XCB_ATOM_NONE && above != XCB_ATOM_NONE)
        SendToRoot(connection, root, id, state, {kAdd, above, 0, kUserSource, 0});
    const std::uint32_t stackAbove = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(connection, id, XCB_CONFIG_WINDOW_STACK_MODE, &stackAbove);
    const xcb_atom_t active = X11Atom(connection, "_NET_ACTIVE_WINDOW");
    if (active != XCB_ATOM_NONE)
        SendToRoot(connection, root, id, active, {kUserSource, ServerTimeNow(), 0, 0, 0});
    // None of these requests waits for a reply, so they leave the client only here.
    xcb_flush(connection);
}
