#include "platform/x11servertime.h"

#include "platform/x11display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>

namespace {

// The connection and its window, made at the first question and kept for the process.
struct Clock {
    std::shared_ptr<X11Display> display;
    Window window = 0;
};

Clock& TheClock()
{
    static Clock clock = [] {
        Clock c;
        c.display = X11Display::Open();
        Display* x = c.display ? c.display->Handle() : nullptr;
        if (!x)
            return c;
        XSetWindowAttributes a{};
        a.event_mask = PropertyChangeMask;
        c.window = XCreateWindow(x, DefaultRootWindow(x), -1, -1, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                                 CWEventMask, &a);
        XSync(x, False);
        return c;
    }();
    return clock;
}

} // namespace

quint32 X11ServerTime()
{
    Clock& clock = TheClock();
    Display* x = clock.display ? clock.display->Handle() : nullptr;
    if (!x || !clock.window)
        return 0;
    XChangeProperty(x, clock.window, XA_WM_NAME, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent e{};
    do {
        XWindowEvent(x, clock.window, PropertyChangeMask, &e);
    } while (e.type != PropertyNotify);
    return static_cast<quint32>(e.xproperty.time);
}
