#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class ConfigFile;
class IniReader;

// The program-wide settings of the options window and their configuration lines: each setting's
// key, default when missing, range, and the exact line it is written as. Read applies the
// defaults, ranges and the enabling rules between settings; Write checks every value first,
// then puts all lines and saves the file once, so a bad value or a failing save changes nothing.
struct OptionsSettings {
    // Number fields hold the text as typed (digits); Lines() turns an empty one into its default
    // and puts it in its range.
    enum class InactivityAction { None, LockCard, CloseCard, Minimize, CloseProgram };

    // Security: inactivity.
    QString inactivityMinutes = QStringLiteral("10");
    InactivityAction inactivityAction = InactivityAction::LockCard;
    bool lockIconProgram = true;
    bool lockOnDesktopSwitch = false;

    // Encryption: anti-brute-force string (with its leading blank, as shown) and file options.
    QString antiBruteForceString;
    bool antiBruteForceCard = true;
    bool antiBruteForceKeyFile = true;
    bool displayLockAlgorithm = true;
    bool temporaryPasswordList = true;
    bool temporaryPasswordListDelete = true; // off while temporaryPasswordList is off

    // Key rounds.
    int baseRounds = 3000;        // 3000..500000
    int roundsPerPassword = 200;  // 200..5000
    int standardPasswords = 20;   // 1..50

    // Protected-typing test and anti-keylogger.
    bool umbrixControl = true;
    bool umbrixSystemRandom = true; // the test key's source: the system's random source, else printable ASCII
    int umbrixRandomLevel = 4;      // 0..4
    bool antiKeylogger = true;

    // Re-encryption triggers.
    bool reencryptOnMouse = true;
    bool reencryptLeftMouse = true;
    bool reencryptOnClock = true;
    QString reencryptClockMinutes = QStringLiteral("3"); // 3..99
    bool reencryptOpenWindow = true;
    bool reencryptCloseWindow = true;
    bool reencryptDecodedPassword = true;
    bool reencryptClipboard = true;
    bool reencryptMemory = true;

    // Clipboard, memory, printing.
    bool clipboardClearAtClose = false;
    bool clipboardClearTimed = false;
    QString clipboardSeconds = QStringLiteral("5"); // 5..60
    bool clipboardClearValuesAtClose = true;
    bool masterKeyCrypt = true;
    bool cryptAllPasswords = true;
    bool reportTemporaryList = true;
    bool reportDeletePassword = true;
    bool printTailClear = true;

    // Compression (-1: no level chosen, the line is left as it is).
    int compressionLevel = 0; // 0..3
    QString compressionSizeKb = QStringLiteral("7000");
    bool compressionRandomPassword = true;
    bool compressionPasswordFile = true;
    int backupCompressionLevel = 0; // 0..3

    // Associations and shortcuts.
    bool associateEncryptedFiles = true;
    bool associateCards = true;
    bool encryptedTypeRegistered = true;
    bool cardTypeRegistered = true;
    bool sendToShortcut = true;

    // Interface.
    bool defaultColours = true;
    bool defaultFonts = true;
    bool passwordColumnLed = true;
    bool passwordColumnHint = true;

    // Dictionaries (-1: none chosen, the line is left as it is).
    int dictionary = 0; // 0..2

    static OptionsSettings Read(const IniReader& ini);

    // The lines Write puts, in the order it puts them, as (line number, text); an empty number
    // field gives its default.
    std::vector<std::pair<int, QString>> Lines() const;

    // Puts Lines() into the configuration (padded to the template first) and saves it once.
    // When the save fails the in-memory configuration is left as it was.
    bool Write(ConfigFile& config, QString* error = nullptr) const;

    // The value of a digits-only field: its number, or fallback when empty (or not a number).
    static int FieldValue(const QString& text, int fallback);
};
