/*
 * Asks the X server, over Qt's own xcb connection, which window is active and which holds the
 * keyboard focus. Each answer is compared with the program's top-level windows through IsOurs.
 * When nothing can be learned, the two answers lean opposite ways: no other program active,
 * keyboard on the program.
 */
#include "platform/x11activewindow.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace {

// handle() is checked first, so winId is asked only of windows that already have a native window.
bool IsOurs(xcb_window_t id)
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.begin(), windows.end(),
                       [id](const QWindow* w) { return w->handle() && w->winId() == id; });
}

} // namespace

bool X11OtherProgramActive()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t* connection = x11->connection();
    static const char kName[] = "_NET_ACTIVE_WINDOW";
    // With only_if_exists set to 1 the atom is not created. Its value is NONE when nothing has
    // ever defined it.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof kName - 1, kName), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t active = atom->atom;
    std::free(atom);
    if (active == XCB_ATOM_NONE)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, active, XCB_ATOM_WINDOW, 0, 1), nullptr);
    if (!reply)
        return false;
    xcb_window_t id = XCB_NONE;
    // The format and length are checked before the value is read, so an empty or odd reply leaves
    // the id as NONE.
    if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        id = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return id != XCB_NONE && !IsOurs(id);
}

bool X11KeyboardOnProgram()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return true;
    xcb_connection_t* connection = x11->connection();
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    if (!focus)
        return true;
    xcb_window_t at = focus->focus;
    std::free(focus);
    // None and PointerRoot are no window; a focus inside a window of the program leads up to it.
    for (int depth = 0; at != XCB_NONE && at != XCB_INPUT_FOCUS_POINTER_ROOT && depth < 16; ++depth) {
        if (IsOurs(at))
            return true;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, at), nullptr);
        if (!tree)
            return false;
        const xcb_window_t parent = tree->parent;
        const xcb_window_t root = tree->root;
        std::free(tree);
        // A parent equal to the root means that window is top-level and not one of the program's
        // own.
        if (parent == root)
            return false;
        at = parent;
    }
    return false;
}
