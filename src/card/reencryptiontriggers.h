#pragma once

#include <QString>

#include <functional>

// The events that may re-encrypt the passwords held in memory.
enum class ReencryptTrigger {
    TreeClick,       // left click on the group tree
    GridClick,       // left click on the record grid
    TreePopup,       // the group tree's context menu opens
    GridRightButton, // right button pressed on the record grid (always)
    GridPopup,       // the record grid's context menu opens (always)
    DecodePasswords, // decode the selected or all passwords, before decoding
    ShowAllToggle,   // grid switched between one group and all records (no setting)
    Clipboard,       // copy password or user name, clear or view the clipboard
    SaveCard,        // the save action, before saving
    DialogShown,
    DialogClosed,
};

// The trigger switches read from the configuration (lines 126 to 134; a missing key counts
// as "True", only exactly "True" is on).
struct ReencryptionTriggers {
    bool Lab_ev1 = false;   // mouse events
    bool Lab_even1 = false; // ... with the left button
    bool Lab_even2 = false; // ... with the right button
    bool Lab_ev2 = false;   // clock
    bool Lab_ev3 = false;   // dialog shown
    bool lab_ev4 = false;   // dialog closed
    bool Lab_ev5 = false;   // decoding
    bool Lab_ev6 = false;   // clipboard
    bool Lab_ev7 = false;   // save
    int Lab_clock = 0;      // clock period in minutes; 3..99 when the clock is on

    // value(key) gives the configured value, or a null QString when the key is missing.
    static ReencryptionTriggers FromSettings(const std::function<QString(const QString& key)>& value);

    // Whether the trigger re-encrypts now. hasEntries: the card holds at least one record
    // (for ShowAllToggle also that the card is shown, not covered).
    bool Fires(ReencryptTrigger trigger, bool hasEntries) const;
};

// The one-second re-encryption clock: seconds and minutes as the card panel counts them.
class ReencryptionClock {
public:
    int Lab_csec = 0;
    int Lab_cmin = 0;

    // One tick; true when the passwords are to be re-encrypted now. The minute counter
    // returns to 0 when it reaches the period, whether or not the clock trigger is on.
    bool Tick(const ReencryptionTriggers& triggers, bool hasEntries);
    void Reset() { Lab_csec = Lab_cmin = 0; }
};
