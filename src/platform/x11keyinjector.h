#pragma once

#include "services/keyinjector.h"

#include <QElapsedTimer>
#include <QList>
#include <QSet>
#include <QTimer>

#include <memory>

class X11Display;
struct _XkbDesc;

// Key injection through the XTEST extension.
// A keysym is looked up in the active group of the current layout and typed with the
// modifiers its level needs. A keysym the layout lacks borrows a spare key code (one with no
// keysyms): the code is mapped to the keysym, pressed and released. Clients re-read the
// keyboard map when they handle the change, which may be long after further key events (a
// client that is busy drawing or loading fonts lags by hundreds of milliseconds), so a borrowed
// code keeps its keysym for a while after the typing ends: it is given back by a timer some
// seconds later or when the injector ends, and typing in between reuses it. A code needed for another keysym while every spare code is lent is taken back
// only after a settle time since its last press. Every map change makes each client read the
// whole map again, so a client falls behind by about that much per change: giving codes back
// also waits for that backlog.
class X11KeyInjector : public KeyInjector {
public:
    explicit X11KeyInjector(std::shared_ptr<X11Display> display);
    ~X11KeyInjector() override;
    X11KeyInjector(const X11KeyInjector&) = delete;
    X11KeyInjector& operator=(const X11KeyInjector&) = delete;

    QString Problem() const override;
    void BeginTyping() override;
    void EndTyping() override;
    bool KeyDown(std::uint32_t keysym) override;
    bool KeyUp(std::uint32_t keysym) override;
    bool TypeKeysym(std::uint32_t keysym) override;
    int HeldModifiers() override;
    bool CapsLock() override;
    void SetCapsLock(bool on) override;
    bool NumLock() override;
    void SetNumLock(bool on) override;
    bool EscapePressed() override;
    void Sync() override;

    // Least time a borrowed key code keeps its keysym after its last press (default 250 ms), and
    // the time a client is allowed per map change to catch up (default 20 ms).
    void SetSettleTime(int ms, int perChangeMs = 20)
    {
        settleMs_ = ms;
        perChangeMs_ = perChangeMs;
    }
    // Time from the end of the typing until the borrowed codes are given back (default 3 s).
    void SetGiveBackTime(int ms) { giveBack_.setInterval(ms); }
    // Number of key codes free for borrowing in the current layout.
    int SpareKeyCount();
    // Whether the current layout has a key for the keysym (no borrowing needed).
    bool LayoutHas(std::uint32_t keysym);

private:
    struct Borrowed {
        int keycode = 0;
        std::uint32_t keysym = 0;
        QElapsedTimer lastUse;
    };

    bool Ready() const;
    void LoadKeymap();
    bool FindKey(std::uint32_t keysym, int* keycode, unsigned* mods);
    int Borrow(std::uint32_t keysym);
    // Waits until the borrowed codes' last presses (or only the oldest one's) and every map change
    // had time to reach clients.
    void WaitForClients(bool oldestOnly);
    void RestoreBorrowed();
    void Fake(int keycode, bool press);
    // One press or release of the key that carries keysym in the current layout.
    bool SendKey(std::uint32_t keysym, bool press);
    void ReleaseAll();
    unsigned LockedMods();

    std::shared_ptr<X11Display> display_;
    bool xtest_ = false;
    _XkbDesc* xkb_ = nullptr;
    int group_ = 0;
    int modKeycodes_[8] = {};
    QList<int> spare_;
    QList<Borrowed> borrowed_; // least recently used first
    QList<int> pressed_;       // key codes this injector holds down
    int depth_ = 0;
    int settleMs_ = 250;
    int perChangeMs_ = 20;
    QTimer giveBack_; // gives the borrowed codes back a while after the typing ended
    int changes_ = 0;           // map changes since the borrowed codes were last given back
    QElapsedTimer firstChange_; // since the first of them
};
