#include "platform/x11windowcaption.h"
#include "platform/x11atom.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

void X11ClearCaption(QWindow* window)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || !window || !window->handle())
        return;
    xcb_connection_t* connection = x11->connection();
    // One connection for the program's life: its atoms are asked once.
    static const xcb_atom_t netWmName = X11Atom(connection, "_NET_WM_NAME");
    static const xcb_atom_t utf8 = X11Atom(connection, "UTF8_STRING");
    const auto id = static_cast<xcb_window_t>(window->winId());
    // Written after Qt's own title on the same connection, so the server keeps these.
    if (netWmName != XCB_ATOM_NONE && utf8 != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, netWmName, utf8, 8, 0, nullptr);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(connection);
}
