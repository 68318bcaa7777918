#pragma once

#include "crypto/randomsource.h"

#include <QObject>
#include <QSet>

class KeyInjector;
class QKeyEvent;
class QWidget;

// The decoy keystrokes of one anti-keylogger field: a burst typed through the key injector
// when the field takes the focus and after each of the user's own characters, while the mode
// is on. The injector keeps its decoys from the program's own windows (KeyInjector::TypeDecoys),
// so every character that reaches the field is the user's. A character that comes while decoys
// are still on their way is followed by none: keys typed faster than a burst comes back (or
// queued while the program was busy) add no burst each, so the decoys in flight stay one burst
// and end a moment after the last key.
// While the user holds a key down, no decoy goes out: the X server repeats only the key pressed
// last, and a decoy pressed after it would end the repeats of the held key. A burst owed then
// (after the held key's own character and its repeats) goes out once every key is up.
class DecoyBursts : public QObject {
public:
    explicit DecoyBursts(QWidget* field);
    ~DecoyBursts() override;

    void SetActive(bool on) { active_ = on; }
    bool Active() const { return active_; }
    // Where decoys are typed; null (the default) sends none.
    void SetKeyInjector(KeyInjector* keys) { keys_ = keys; }
    // Where the decoys are drawn from (the system's unless set).
    void SetRandomSource(RandomSource& random) { random_ = &random; }

    // A key went down or up (no decoy goes out while a key other than a modifier is down).
    void KeyDown(const QKeyEvent* e);
    void KeyUp(const QKeyEvent* e);
    // The field lost the focus.
    void FocusLost();

    // Types a burst when the mode is on and the field has the focus in the active window.
    void SendOnFocus() { Send(false); }
    // The same after one of the user's characters, unless decoys are still on their way.
    void SendAfterCharacter() { Send(true); }

private:
    void Send(bool afterCharacter);

    QWidget* field_;
    KeyInjector* keys_ = nullptr;
    RandomSource* random_ = &RandomSource::System();
    bool active_ = false;
    // Keys other than modifiers down now: by native key code, or by minus the Qt key where an
    // event has no native code.
    QSet<qint64> heldKeys_;
    bool owed_ = false;  // a burst held back while a key was down
};
