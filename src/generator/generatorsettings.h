#pragma once

#include <array>

class ConfigFile;
class IniReader;

// The generator window's thirteen settings in "Norvella.ini": read by key when the window is
// shown, written as whole lines at their template lines when it hides.
struct GeneratorSettings {
    std::array<bool, 5> classes{}; // cb1 .. cb5 (lines 3 to 7)
    bool cb7 = false;              // "Lista analisi" (line 8)
    int Spn_Max = 5;               // length (line 9), as stored
    bool cb8 = false;              // "Cifra alla creazione" (line 96)
    int Cbx3 = 0;                  // dictionary 0..2 (line 142)
    bool Cb_dizio = false;         // "Genera col dizionario" (line 143)
    bool Cbcont = false;           // "Precisione" (line 144)
    bool Cb_Chart = false;         // "Visualizza grafico" (line 145)
    int Spinum = 1;                // passwords per click (line 146), 1..40

    // Missing keys take their defaults; a box is ticked only by the exact value "True".
    static GeneratorSettings Load(const IniReader& ini);
    // Replaces the thirteen lines of ListConf and saves the file; false when saving failed.
    bool Save(ConfigFile& config) const;
};
