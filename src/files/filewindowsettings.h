#pragma once

#include <QString>

class ConfigFile;
class IniReader;

// The settings of the file-encryption window: read from the configuration file at every show,
// the cipher, the protection choice and the association flag written back at every hide.
// Kept are the settings that change what the window does and the compression settings it
// shows: the key rounds of the cards are not among them (a file is keyed once, as its reader
// does).
struct FileWindowSettings {
    int dictionary = 0;          // NorvPasswordictionaryActive: 0 Italian, 1 English, 2 Latin
    int cipher = 0;              // NorvCifraEncryptDecryptAlgorithm: 0 AES, 1 Twofish, 2 Blowfish
    bool protectAllowed = true;  // NorvUmbrixAlgorithmControl
    bool protectActive = true;   // NorvCifraUmbrixAlgorithmActive
    int levelSetting = 0;        // NorvCompressionLevelAlgorithm: 0 best, 1 fastest, 2 normal, 3 none
    qint64 packLimitKb = 7000;   // NorvFileSizeCompression: files up to this size are packed first
    bool associated = false;     // NorvExstensionShellpopupmenu1: ".Criptato" is registered
    bool temporaryList = true;   // NorvFilePasswordListTemporary
    bool randomPassword = true;  // NorvCompressionRandomPassword: the packing password is random
    bool askPassword = true;     // NorvCompressionPasswordFile: the packing password is put in

    static FileWindowSettings Read(const IniReader& ini);
    // Lines 21, 22 and, once the type is registered, 41; then the file is saved.
    void Save(ConfigFile& config) const;
    // The type has just been registered here: the options window's flag of the same
    // registration (line 39) says so at once, and the file is saved.
    static void SaveRegistered(ConfigFile& config);

    // The language row of the level's name (0 for an unknown setting, which packs fastest: the
    // shown name stays as it was).
    int LevelRow() const;
};
