#pragma once

#include "card/reencryptiontriggers.h"

// What the configuration says, as LoadSettings last read it: the one copy every window reads
// (through the shell's services) and only LoadSettings fills. The main window keeps it; the
// alphabet's expiry choice is its one change between two loads. Members keep the names of the
// hidden controls that showed them. The re-encryption switches (Lab_ev1 .. Lab_ev7, Lab_even1,
// Lab_even2, Lab_clock) are the ReencryptionTriggers base every trigger reads.
struct SettingsSnapshot : ReencryptionTriggers {
    bool Graf1 = false;   // anti-keylogger option on
    bool Graf2 = false;   // at least one anti-brute-force option on
    bool Graf3 = false;   // protected typing permitted
    int ImgAbfa = -1;     // icon 48 both, 120 one, 60 none
    int Imumbrix = -1;    // icon 48 or 60
    int Imgakl = -1;      // icon 48 or 60
    bool lab_akl = false; // anti-keylogger mode
    int Lab_alfaspinum = 0; // the personal alphabet expires (1) or not (0)
    bool Lab_clip = false;  // timed clipboard clearing
    int Lab_nmclip1 = 0;    // ... after these seconds
    bool Lab_led = false;   // expiry indicator column
    int Lab_lvpascolor = 0; // the record grid's even-row colour
    bool Lab_print = false; // printing clears the temporary lists
    bool Lab_fum = false;   // the password column's hint
    bool Lab_reg = false;   // the desktop's context-menu entry
    bool Lab_clpval = false;  // the two options that empty the clipboard at exit
    bool Lab_pulclip = false;
    int Lab_spin1 = 0;      // card key rounds
    int Lab_spin2 = 0;      // password key rounds
    int Lab_stand = 0;      // standard multiplier
    int KeyRounds = 0;      // Lab_stand x Lab_spin2 + Lab_spin1
};
