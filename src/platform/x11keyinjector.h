#pragma once

#include "services/keyinjector.h"

#include <QElapsedTimer>
#include <QList>
#include <QSet>
#include <QTimer>

#include <botan/secmem.h>

#include <memory>

class X11Display;
struct _XkbDesc;
struct _XDisplay;

// Key injection through the XTEST extension.
// A keysym is looked up in the active group of the current layout and typed with the
// modifiers its level needs. A keysym the layout lacks borrows a spare key code (one with no
// keysyms): the code is mapped to it (two keysyms a code, the second typed with Shift), pressed
// and released. When the caller plans the text ahead (PlanTyping), the missing keysyms of as
// much of it as the spare codes hold are mapped together, before the first of them is typed, so
// a text changes the keyboard map once instead of once per character.
// Clients re-read the keyboard map when they handle the change, which may be long after further
// key events (a client that is busy drawing or loading fonts lags by hundreds of milliseconds),
// so a borrowed code keeps its keysyms for a while after the typing ends: it is given back by a
// timer some seconds later or when the injector ends, and typing in between reuses it. A code
// needed for other keysyms while every spare code is lent is taken back only after a settle time
// since its last press. Every map change makes each client read the whole map again, so a client
// falls behind by about that much per change: taking codes back also waits for that backlog.
// Before a code is taken back or given back, the client that has the keyboard focus is asked to
// answer a ping (the window manager's protocol for hung clients): it answers only once it has
// handled every event sent to it before, the keys typed with that code and the map changes among
// them, so however far it lags it has read those keys with the map they were typed under. The
// times above are the wait for a client that cannot be asked or does not answer.
class X11KeyInjector : public KeyInjector {
public:
    explicit X11KeyInjector(std::shared_ptr<X11Display> display);
    ~X11KeyInjector() override;
    X11KeyInjector(const X11KeyInjector&) = delete;
    X11KeyInjector& operator=(const X11KeyInjector&) = delete;

    QString Problem() const override;
    void BeginTyping() override;
    void EndTyping() override;
    void PlanTyping(std::span<const std::uint32_t> keysyms) override;
    bool KeyDown(std::uint32_t keysym) override;
    bool KeyUp(std::uint32_t keysym) override;
    bool TypeKeysym(std::uint32_t keysym) override;
    // Through the program's own X connection (X11DecoyChannel); nothing where Qt is not on X11.
    QString TypeDecoys(const QString& text) override;
    bool DecoysOnTheirWay() override;
    int HeldModifiers() override;
    bool CapsLock() override;
    void SetCapsLock(bool on) override;
    bool NumLock() override;
    void SetNumLock(bool on) override;
    bool EscapePressed() override;
    std::optional<bool> KeyCodeDown(std::uint32_t nativeCode) override;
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
        std::uint32_t keysyms[2] = {}; // level 1 and level 2 (0: the code carries one keysym)
        QElapsedTimer lastUse;
        bool Carries(std::uint32_t keysym) const { return keysyms[0] == keysym || (keysyms[1] && keysyms[1] == keysym); }
    };

    bool Ready() const;
    void LoadKeymap();
    bool FindKey(std::uint32_t keysym, int* keycode, unsigned* mods);
    // The modifiers that reach this level of the key in the active group; false when none can.
    bool LevelMods(int keycode, int level, unsigned* mods);
    // The borrowed code that carries the keysym, with the modifiers of its level.
    bool FindBorrowed(std::uint32_t keysym, int* keycode, unsigned* mods);
    // Maps the keysym, and the missing keysyms the plan types after it as far as the spare codes
    // hold them, onto spare codes in one go. False when there is no spare code.
    bool MapMissing(std::uint32_t keysym);
    // Writes the keysyms of these spare codes (NoSymbol where both are 0), one request a run of
    // neighbouring codes.
    void WriteCodes(const QList<Borrowed>& codes);
    // Waits until the last presses of these borrowed codes and every map change had time to
    // reach clients.
    void WaitForClients(const QList<int>& keycodes);
    // Pings the client of the window that has the keyboard focus and waits for its answer. False
    // when there is none to ask (no focused client, one that does not answer pings, a window of
    // this process, whose thread is the one waiting) or it did not answer within a few seconds.
    bool PingFocusedClient();
    void RestoreBorrowed();
    void Fake(int keycode, bool press);
    // One press or release of the key that carries keysym in the current layout.
    bool SendKey(std::uint32_t keysym, bool press);
    void ReleaseAll();
    unsigned LockedMods();

    std::shared_ptr<X11Display> display_;
    _XDisplay* pingDisplay_ = nullptr; // a connection of its own that hears the answers on the root
    long pingStamp_ = 0;
    bool xtest_ = false;
    _XkbDesc* xkb_ = nullptr;
    int group_ = 0;
    int modKeycodes_[8] = {};
    QList<int> spare_;
    QList<Borrowed> borrowed_;
    Botan::secure_vector<std::uint32_t> plan_; // what the current burst types (may be a password)
    std::size_t planAt_ = 0;                  // the next of it to type
    QList<int> pressed_;       // key codes this injector holds down
    int depth_ = 0;
    int settleMs_ = 250;
    int perChangeMs_ = 20;
    QTimer giveBack_; // gives the borrowed codes back a while after the typing ended
    int changes_ = 0;           // map changes since the borrowed codes were last given back
    QElapsedTimer firstChange_; // since the first of them
};
