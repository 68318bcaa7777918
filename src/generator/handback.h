#pragma once

#include "crypto/securebytes.h"

#include <QString>

#include <cstdint>

// What the generator hands to the window that asked for a password: the password in wiped
// memory (UTF-8) and the generator's rating of it. The caller writes its visible and hidden
// fields from it together or not at all.
struct GeneratedPassword {
    SecureBytes utf8;
    int length = 0;           // characters
    int score = 0;            // Lab_tot
    QString ratingWord;       // Pan_med
    std::uint32_t rgb = 0;    // JvGradient2's start colour
};
