#pragma once

#include "foundation/inireader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The configuration file "Norvella.ini" in the program folder and its in-memory copy
// `ListConf` (line n = line n of the file). Readers look settings up by key; writers
// replace whole lines at a key's template line and save the copy whole. UTF-8, CR LF,
// saved atomically. Lines 0-161 follow the template; line 162 on lists backup archives.
class ConfigFile {
public:
    static constexpr const char* kFileName = "Norvella.ini";
    static constexpr const char* kSection = "Norvella";

    // programFolder: the folder of the program's own files (with or without trailing separator).
    explicit ConfigFile(const QString& programFolder);
    // A configuration whose file lives in memory only: bytes are what "Norvella.ini" holds, and
    // it is bounded, checked, repaired, set aside and saved as the file on disk would be, with no
    // file read or written (the fuzz target's way in). No bytes: there is no file yet.
    static ConfigFile InMemory(std::optional<QByteArray> bytes);
    // What the in-memory file and its damaged copy hold now (none: there is no such file).
    const std::optional<QByteArray>& MemoryBytes() const { return memory_; }
    const std::optional<QByteArray>& MemoryDamagedCopy() const { return memoryAside_; }

    QString ProgramFolder() const { return programFolder_; }
    QString FilePath() const;
    bool Exists() const;

    // The in-memory copy of the file.
    QStringList ListConf;

    // What went wrong with the file, for the user.
    enum class Problem {
        Damaged,    // the file was not a configuration file: kept as "Norvella.ini.damaged"
        Repaired,   // lines out of place or missing: repaired by key, the file as it was kept as
                    // "Norvella.ini.damaged"
        CannotSave, // a save failed: the settings live only until the program ends
    };
    // Told of each problem once: a damaged file when it is set aside, a failing save at the
    // first failure after a save that worked.
    std::function<void(Problem, const QString& detail)> onProblem;

    static constexpr const char* kDamagedSuffix = ".damaged";
    static constexpr qsizetype kMaxLineLength = 4096;
    static constexpr qint64 kMaxFileSize = 1 << 20;

    // Why the file at path cannot be a configuration file (not a plain file, too large, binary
    // bytes, a line longer than kMaxLineLength, unreadable), or nothing when it can (or is missing).
    static std::optional<QString> Damage(const QString& path);
    // A damaged file is renamed to "Norvella.ini.damaged" (replacing an older one) and a fresh
    // template written in its place; reported through onProblem. True when nothing was wrong or
    // the repair worked.
    // A file that reads but whose lines are not where the template puts them (a line lost or
    // added, a key moved, the file cut short) is repaired by key: RepairByKey's lines are
    // written, the file as it was is kept as "Norvella.ini.damaged", and onProblem is told.
    bool RepairIfDamaged();

    // The lines with every template key on its own line: a key found on another line moves
    // there with its value, a missing key gets the template's line, the recent-card lines are
    // found by their count line and put back on theirs. Lines past the template stay as read.
    static QStringList RepairByKey(const QStringList& lines);

    // Writes the template when the file is missing; true when the file exists afterwards.
    bool EnsureIniFile(QString* error = nullptr);
    // Reloads ListConf from the file; a missing or unreadable file leaves it unchanged.
    bool LoadListConf();
    // Saves ListConf whole (padded to the template's lines first).
    bool Save(QString* error = nullptr);

    // Replaces line n of ListConf with text (padding it first), then saves the file.
    bool PutIniLine(int n, const QString& text, QString* error = nullptr);
    // The same replacement without saving (the colour and font choices save later).
    void SetLine(int n, const QString& text);
    // Fills ListConf up to the template's 162 lines from the template.
    void PadToTemplate();

    // The recent backup archives: ListConf from line 162 on, less the own lines below.
    QStringList BackupPaths() const;
    void SetBackupPaths(const QStringList& paths);

    // Settings of this program that have no template line (the grid's column widths) are key
    // lines kept after the backup archives; the backup list never holds them.
    static constexpr const char* kGridColumnWidthsKey = "NorvGridColumnWidths";
    // Replaces the own line of key (or adds it at the end) without saving.
    void SetOwnLine(const QString& key, const QString& value);

    // A key reader over the file as it is on disk now.
    IniReader Reader() const;
    QString ReadString(const QString& key, const QString& fallback) const;

    // Lines of a text file: CR LF, LF or CR end a line; a line that is not valid UTF-8 is read
    // as Windows-1252 so that no byte is lost. A missing file gives no lines and ok false.
    static QStringList ReadLines(const QString& path, bool* ok = nullptr);
    // Atomic write of the lines to path (mode 0600).
    static bool WriteLines(const QString& path, const QStringList& lines, QString* error = nullptr);

private:
    bool Report(bool saved, const QString& error);
    // Why bytes read whole cannot be a configuration file, or nothing when they can.
    static std::optional<QString> DamageIn(const QByteArray& data);
    // The file's bytes (no more than maxBytes) and its lines, wherever it lives.
    bool ReadBytes(QByteArray& out, qint64 maxBytes, QString* error = nullptr) const;
    QStringList ReadOwnLines(bool* ok) const;
    // Writes lines as the whole file, wherever it lives.
    bool StoreLines(const QStringList& lines, QString* error);
    // Sets the damaged file aside under kDamagedSuffix, wherever it lives.
    bool SetAside();

    QString programFolder_;
    // The file and its damaged copy of an in-memory configuration.
    bool inMemory_ = false;
    std::optional<QByteArray> memory_;
    std::optional<QByteArray> memoryAside_;
    bool saveFailureReported_ = false;
};
