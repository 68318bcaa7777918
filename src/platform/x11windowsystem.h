#pragma once

#include "services/windowsystem.h"

#include <memory>

class X11Display;

// Top-level windows through EWMH (_NET_CLIENT_LIST, _NET_WM_NAME, _NET_ACTIVE_WINDOW) when a
// window manager runs; without one, the mapped children of the root window, focused directly.
class X11WindowSystem : public WindowSystem {
public:
    explicit X11WindowSystem(std::shared_ptr<X11Display> display);

    QString Problem() const override;
    QList<Window> TopLevelWindows() override;
    std::uint64_t ActiveWindow() override;
    bool Activate(std::uint64_t id) override;

    // How long Activate waits for the window manager to make the window active (default 2000 ms).
    void SetActivationTimeout(int ms) { timeoutMs_ = ms; }
    // The window's title: _NET_WM_NAME, else WM_NAME.
    QString Title(std::uint64_t id);
    bool HasWindowManager();

private:
    QList<std::uint64_t> WindowProperty(std::uint64_t window, const char* name);
    std::uint64_t FocusedTopLevel();

    std::shared_ptr<X11Display> display_;
    int timeoutMs_ = 2000;
};
