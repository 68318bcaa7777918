#pragma once

#include <QList>
#include <QString>

#include <cstdint>

// Top-level windows of the desktop: listing by title, the active one, activation.
class WindowSystem {
public:
    struct Window {
        std::uint64_t id = 0;
        QString title;
    };

    virtual ~WindowSystem() = default;

    // Empty when windows can be listed and activated; otherwise a sentence for the user.
    virtual QString Problem() const = 0;
    // The managed top-level windows in the window manager's order (oldest first).
    virtual QList<Window> TopLevelWindows() = 0;
    // The window that has the keyboard focus (its top-level window), 0 when none.
    virtual std::uint64_t ActiveWindow() = 0;
    // Restores, raises and focuses the window; true only when it really became the active one.
    virtual bool Activate(std::uint64_t id) = 0;
};
