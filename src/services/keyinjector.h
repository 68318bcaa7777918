#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <span>

// Synthesised keyboard input into whatever window has the keyboard focus.
// Keys are named by X keysym (see Keysyms); characters by their keysym too.
class KeyInjector {
public:
    // OtherModifier: any other modifier key held (AltGr, Super, a lock key while it is down).
    enum Modifier { ShiftModifier = 1, ControlModifier = 2, AltModifier = 4, OtherModifier = 8 };

    virtual ~KeyInjector() = default;

    // Empty when keys can be sent; otherwise a sentence for the user saying why not.
    virtual QString Problem() const = 0;

    // Brackets one burst of typing (a text, one SendKeys call): the first reads the current
    // keyboard layout, the second puts back every key borrowed for a missing character.
    virtual void BeginTyping() {}
    virtual void EndTyping() {}
    // Inside a burst: the keysyms about to be typed, in order. An injector that must borrow keys
    // for characters the layout lacks can then map many of them at once instead of one by one.
    // The list may hold a password: an injector that keeps it keeps it in wiped memory and drops
    // it at EndTyping.
    virtual void PlanTyping(std::span<const std::uint32_t> keysyms) { (void)keysyms; }

    // One key transition of the key that carries this keysym, without any modifier of its own
    // (modifiers: Shift_L, Control_L, Alt_L). False when no key carries it.
    virtual bool KeyDown(std::uint32_t keysym) = 0;
    virtual bool KeyUp(std::uint32_t keysym) = 0;
    // Presses and releases the key of this keysym with the modifiers the active layout needs for
    // it; a keysym that the layout lacks is typed through a spare key mapped to it for the
    // purpose. False when it cannot be typed at all; then nothing was sent.
    virtual bool TypeKeysym(std::uint32_t keysym) = 0;
    // Decoys against keystroke loggers: one tap of the plain key (no modifier) of each digit,
    // letter and blank of the text, typed into the focused window as every other client sees
    // it, while this program's own windows never receive the taps. Characters without a plain
    // key are left out. Returns the characters tapped, in order. An injector that cannot keep
    // the taps from the program's own windows taps nothing, and so does one with too many decoys
    // still on their way.
    virtual QString TypeDecoys(const QString& text)
    {
        (void)text;
        return QString();
    }
    // Whether decoys typed before have yet to come back from the display server (or to show
    // that they went elsewhere).
    virtual bool DecoysOnTheirWay() { return false; }

    // The modifier keys down now (Modifier bits), wherever they were pressed: a key sent now would
    // reach its window with them. Neither decoys nor auto-typing send keys while one is held.
    virtual int HeldModifiers() = 0;
    virtual bool CapsLock() = 0;
    virtual void SetCapsLock(bool on) = 0;
    virtual bool NumLock() = 0;
    virtual void SetNumLock(bool on) = 0;
    // True while the Escape key is down (the user asking a run to stop).
    virtual bool EscapePressed() = 0;
    // Whether the key of a native key code (the X key code Qt's key events carry) is down at the
    // display server now; nothing where the injector cannot tell.
    virtual std::optional<bool> KeyCodeDown(std::uint32_t nativeCode)
    {
        (void)nativeCode;
        return std::nullopt;
    }

    // Waits until everything sent so far has reached the display server.
    virtual void Sync() = 0;
};
