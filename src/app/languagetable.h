#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class ConfigFile;

// The user-interface string table `List_lingua` (688 rows read by row number), the built-in
// Italian copy `List_ita` and the active language `Lab_lang`. A language pack in the folder
// "Lingue" replaces all rows at once: Windows-1252 text lines through the encoded stream.
class LanguageTable {
public:
    static constexpr int kRowCount = 688;
    // No pack comes near this size (688 rows of text); a larger file is not read.
    static constexpr qint64 kMaxPackBytes = qint64(4) << 20;
    static constexpr const char* kItalian = "Italiano";
    static constexpr const char* kPackFolder = "Lingue";
    static constexpr const char* kSettingKey = "NorvLanguagePack";
    static constexpr int kSettingLine = 95;
    static constexpr std::uint8_t kDefaultStreamKey = 0x4E;

    enum class LoadResult {
        BuiltIn,   // "Italiano": the built-in rows
        Missing,   // no such pack (or not a bare file name): built-in rows, silently
        Loaded,    // the pack's rows
        PackError, // unreadable or short pack: built-in rows; the caller shows MsgPackErrors
    };

    // Starts with the built-in table active.
    explicit LanguageTable(const QString& programFolder);

    QStringList List_lingua;
    QStringList List_ita;
    QString Lab_lang;
    // The encoded stream's key for packs (the data module's setting).
    std::uint8_t StreamKey = kDefaultStreamKey;

    // Row n of the active table; empty for a row that does not exist.
    QString Row(int n) const;

    // The built-in Italian rows (UTF-8 data compiled into the program).
    static const QStringList& BuiltInRows();

    // Lab_lang from the configuration file's "NorvLanguagePack", default "Italiano".
    void ReadLanguageSetting(const ConfigFile& config);
    // Fills List_lingua for Lab_lang.
    LoadResult LoadLanguagePack();
    // Puts "NorvLanguagePack = " + Lab_lang on line 95 and saves the configuration file.
    bool SaveLanguageSetting(ConfigFile& config, QString* error = nullptr);
    // The names the language window lists: "Italiano.pkg" first, then every pack file.
    QStringList FillLanguageList() const;

    // Every "*.pkg" file (any case) in the pack folder, sorted by name.
    static QStringList ListLanguagePacks(const QString& programFolder);
    // The file of a pack, matching the name without regard to case; empty when absent.
    static QString PackFilePath(const QString& programFolder, const QString& language);
    // A pack name is a bare file name: no folder parts.
    static bool IsBareName(const QString& language);
    // Reads a pack's rows; false for an unreadable file, fewer than 688 lines or a row that is not
    // text (a control byte other than TAB, or a byte Windows-1252 leaves undefined).
    static bool ReadPack(const QString& path, QStringList* rows, QString* error = nullptr,
                         std::uint8_t key = kDefaultStreamKey);
    // Writes rows as a pack, atomically; false when a row cannot be held in Windows-1252.
    static bool WritePack(const QString& path, const QStringList& rows, QString* error = nullptr,
                          std::uint8_t key = kDefaultStreamKey);

private:
    void RestoreBuiltIn();

    QString programFolder_;
};
