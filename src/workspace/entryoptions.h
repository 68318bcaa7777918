#pragma once

class ConfigFile;

// The entry editor's options in the configuration file.
struct EntryOptions {
    static constexpr int kDictionaryLine = 2;   // NorvPasswordictionaryActive
    static constexpr int kUmbrixLine = 10;      // NorvPasswordUmbrixAlgorithmActive
    static constexpr int kLockDateLine = 151;   // NorvPasswordLockDate
    static constexpr int kStringListLine = 152; // NorvPasswordStringListOn

    int dictionaryIndex = 0;           // Cbx3
    bool umbrixActive = true;          // cb1 ticked
    bool umbrixControl = true;         // cb1 enabled (NorvUmbrixAlgorithmControl, not written here)
    bool lockDate = true;              // Cb_lock
    bool stringListOn = true;          // Cb_stringa
    bool listTemporaryDelete = true;   // Lab_lista (not written here)
    bool reportDeletePassword = true;  // Lab_rep (not written here)

    // Reloads the configuration lines and reads the options by key (reader defaults for
    // missing keys).
    static EntryOptions Read(ConfigFile& config);
    // Writes lines 2, 10, 151 and 152 and saves the file; a dictionary index other than 0, 1, 2
    // leaves line 2 alone.
    static bool Save(ConfigFile& config, const EntryOptions& options);
};
