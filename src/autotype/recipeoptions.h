#pragma once

class ConfigFile;

// The recipe window's options in the configuration file.
struct RecipeOptions {
    static constexpr int kUmbrixLine = 148; // NorvReportUmbrixAlgorithmActive
    static constexpr int kSuffixLine = 149; // NorvReportSuffixOptions
    static constexpr int kStringLine = 150; // NorvReportStringOptions (two blanks before "=")

    bool umbrixActive = true;   // cb1 ticked
    bool umbrixControl = true;  // cb1 enabled (NorvUmbrixAlgorithmControl, not written here)
    bool suffix = true;         // Cb_suf
    bool stringOptions = true;  // Cb_stringa
    bool temporaryList = true;  // Lab_tempore (NorvReportTemporaryList, not written here)

    // Reloads the configuration lines and reads the options by key.
    static RecipeOptions Read(ConfigFile& config);
    // Writes lines 148 to 150 and saves the file.
    static bool Save(ConfigFile& config, const RecipeOptions& options);
};
