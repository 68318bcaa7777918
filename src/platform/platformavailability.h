#pragma once

#include <QString>

// What the desktop session offers to the platform layer.
class PlatformAvailability {
public:
    // True when an X server (also XWayland) can be opened on $DISPLAY.
    static bool HasX11Display();
    // A sentence for the user when keystroke injection cannot work here; empty when it can.
    static QString KeystrokeInjectionProblem();
};
