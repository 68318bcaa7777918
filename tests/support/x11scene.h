#pragma once
// What the X server and the program saw when a wait of an X11 test failed: the window under the
// pointer, the keyboard's focus, the active window, the window manager's stacking, whether a
// client holds the pointer, and the end of the program's own log of the clicks
// and closes it took (NORVELLA_INPUT_LOG, which the program writes when it is set). Include it
// after every Qt header (the X headers define Bool, Status and None).

#include <QFile>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <string>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace x11scene {

inline std::string Hex(Window w)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(w));
    return text;
}

inline long Cardinal(Display* x, Window w, const char* property)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    long value = -1;
    if (XGetWindowProperty(x, w, XInternAtom(x, property, False), 0, 1, False, AnyPropertyType, &type, &format, &items,
                           &left, &data) == Success && data && format == 32 && items >= 1)
        value = reinterpret_cast<long*>(data)[0];
    if (data)
        XFree(data);
    return value;
}

// The windows of a window-list property of the root.
inline QList<Window> RootWindows(Display* x, const char* property)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    QList<Window> found;
    if (XGetWindowProperty(x, DefaultRootWindow(x), XInternAtom(x, property, False), 0, 1024, False, XA_WINDOW, &type,
                           &format, &items, &left, &data) == Success && data && format == 32) {
        for (unsigned long i = 0; i < items; ++i)
            found.append(static_cast<Window>(reinterpret_cast<long*>(data)[i]));
    }
    if (data)
        XFree(data);
    return found;
}

// A window as a line: its id, name (or the name of the first named window inside it, for a
// frame), process, map state, WM_STATE and place.
inline std::string Describe(Display* x, Window w, int depth = 0)
{
    if (w == 0)
        return "none";
    if (w == PointerRoot)
        return "PointerRoot";
    XWindowAttributes a{};
    if (!XGetWindowAttributes(x, w, &a))
        return Hex(w) + " (gone)";
    std::string line = Hex(w);
    char* name = nullptr;
    if (XFetchName(x, w, &name) && name) {
        line += " \"" + std::string(name) + "\"";
        XFree(name);
    } else if (depth < 2) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(x, w, &root, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count; ++i) {
                char* inner = nullptr;
                if (XFetchName(x, children[i], &inner) && inner) {
                    line += " (holds " + Hex(children[i]) + " \"" + inner + "\")";
                    XFree(inner);
                    break;
                }
            }
            if (children)
                XFree(children);
        }
    }
    const long pid = Cardinal(x, w, "_NET_WM_PID");
    if (pid > 0)
        line += " pid " + std::to_string(pid);
    line += a.map_state == IsViewable ? " viewable" : a.map_state == IsUnmapped ? " unmapped" : " unviewable";
    if (a.override_redirect)
        line += " override-redirect";
    const long state = Cardinal(x, w, "WM_STATE");
    if (state >= 0)
        line += " WM_STATE " + std::to_string(state);
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(x, w, a.root, 0, 0, &rootX, &rootY, &child);
    line += " at " + std::to_string(rootX) + "," + std::to_string(rootY) + " " + std::to_string(a.width) + "x"
            + std::to_string(a.height);
    return line;
}

}  // namespace x11scene

// The scene on the X server now, a line each.
inline std::string X11SceneNow(Display* x)
{
    using namespace x11scene;
    std::string text;
    const Window root = DefaultRootWindow(x);
    // The window under the pointer, from the root's child down to the deepest.
    Window rootBack = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    XQueryPointer(x, root, &rootBack, &child, &rootX, &rootY, &winX, &winY, &mask);
    text += "pointer at " + std::to_string(rootX) + "," + std::to_string(rootY) + ", buttons mask "
            + std::to_string(mask) + "\n";
    for (Window at = root, under = child; under != 0;) {
        text += "  under the pointer: " + Describe(x, under) + "\n";
        at = under;
        Window r = 0;
        under = 0;
        XQueryPointer(x, at, &r, &under, &rootX, &rootY, &winX, &winY, &mask);
    }
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(x, &focus, &revert);
    text += "keyboard focus: " + Describe(x, focus) + "\n";
    const QList<Window> active = RootWindows(x, "_NET_ACTIVE_WINDOW");
    text += "active window: " + Describe(x, active.isEmpty() ? 0 : active.first()) + "\n";
    text += "window manager's stacking (top first):\n";
    const QList<Window> stacking = RootWindows(x, "_NET_CLIENT_LIST_STACKING");
    for (qsizetype i = stacking.size() - 1; i >= 0; --i)
        text += "  " + Describe(x, stacking.at(i)) + "\n";
    // Windows over the managed ones that the manager does not list (menus, tool tips, the tray).
    Window r = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(x, root, &r, &parent, &children, &count)) {
        text += "mapped windows over the others, the root's children (top first):\n";
        int shown = 0;
        for (int i = static_cast<int>(count) - 1; i >= 0 && shown < 12; --i) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable) {
                text += "  " + Describe(x, children[i]) + "\n";
                ++shown;
            }
        }
        if (children)
            XFree(children);
    }
    // A client that holds the pointer (a window manager's move, a menu's grab) takes the clicks
    // XTEST sends; tried and let go at once. (The keyboard is not tried: its grab would move the
    // focus events of the program's windows.)
    const int pointer = XGrabPointer(x, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    if (pointer == GrabSuccess)
        XUngrabPointer(x, CurrentTime);
    XSync(x, False);
    text += std::string("pointer ") + (pointer == AlreadyGrabbed ? "held by a client" : pointer == GrabSuccess ? "free" : "not grabbable")
            + "\n";
    return text;
}

// The last lines of the program's log of the clicks and closes it took.
inline std::string X11InputLogTail(const QString& path, int lines = 60)
{
    if (path.isEmpty())
        return "no log of the program's input\n";
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "no log of the program's input at " + path.toStdString() + "\n";
    QList<QByteArray> all = file.readAll().split('\n');
    while (!all.isEmpty() && all.last().isEmpty())
        all.removeLast();
    std::string text = "the program's log of its input (" + path.toStdString() + "), its end:\n";
    for (qsizetype i = std::max<qsizetype>(0, all.size() - lines); i < all.size(); ++i)
        text += "  " + all.at(i).toStdString() + "\n";
    return text;
}
