/*
 * Answers whether the desktop session is usable: whether an X display can be opened, whether Qt's
 * chosen platform can start without display variables, and whether keystroke injection can work,
 * which rests only on the X check.
 */
#include "platform/platformavailability.h"

#include "foundation/fixedtexts.h"

#include <QByteArray>
#include <QList>

#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>

bool PlatformAvailability::HasX11Display()
{
    const char* name = std::getenv("DISPLAY");
    // When DISPLAY is unset or empty, no connection is attempted.
    if (!name || !*name)
        return false;
    Display* d = XOpenDisplay(name);
    if (!d)
        return false;
    XCloseDisplay(d);
    return true;
}

bool PlatformAvailability::DesktopReachable(int argc, char** argv)
{
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // The last "-platform" pair wins. A trailing flag with no value is ignored because of the i +
    // 1 < argc bound.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            platform = argv[i + 1];
    }
    return DesktopReachable(platform, !qEnvironmentVariableIsEmpty("DISPLAY"),
                            !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
}

bool PlatformAvailability::DesktopReachable(const QByteArray& platform, bool hasDisplay, bool hasWaylandDisplay)
{
    if (hasDisplay || hasWaylandDisplay)
        return true;
    // "offscreen", "minimal", "vnc" ... need no desktop; "xcb", "wayland" and Qt's default do.
    const QByteArray first = platform.split(';').first().split(':').first().trimmed();
    return !first.isEmpty() && first != "xcb" && !first.startsWith("wayland");
}

QString PlatformAvailability::KeystrokeInjectionProblem()
{
    if (HasX11Display())
        return {};
    return FixedTexts::Text(FixedTexts::Id::KeystrokesNeedX11);
}
