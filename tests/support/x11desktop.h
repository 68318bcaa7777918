#pragma once
// What a desktop gives the program's windows on the test display beside its window manager: a
// system tray that docks the program's icon, and the iconify that a desktop's window manager does
// when its minimise button is pressed (the test display's manager is played where it does less).

#include "support/waitfor.h"

#include <QPoint>
#include <QRect>
#include <QTimer>

#include <string>

// The X headers define Bool, Status and None: they come after every Qt header.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// The parent of window, 0 when it is the root's child; *known is false when the server does not
// know the window.
inline Window X11ParentOf(Display* x, Window window, bool* known = nullptr)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    const bool queried = XQueryTree(x, window, &root, &parent, &children, &count) != 0;
    if (known)
        *known = queried;
    if (children)
        XFree(children);
    return queried && parent != root ? parent : 0;
}

// The window of the root that holds window (its frame under a reparenting window manager), 0
// when the server does not know it.
inline Window X11TopOf(Display* x, Window window)
{
    for (Window at = window;;) {
        bool known = false;
        const Window up = X11ParentOf(x, at, &known);
        if (!known)
            return 0;
        if (up == 0)
            return at;
        at = up;
    }
}

// The first value of a 32-bit property of window of the given type, -1 when it has none.
inline long X11FirstLong(Display* x, Window window, Atom property, Atom type)
{
    Atom actual = 0;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    long value = -1;
    if (XGetWindowProperty(x, window, property, 0, 1, False, type, &actual, &format, &items, &left, &data) == Success
        && data && format == 32 && items >= 1)
        value = reinterpret_cast<long*>(data)[0];
    if (data)
        XFree(data);
    return value;
}

// The ICCCM state the window manager gives window (normal, iconic), -1 when none.
inline long X11WmState(Display* x, Window window)
{
    const Atom wmState = XInternAtom(x, "WM_STATE", False);
    return X11FirstLong(x, window, wmState, wmState);
}

// Iconifies window as a desktop's window manager does when its minimise button iconifies the
// main window and the dialogs over it: the window is unmapped and marked iconic and hidden. The
// window manager of the test display keeps a window with a modal window over it on the screen
// whatever it is asked (WM_CHANGE_STATE), so the test plays its part: the unmapped window is let
// go by the test display's manager first, then marked, so that the manager does not clear the
// marks. The window may be another process's.
inline void X11IconifyAsTheWindowManagerDoes(Display* x, Window window)
{
    XUnmapWindow(x, window);
    XSync(x, False);
    ASSERT_TRUE(WaitFor([&] { return X11TopOf(x, window) == window && X11WmState(x, window) != NormalState; },
                        "the unmapped window let go by the window manager"));
    const Atom wmState = XInternAtom(x, "WM_STATE", False);
    const long iconic[2] = {IconicState, 0};
    const Atom hidden = XInternAtom(x, "_NET_WM_STATE_HIDDEN", False);
    XChangeProperty(x, window, XInternAtom(x, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&hidden), 1);
    XChangeProperty(x, window, wmState, wmState, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(iconic), 2);
    XSync(x, False);
}

// A system tray on the test display, as a desktop panel offers one: it owns the tray selection of
// the screen and docks the icon that asks, at the top right corner of the screen.
class TestSystemTray {
public:
    static constexpr int kIconSize = 22;

    TestSystemTray()
    {
        x_ = XOpenDisplay(nullptr);
        if (!x_)
            return;
        const int screen = DefaultScreen(x_);
        const Window root = RootWindow(x_, screen);
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.background_pixel = BlackPixel(x_, screen);
        origin_ = QPoint(DisplayWidth(x_, screen) - 4 * kIconSize, 0);
        tray_ = XCreateWindow(x_, root, origin_.x(), origin_.y(), 4 * kIconSize, kIconSize, 0, CopyFromParent, InputOutput,
                              CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
        XMapRaised(x_, tray_);
        opcode_ = XInternAtom(x_, "_NET_SYSTEM_TRAY_OPCODE", False);
        const Atom selection = XInternAtom(x_, ("_NET_SYSTEM_TRAY_S" + std::to_string(screen)).c_str(), False);
        XSetSelectionOwner(x_, selection, tray_, CurrentTime);
        XClientMessageEvent manager{};
        manager.type = ClientMessage;
        manager.window = root;
        manager.message_type = XInternAtom(x_, "MANAGER", False);
        manager.format = 32;
        manager.data.l[0] = CurrentTime;
        manager.data.l[1] = static_cast<long>(selection);
        manager.data.l[2] = static_cast<long>(tray_);
        XSendEvent(x_, root, False, StructureNotifyMask, reinterpret_cast<XEvent*>(&manager));
        XSync(x_, False);
        QObject::connect(&pump_, &QTimer::timeout, [this] { Pump(); });
        pump_.start(10);
    }
    ~TestSystemTray()
    {
        pump_.stop();
        if (x_) {
            XDestroyWindow(x_, tray_);
            XCloseDisplay(x_);
        }
    }
    TestSystemTray(const TestSystemTray&) = delete;
    TestSystemTray& operator=(const TestSystemTray&) = delete;

    bool Ready() const { return x_ != nullptr; }
    // Over every window, as a panel stays (the window manager stacks the program's windows over
    // a tray made before them).
    void Raise()
    {
        XRaiseWindow(x_, tray_);
        XSync(x_, False);
    }
    bool Docked() const { return icon_ != 0; }
    // Whether the docked icon is on the screen where a click at IconCentre() reaches it.
    bool IconShown() const
    {
        if (!icon_)
            return false;
        XWindowAttributes a{};
        if (!XGetWindowAttributes(x_, icon_, &a) || a.map_state != IsViewable)
            return false;
        int x = 0, y = 0;
        Window child = 0;
        return XTranslateCoordinates(x_, icon_, a.root, 0, 0, &x, &y, &child) &&
               QRect(x, y, a.width, a.height).contains(IconCentre());
    }
    QPoint IconCentre() const { return origin_ + QPoint(kIconSize / 2, kIconSize / 2); }

private:
    // Docks an icon that asks (the tray protocol's dock request).
    void Pump()
    {
        while (XPending(x_)) {
            XEvent e;
            XNextEvent(x_, &e);
            if (e.type == ClientMessage && e.xclient.message_type == opcode_ && e.xclient.data.l[1] == 0) {
                icon_ = static_cast<Window>(e.xclient.data.l[2]);
                XReparentWindow(x_, icon_, tray_, 0, 0);
                XResizeWindow(x_, icon_, kIconSize, kIconSize);
                XMapRaised(x_, icon_);
                XSync(x_, False);
            }
        }
    }

    Display* x_ = nullptr;
    Window tray_ = 0;
    Window icon_ = 0;
    Atom opcode_ = 0;
    QPoint origin_;
    QTimer pump_;
};
