#pragma once

#include <QString>

// What the inactivity timer does when the idle minutes reach the configured count.
enum class InactivityAction {
    LockCard,
    CloseCard,
    Minimise,
    CloseProgram,
};

// The lock's settings (read with the program's settings).
struct LockSettings {
    InactivityAction inactivityAction = InactivityAction::LockCard; // Lab_Inat
    // Lab_minat: the idle minutes, at least two digits, compared with the counter as text.
    QString inactivityMinutes = QStringLiteral("0");
    bool lockOnMinimise = false;   // Lab_icolok: minimising locks the card
    bool lockOnDeactivate = false; // Lab_desk: leaving the program for another window locks the card
};

// The lock's running state: the idle counter and whether the program is minimised.
struct LockState {
    QString LblMin = QStringLiteral("0"); // idle minutes "00".."99"
    QString Lbsc = QStringLiteral("0");   // idle seconds "00".."59"
    bool inactivityRunning = false;       // Timer1
    bool minimised = false;               // Lab_status
    bool restored = false;                // Lab_rip: the program was restored from minimised once
};
