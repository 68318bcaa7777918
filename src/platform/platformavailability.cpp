#include "platform/platformavailability.h"

#include <X11/Xlib.h>

#include <cstdlib>

bool PlatformAvailability::HasX11Display()
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return false;
    Display* d = XOpenDisplay(name);
    if (!d)
        return false;
    XCloseDisplay(d);
    return true;
}

QString PlatformAvailability::KeystrokeInjectionProblem()
{
    if (HasX11Display())
        return {};
    return QStringLiteral("Keystrokes can be sent only to programs of an X11 session (also under XWayland); "
                          "no X display is available here.");
}
