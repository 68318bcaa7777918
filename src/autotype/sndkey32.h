#pragma once

#include "autotype/keyaction.h"

#include <QList>
#include <QString>

#include <cstdint>

class AutoTypeNotifier;
class KeyInjector;
class WindowSystem;

// Keystroke sending: a key description typed into the window with the keyboard focus, and a
// top-level window brought to the front by its title.
class SndKey32 {
public:
    SndKey32(KeyInjector& keys, WindowSystem& windows, AutoTypeNotifier& notifier);

    // Sends the keys the text describes (see SendKeysParser). With wait, everything sent has
    // reached the display server and the host's pending events were handled after every key
    // event. True when the text was processed to its end; false for an empty text, a group
    // without "}", a bad count, or when keystrokes cannot be sent here (then a box says why).
    bool SendKeys(const QString& text, bool wait);
    // Plays compiled actions; the same as SendKeys after parsing.
    void Play(const QList<KeyAction>& actions, bool wait);

    // Activates the window whose title equals title, else the first (in the window manager's
    // order) whose title begins with it, ignoring letter case. True only when a window was found
    // and really became the active one; its id goes to *window.
    bool ActivateWindowByTitle(const QString& title, std::uint64_t* window = nullptr);
    // The window ActivateWindowByTitle would pick, 0 for none.
    std::uint64_t FindWindowByTitle(const QString& title);

private:
    KeyInjector& keys_;
    WindowSystem& windows_;
    AutoTypeNotifier& notifier_;
};
