/*
 * Asks the window manager to add or remove keep-above by sending an EWMH _NET_WM_STATE client
 * message to the root window. Atom interns each name with a blocking round trip. A geometry
 * request supplies the root of the window's screen.
 */
#include "x11keepabove.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Returns XCB_ATOM_NONE when the server gives no reply.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

} // namespace

void X11KeepAbove(QWindow* window, bool above)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || !window || !window->handle())
        return;
    xcb_connection_t* connection = x11->connection();
    const xcb_atom_t state = Atom(connection, "_NET_WM_STATE");
    const xcb_atom_t keepAbove = Atom(connection, "_NET_WM_STATE_ABOVE");
    const auto id = static_cast<xcb_window_t>(window->winId());
    // The geometry is fetched only for its root field, the window the message must be sent to.
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    // free accepts a null geometry, so this one path covers every failure.
    if (state == XCB_ATOM_NONE || keepAbove == XCB_ATOM_NONE || !geometry) {
        std::free(geometry);
        return;
    }
    // The request of the window's own program (source 1), to the root, as the manager reads it.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = state;
    // In the EWMH state message, data32[0] is the action (1 add, 0 remove), data32[1] the first
    // property, data32[2] a second property left at zero, and data32[3] the source indication.
    message.data.data32[0] = above ? 1 : 0;
    message.data.data32[1] = keepAbove;
    message.data.data32[3] = 1;
    // Not propagated, and sent with the substructure notify and redirect masks, which EWMH
    // requires so that the manager receives the request.
    xcb_send_event(connection, 0, geometry->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    std::free(geometry);
    xcb_flush(connection);
}
