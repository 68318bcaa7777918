#pragma once

#include "services/keyinjector.h"

#include <QSet>
#include <QStringList>

#include <functional>

// Key injector for tests: writes every key event as a line of text instead of sending it.
//   "down Shift_L", "up Shift_L"   KeyDown / KeyUp
//   "type a", "type Tab"           TypeKeysym (named as Keysyms::Name)
//   "capslock off", "numlock on"   lock changes
class RecordingKeyInjector : public KeyInjector {
public:
    QString Problem() const override { return problem; }
    void BeginTyping() override;
    void EndTyping() override;
    bool KeyDown(std::uint32_t keysym) override;
    bool KeyUp(std::uint32_t keysym) override;
    bool TypeKeysym(std::uint32_t keysym) override;
    // Decoys are kept apart from the log, as the display keeps them from the program.
    QString TypeDecoys(const QString& text) override
    {
        decoys << text;
        return text;
    }
    int HeldModifiers() override;
    bool CapsLock() override { return capsLock; }
    void SetCapsLock(bool on) override;
    bool NumLock() override { return numLock; }
    void SetNumLock(bool on) override;
    bool EscapePressed() override;
    void Sync() override { ++syncs; }

    // Adds a line of the test's own (a message box, a sleep) so that it sits among the keys.
    void Note(const QString& line);

    QStringList log;
    QString problem;               // what Problem() answers
    QSet<std::uint32_t> untypable; // keysyms that TypeKeysym refuses
    bool capsLock = false;
    bool numLock = false;
    int escapeAfterEvents = -1;    // EscapePressed() turns true once this many events were logged
    int syncs = 0;
    int typingDepth = 0;           // BeginTyping minus EndTyping
    QSet<std::uint32_t> down;      // keys pressed and not released
    QStringList decoys;            // each decoy text typed, in order
    std::function<void(const QString&)> onEvent; // called after each logged line

private:
    void Add(const QString& line);
};
