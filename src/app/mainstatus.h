#pragma once

#include "card/cardmodel.h"

#include <QString>

struct CardState;
class GroupModel;
struct LockState;
struct MainState;

// The status bar's panels, the tray hint and the group count for the open card (what the
// main window's status refresh shows).
class StatusTexts {
public:
    // Panel 0: " path    Byte n   Kb n.nn" (the size left out when unknown, -1) and the cipher.
    static QString Panel0(const QString& path, qint64 size, CardCipher cipher);
    // Panel 1: the card's file name without its extension (empty without one).
    static QString Panel1(const QString& path);
    static QString CipherDescription(CardCipher cipher);

    // Fills Status1, the tray hint, Lab_grup and Percorso from the card's path (size: its
    // file's size, -1 when unknown), cipher and groups. While the program is minimised the tray
    // hint says since when (lockedWord, the language's "locked since", and the time hh.mm).
    static void Refresh(MainState& st, bool minimised, CardState& card, const GroupModel& groups, qint64 size,
                        const QString& lockedWord, const QString& timeOfDay);
};

// The program's counters, two-digit texts: the lock's inactivity minutes and seconds, and the
// main window's session clock. A counter that holds no number leaves a tick without effect.
class MainCounters {
public:
    // Inactivity back to "00" minutes "00" seconds.
    static void ResetInactivity(LockState& lock);
    // One second without activity; true when the minutes have reached `minutes` (compared as text).
    static bool InactivitySecond(LockState& lock, const QString& minutes);
    // One second of the session clock ("hh mm ss" in Lab_cron, hours past 99 go on counting).
    static void SessionSecond(MainState& st);
    // "07", "42", "123".
    static QString TwoDigits(int n);
};
