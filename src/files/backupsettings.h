#pragma once

#include "files/ziparchive.h"

class ConfigFile;
class IniReader;

// The backup window's settings in "Norvella.ini": read by key when the window is shown,
// written as whole lines at their template lines when it hides.
struct BackupSettings {
    int levelSetting = 0;        // "NorvBackupCompressionLevelAlgorithm" (line 98), as stored
    bool zip = true;             // Rbzip, else Rbarj (line 99)
    bool protectedField = true;  // Cb1 of the password field (line 100)
    bool protectionAllowed = true;  // "NorvUmbrixAlgorithmControl" (line 45): read only
    bool viewBackupFolder = true;   // cb2 (line 156)
    bool viewRestoreFolder = true;  // cb3 (line 157)
    bool deleteArchive = false;     // Cb4 (line 158)

    ZipLevel Level() const { return ZipLevelFromSetting(levelSetting); }
    // The archive extension the settings choose: ".zip", or ".arj" for "Rar" (a ZIP archive too).
    QString Extension() const;

    // Missing keys take their defaults; a box is ticked only by the exact value "True".
    static BackupSettings Load(const IniReader& ini);
    // Replaces lines 99, 100, 156, 157 and 158 of ListConf and saves the file; false when
    // saving failed.
    bool Save(ConfigFile& config) const;
};
