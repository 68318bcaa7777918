#pragma once

#include <QSet>
#include <QtGlobal>

// Keys typed ahead of a box. A message box (a question that saves, deletes or replaces, a refusal
// that says why) takes only the keys the user pressed once it came on the screen. A key pressed
// before that (typed right after the command that brought the box, or held from before it) does
// nothing in the box, nor do its repeats and its
// release; the user presses it again. Windows opened for typing (the dialogs a command opens) are
// not boxes: the keys typed ahead of them go into them (see ARCHITECTURE.md, "Typed-ahead keys").
//
// The times are the window system's own (the X server's milliseconds, which wrap around), on the
// same clock as the key events; a key event with no time (0, made inside the program) is never
// ahead.
class TypedAhead {
public:
    // The box in front is up since upAt.
    void BoxUp(quint32 upAt);
    // No box is in front: nothing is held back, and the keys pressed ahead are forgotten (the
    // keys down when the keyboard moves on are the held keys' business).
    void NoBox();
    bool BoxInFront() const { return state_ != State::None; }
    bool Up() const { return state_ == State::Up; }
    // Whether the key code was pressed ahead of the box in front and is not released yet.
    bool Ahead(quint32 code) const { return ahead_.contains(code); }

    // A press (a repeat too) of the key code at time reaching the box in front: true when it is
    // to do nothing.
    bool DropPress(quint32 code, quint32 time);
    // A release of the key code reaching the box in front; stillDown tells that the key is down
    // on the keyboard now (the release between two repeats). True when it is to do nothing.
    bool DropRelease(quint32 code, bool stillDown);

    // Whether a is earlier than b on the window system's wrapping clock.
    static bool Earlier(quint32 a, quint32 b) { return static_cast<qint32>(a - b) < 0; }

private:
    enum class State { None, Up };
    State state_ = State::None;
    quint32 upAt_ = 0;
    QSet<quint32> ahead_; // pressed ahead of the box, not yet released
};
