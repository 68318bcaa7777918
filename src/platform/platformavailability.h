#pragma once

#include <QByteArray>
#include <QString>

// What the desktop session offers to the platform layer.
class PlatformAvailability {
public:
    // True when an X server (also XWayland) can be opened on $DISPLAY.
    static bool HasX11Display();
    // Whether Qt can reach a desktop: true unless the platform it will use (the "-platform"
    // argument, else QT_QPA_PLATFORM, else the desktop's own) is X11 or Wayland and neither
    // DISPLAY nor WAYLAND_DISPLAY is set. Qt aborts the program in that case; we exit with a
    // message instead.
    static bool DesktopReachable(int argc, char** argv);
    static bool DesktopReachable(const QByteArray& platform, bool hasDisplay, bool hasWaylandDisplay);
    // A sentence for the user when keystroke injection cannot work here; empty when it can.
    static QString KeystrokeInjectionProblem();
};
