#pragma once

// The auto-typing tests' target window, started and waited for until the window manager lists it.

#include "targetwindow.h"
#include "platform/x11display.h"
#include "platform/x11windowsystem.h"
#include "support/waitfor.h"

// Starts target with the window title and waits until the window manager lists it under that
// title, as a run looks for it (the target says it is ready once it has asked for its window,
// which the window manager may take in later). Fails the test when either never comes.
inline void StartListedTarget(TargetWindow& target, const QString& title)
{
    ASSERT_TRUE(target.Start(title));
    X11WindowSystem windows(X11Display::Open());
    ASSERT_TRUE(WaitFor([&] {
        for (const WindowSystem::Window& w : windows.TopLevelWindows()) {
            if (w.title == title)
                return true;
        }
        return false;
    }, "the target window listed by the window manager"));
}
