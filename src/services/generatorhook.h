#pragma once

#include "crypto/securebytes.h"

#include <QString>

#include <cstdint>
#include <functional>

// What the generator hands to the window that asked for a password: the password in wiped
// memory (UTF-8) and the generator's rating of it. The caller writes its visible and hidden
// fields from it together or not at all.
struct GeneratedPassword {
    SecureBytes utf8;
    int length = 0;           // characters
    int score = 0;            // Lab_tot, not capped
    QString ratingWord;       // Pan_med
    std::uint32_t rgb = 0;    // JvGradient2's start colour
};

// Who opened the generator (the main window's `Lab_gen` while it is open): the main window's
// and the tray's command hand the password to nobody; the others are windows with a password
// field that receive it.
enum class GeneratorCaller { MainWindow, EntryEditor, NewCardDialog, FileEncryption, RecipeWindow };

// How a window with a password field asks for a generated password. `caller` says who asks.
// `take` receives the chosen password (wiped again after the call) with the
// generator's rating and returns false when its fields could not take it; they are then left
// as they were.
using PasswordTaker = std::function<bool(const GeneratedPassword& generated)>;
using OpenGenerator = std::function<void(GeneratorCaller caller, PasswordTaker take)>;
