#pragma once

#include "crypto/securebytes.h"

#include <QString>

#include <functional>
#include <optional>

// What the generator hands to the window that asked for a password: the password in wiped
// memory (UTF-8) and the generator's rating of it.
struct GeneratedPassword {
    SecureBytes utf8;
    int length = 0;           // characters
    int score = 0;            // Lab_tot
    QString ratingWord;       // Pan_med
    std::uint32_t rgb = 0;    // JvGradient2's start colour
};

// The texts a caller writes into its visible and hidden password fields. The protected form is
// computed first, so a failed encryption leaves every field as it was: the caller writes both
// fields together, or nothing.
struct HandBackFields {
    QString visible; // the password, or one "°" per character in protected mode
    QString hidden;  // the encrypted password in protected mode; empty otherwise
};

// encrypt: the caller's protected edit; nullopt when it fails.
std::optional<HandBackFields> PrepareHandBack(const GeneratedPassword& password, bool protectedMode,
                                              const std::function<std::optional<QString>(const SecureBytes&)>& encrypt);
