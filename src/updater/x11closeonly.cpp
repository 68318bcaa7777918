/*
 * Replaces a window's EWMH type list through Qt's own XCB connection. It interns the type property
 * and three type atoms, gives up if any of them is unknown, and then writes the three types as the
 * property's value.
 */
#include "x11closeonly.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

void X11OfferOnlyClose(QWindow* window)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || !window || !window->handle())
        return;
    xcb_connection_t* connection = x11->connection();
    // The property first, then its values in the order the manager tries them.
    static constexpr std::array<const char*, 4> names{"_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_MENU",
                                                      "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_WINDOW_TYPE_NORMAL"};
    // All four intern requests are sent before any reply is awaited, costing one round trip
    // instead of four.
    std::array<xcb_intern_atom_cookie_t, names.size()> cookies{};
    for (std::size_t i = 0; i < names.size(); ++i)
        cookies[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    std::array<xcb_atom_t, names.size()> atoms{};
    bool all = true;
    for (std::size_t i = 0; i < names.size(); ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
        // A missing reply or an unknown name marks the set as incomplete; XCB replies are released
        // with free.
        atoms[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        all = all && atoms[i] != XCB_ATOM_NONE;
        std::free(reply);
    }
    if (!all)
        return;
    // Written after Qt's own type list on the same connection, so the server keeps this one.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), atoms[0], XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(atoms.size() - 1), atoms.data() + 1);
    // The flush sends the buffered request now instead of waiting for Qt's next flush.
    xcb_flush(connection);
}
