#pragma once

#include "crypto/securebytes.h"

#include <functional>

// What the generator hands to the window that asked for a password: the password in wiped
// memory (UTF-8). The caller writes its visible and hidden fields from it together or not at
// all, and its own meter rates it: the password handed may be a list row or the user's own,
// not the one the generator rated last.
struct GeneratedPassword {
    SecureBytes utf8;
    int length = 0;           // characters
};

// Who opened the generator (the main window's `Lab_gen` while it is open): the main window's
// and the tray's command hand the password to nobody; the others are windows with a password
// field that receive it.
enum class GeneratorCaller { MainWindow, EntryEditor, NewCardDialog, FileEncryption, RecipeWindow };

// How a window with a password field asks for a generated password. `caller` says who asks.
// `take` receives the chosen password (wiped again after the call) and returns false when its
// fields could not take it; they are then left as they were.
using PasswordTaker = std::function<bool(const GeneratedPassword& generated)>;
using OpenGenerator = std::function<void(GeneratorCaller caller, PasswordTaker take)>;
