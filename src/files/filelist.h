#pragma once

#include "files/programtree.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// One file the search or a dialog found: what the list needs to show it.
struct FoundFile {
    QString path;
    qint64 size = 0;
    QDateTime modified;
};

// The file list of the file-encryption window (Lw2 and its side lists): either files to
// encrypt or encrypted files (".Criptato") to decrypt, never both. The kind is set by the
// first file that enters an empty list or by the command used. Card files and the program's own
// files (its folder and everything under it) are never candidates; a path enters once. Entries are ticked when added and stay in the order they
// came in.
class FileList {
public:
    enum class Kind { Encrypt, Decrypt };
    // How the entries came in: chosen one by one (dialogs, dropping, handed over), or one
    // folder search (whose folder gets the folder mark whatever was unticked).
    enum class Origin { Chosen, HandedOver, Search };

    struct Entry {
        QString name;  // without folder
        QString path;
        qint64 size = 0;
        QDateTime modified;
        bool packed = false; // "Si": packed before encryption / holds a packed file
        bool ticked = true;
        Origin origin = Origin::Chosen;
    };

    // "Criptato" at the end, case included (the list's own test; the runs strip only ".Criptato").
    static bool IsEncryptedName(const QString& path);
    static bool IsCard(const QString& path);
    // The size column: kilobytes, whole ("2Kb") or with three decimals ("2,001Kb").
    static QString SizeText(qint64 size, const QLocale& locale = QLocale());
    // The kind a path asks for; nothing for a card.
    static std::optional<Kind> KindOf(const QString& path);

    Kind ListKind() const { return kind_; }
    const QList<Entry>& Entries() const { return entries_; }
    int Count() const { return static_cast<int>(entries_.size()); }
    bool IsEmpty() const { return entries_.isEmpty(); }
    bool FromSearch() const { return fromSearch_; }
    QString SearchFolder() const { return searchFolder_; }
    // The folders whose mark is looked at after a run.
    const QStringList& Folders() const { return folders_; }
    bool AnyTicked() const;
    QList<int> TickedRows() const;

    // The packing limit in kilobytes ("NorvFileSizeCompression").
    void SetPackLimitKb(qint64 kb) { packLimitKb_ = kb; }
    // The program's folder, kept out of the list.
    void SetProgramTree(const ProgramTree& program) { program_ = program; }
    const ProgramTree& Program() const { return program_; }
    // The paths the last dialog, drop or hand-over left out because they are the program's own
    // (a folder search leaves them out itself: FolderSearch::Start).
    int ProgramFilesLeftOut() const { return programLeftOut_; }

    void Clear();
    void SetTicked(int row, bool ticked);
    void SetAllTicked(bool ticked);
    // Removes the given rows (finished by a run).
    void RemoveRows(QList<int> rows);

    // The two open dialogs: the list becomes of `kind` (replacing entries of the other kind or
    // of a search). False when a chosen file cannot be read: the list is then emptied.
    bool AddChosen(const QStringList& paths, Kind kind);
    // Dropped paths and handed-over paths (command line, generator): the first usable path
    // decides the kind of an empty list; others of the other kind are skipped. A path that is a
    // folder is returned (the caller searches it); the paths after it are not taken.
    std::optional<QString> AddDropped(const QStringList& paths);
    std::optional<QString> AddHandedOver(const QStringList& paths);

    // A folder search of `kind` in `folder` is starting: the list is emptied and becomes a
    // search result; then the batches of found files come in.
    void BeginSearch(const QString& folder, Kind kind);
    // Adds the found files of a search batch; answers how many were added.
    int AddFound(const QList<FoundFile>& files);

private:
    bool Accepts(const QString& path, Kind kind, bool checkDesktopIni) const;
    bool ProgramFile(const QString& path);
    void Append(const FoundFile& file, Origin origin);
    std::optional<QString> AddEach(const QStringList& paths, Origin origin);
    void AddFolderOf(const QString& path);

    QList<Entry> entries_;
    QSet<QString> paths_; // List_file
    QStringList folders_; // List_dir
    Kind kind_ = Kind::Encrypt;
    bool fromSearch_ = false;
    QString searchFolder_;
    qint64 packLimitKb_ = 7000;
    ProgramTree program_;
    int programLeftOut_ = 0;
};
