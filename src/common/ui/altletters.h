#pragma once

class QObject;

// Alt with a letter (or any printable key) is a mnemonic or nothing. Qt gives the key's text to
// the focused field when no mnemonic of the window takes the keys, and a line edit types it:
// Alt+F in a name field would add "f". Here such a key press is dropped before any field of the
// program sees it, once the window's mnemonics and shortcuts have had their turn (they run
// first and never see a key press). AltGr is not Alt: a character typed with it (on an Italian
// keyboard '@', '#', '[') comes with no Alt, or with the group switch, and goes in as before.
namespace AltLetters {

// Watches every window of the application from now on (the filter lives as long as owner).
void GuardEveryWindow(QObject* owner);

} // namespace AltLetters
