#pragma once

#include <QSet>

#include <functional>

class QObject;

// A key held down goes on repeating (the keyboard sends the press again and again until the key
// comes up), and its repeats must act on no window or box that came after the press: the press
// has done what the key does where it went (Esc stopped an auto-typing run in another program,
// Enter clicked the restore button, Esc answered a question), and its repeats would otherwise
// close the box that the press brought up, answer a question nobody has read or close the window
// that the keyboard comes back to, with everything typed in it. A fresh press of the key works
// everywhere as ever; modifier keys are left alone.
namespace HeldKeys {

// The keys held down on the keyboard now, by their native scan codes (the X key codes of Qt's
// key events). Without it, the keys whose press the program saw stand for those down.
using KeysDown = std::function<QSet<quint32>()>;
// Whether the keyboard sends a held key's repeats as a release and a press each (the X server's
// default), rather than as presses alone.
using RepeatsInPairs = std::function<bool()>;

// The window system's time now, on the clock of its key events (QKeyEvent::timestamp()).
using ServerTime = std::function<quint32()>;

// Watches every window of the application from now on (the filter lives as long as owner).
// Each time the keyboard moves to another window of the program (or away from the program and
// back), the keys down at that moment (by keysDown, and those whose press the program saw and
// whose release it did not) do nothing until they come up, the release included. A repeat of a
// key whose press the program never saw (it went to another program) does nothing either.
// The keyboard is asked once the program has seen the move, which can be a while after it: a key
// pressed in between is down by then and yet pressed here. Where repeats come in pairs, a key
// that was down before the move goes on with a release; one whose next event is a press went
// down after the move, and acts.
// With serverTime, a message box takes only the keys pressed once it was shown: a key typed ahead
// of it (right after the command that brought it, while the program was busy before it, or held
// from before it) does nothing there, nor do its repeats and its release (TypedAhead holds the
// rule). Other windows take the keys typed ahead of them (KeysAhead).
void GuardEveryWindow(QObject* owner, KeysDown keysDown = {}, RepeatsInPairs repeatsInPairs = {},
                      ServerTime serverTime = {});

} // namespace HeldKeys
