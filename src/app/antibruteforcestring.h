#pragma once

#include <QString>
#include <QStringList>

class ConfigFile;
class RandomSource;

// The anti-brute-force string of the security windows: stored in the configuration file,
// shown and regenerated; nothing derives a key from it.
class AntiBruteForceString {
public:
    static constexpr const char* kKey = "NorvStringAntiBruteForceAttack";
    static constexpr int kLine = 89;

    // `List_brut`: an empty entry, then the Windows-1252 characters 33-126 and 161-254 (189).
    static const QStringList& List_brut();
    // `List_num`: "0" to "9", then "-1" to "-9" (19).
    static const QStringList& List_num();

    // `MakeAntiBruteForceString`: a blank, 21 draws from List_brut, 21 from List_num.
    static QString Make(RandomSource& random);
    // The template's string (line 89 after "key =").
    static QString TemplateValue();
    // `Lab_string`: a blank and the stored value (the template's string when the key is missing).
    static QString Read(const ConfigFile& config);
    // `SaveAntiBruteForceString`: line 89 := key + " = " + labString, then the file is saved.
    static bool Save(ConfigFile& config, const QString& labString, QString* error = nullptr);
};
