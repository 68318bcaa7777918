#pragma once

#include "crypto/randomsource.h"
#include "secureinput/decoyfilter.h"

#include <QObject>
#include <QSet>
#include <QTimer>

class KeyInjector;
class QKeyEvent;
class QWidget;

// The decoy keystrokes of one anti-keylogger field: a burst typed through the key injector
// when the field takes the focus and after each of the user's own characters, while the mode
// is on. The decoys come back as ordinary keys and are told from the user's by one DecoyFilter
// that every field shares: keys already on their way still reach whichever field has the
// focus then. The field hands each character key to Arrived and types what comes back.
class DecoyBursts : public QObject {
public:
    explicit DecoyBursts(QWidget* field);
    ~DecoyBursts() override;

    void SetActive(bool on);
    bool Active() const { return active_; }
    // Where decoys are typed; null (the default) sends none.
    void SetKeyInjector(KeyInjector* keys) { keys_ = keys; }
    // Where the decoys are drawn from (the system's unless set).
    void SetRandomSource(RandomSource& random) { random_ = &random; }

    // A key went down or up (the keys held are never typed as decoys).
    void KeyDown(const QKeyEvent* e);
    void KeyUp(const QKeyEvent* e);
    // The field lost the focus: nothing is held any more.
    void FocusLost();

    // A character arrived: the user's characters it makes known, in typing order (none while
    // it may still be a decoy); `real` is set when one of them is the user's.
    DecoyFilter::Characters Arrived(QChar c, bool* real);
    // A key that is no decoy arrived (editing, moving): what is held was typed.
    DecoyFilter::Characters Release();
    // The field was emptied or left: a burst on its way is no longer waited for.
    void Forget();

    // Types a burst when the mode is on, the field has the focus in the active window and no
    // burst is on its way.
    void Send();

private:
    QWidget* field_;
    KeyInjector* keys_ = nullptr;
    RandomSource* random_ = &RandomSource::System();
    bool active_ = false;
    QSet<int> heldKeys_;
    QTimer expiry_;
};
