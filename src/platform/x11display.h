#pragma once

#include <QString>

#include <memory>

struct _XDisplay;

// One Xlib connection for the keystroke and window code (GUI thread only). Xlib errors of a
// request (a window that vanished meanwhile) are recorded instead of ending the program.
class X11Display {
public:
    // Opens $DISPLAY (or the given display name); Handle() is null when that fails.
    static std::shared_ptr<X11Display> Open(const QString& name = {});
    ~X11Display();
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    _XDisplay* Handle() const { return display_; }
    // Empty when the connection is open; otherwise a sentence for the user.
    QString Problem() const { return problem_; }

    // Forgets the last recorded error; TakeError() returns it (0 for none) and forgets it.
    static void ClearError();
    static int TakeError();

private:
    X11Display() = default;
    _XDisplay* display_ = nullptr;
    QString problem_;
};
