#pragma once

#include "releasenumber.h"

#include "foundation/filecause.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QHash>
#include <QList>
#include <QPair>

#include <functional>
#include <optional>

// Installs an update package (a ZIP archive on disk, or in memory, already verified) over the
// program folder without ever leaving a half-installed or escaped file:
//  1. every entry is checked first: absolute names, names with "..", links and other special
//     files, two names that differ only by case (from each other or from what is in the program
//     folder), names the program folder's file system cannot hold (a part longer than its
//     NAME_MAX bytes, or a path, in the staging folder, longer than its PATH_MAX bytes), more
//     entries or more unpacked bytes than the limits, any file of the user's own
//     data (cards, key files, encrypted files, recipe lists, ".damaged" copies, "Norvella.ini",
//     "Updater.ini", a language pack in "Lingue" that the program did not install), and a
//     package whose list of files ("Norvella.manifest": its release, then a SHA-256 and a path a
//     line) does not match its entries reject the whole package. The program folder must hold
//     the list of the installed program: a file already there that the list does not name is
//     the user's and rejects the package; a package whose release is not newer than the
//     installed one is rejected; a listed file the user changed is kept as it is, unless it is
//     one of the program's executables or modules, which rejects the package (an old program
//     must never run beside the new files);
//  2. the entries are extracted into a staging folder inside the program folder, beside the new
//     list: the installed list with the package's files added or replaced;
//  3. a journal naming every move is written (atomically), then the staged files are moved into
//     place by rename, each replaced file first moved into a backup folder, the list last; any
//     failure moves everything back, and only a complete install drops the backup. An install
//     that was killed is finished or undone by Recover(), which every install and the update
//     program's start call first.
// Executable bits are kept: a file is executable when its entry says so or when the file it
// replaces was.
// Bounds on what a package may hold.
struct PackageLimits
{
    qint64 maxEntries = 10000;
    qint64 maxUnpackedBytes = qint64(1) << 30;
};

class PackageInstaller
{
public:
    enum class Failure {
        None,
        Damaged,
        Unsafe,
        TooLarge,
        UserData,
        NoInstalledList,      // the program folder has no readable list of installed files
        NotNewer,             // the package's release is not newer than the installed one
        ChangedProgramFile,   // an executable or module the package replaces was changed
        WriteFailed,
        RollbackIncomplete
    };
    // The list of the files a package ships, installed beside them.
    static constexpr const char* ManifestName = "Norvella.manifest";
    static constexpr qint64 MaxManifestBytes = qint64(1) << 20;
    // The line of a list that names its release ("release 4.0.1").
    static constexpr const char* ReleaseKey = "release";
    // What an install in progress writes before the first file moves.
    static constexpr const char* JournalName = ".Updater-journal";
    static constexpr const char* StagingPrefix = ".Updater-staging-";
    static constexpr const char* BackupPrefix = ".Updater-backup-";

    struct Manifest
    {
        std::optional<ReleaseNumber> release;   // none: a list written before lists named one
        QHash<QString, QByteArray> files;       // relative path -> lower-case hex SHA-256
    };
    // Nothing when the text is not a valid list.
    static std::optional<Manifest> ParseManifest(const QByteArray& text);
    // The text of a list: the release line (when there is one), then the files sorted by path.
    static QByteArray FormatManifest(const Manifest& manifest);
    // The list for these files (relative path, content), as the release packaging writes it.
    static QByteArray MakeManifest(const QList<QPair<QString, QByteArray>>& files, const QString& release = {});

    explicit PackageInstaller(const QString& programFolder, PackageLimits limits = {});

    // Reads the archive and checks every entry without writing anything.
    bool Inspect(const QString& packagePath);
    bool Inspect(const QByteArray& package);
    bool Install(const QString& packagePath);
    bool Install(const QByteArray& package);

    // Finishes or undoes what a killed install left in the program folder (by its journal) and
    // removes its staging and backup folders. Incomplete: some moves could not be undone; the
    // journal and the backup folder (KeptFilesFolder()) stay, and the next call tries again.
    enum class Recovery { Nothing, RolledBack, Finished, Incomplete };
    Recovery Recover();
    // Whether Recover() has work to do here (it reads only the folder's names).
    bool RecoveryPending() const;

    // Called before each staged file is moved into place with its path relative to the program
    // folder; false makes that move fail as a full disk would (tests).
    void SetBeforeMove(std::function<bool(const QString& relativePath)> hook) { m_beforeMove = std::move(hook); }
    // Called at each point of an install where a kill leaves the folder in another state:
    // "staged <path>", "journal" (written), "aside <path>" (the old file moved out), "placed
    // <path>", "committed" (tests kill the process there); and while an install is undone (one
    // that failed, or a killed one in Recover()), "undone <path>" after each file of its journal.
    void SetCheckpoint(std::function<void(const QString& point)> hook) { m_checkpoint = std::move(hook); }
    // The folder that keeps the replaced files after an incomplete rollback.
    QString KeptFilesFolder() const { return m_keptFolder; }

    // What a refusal of the package's content is about, when it names a file (ProblemFile(),
    // relative to the program folder; OtherFile() the name it clashes with).
    enum class Cause {
        None,
        UsersFile,          // one of the user's own files: settings, cards, key files...
        NotInstalled,       // a file in the program folder that the program did not install
        CaseClash,          // two names of the package that differ only by case
        CaseClashInFolder,  // a name of the package and one in the program folder differ only by case
        NotListed,          // a file of the package that its list does not name
        NotHeld,            // a file the package's list names and the package does not hold
        DiffersFromList,    // a file whose content is not the one the package's list gives
        LinkOrSpecial,      // an entry that is a link or a special file
        NameTooLong,        // a name, or one of its folders, the program folder's file system cannot hold
        UnsafeName,         // a name that is no path inside the program folder, or holds a control character
    };

    Failure LastFailure() const { return m_failure; }
    QString ErrorText() const { return m_error; }
    Cause RefusalCause() const { return m_cause; }
    // The file a refusal is about (ChangedProgramFile, and each Cause), relative to the program folder.
    QString ProblemFile() const { return m_problemFile; }
    QString OtherFile() const { return m_otherFile; }
    // After WriteFailed or RollbackIncomplete: why the file ProblemFile() names could not be
    // written or moved (with the system's reason for FileCause::Other).
    FileCause WriteCause() const { return m_writeCause; }
    QString WriteCauseDetail() const { return m_writeDetail; }
    // The releases the last check compared; empty when not named.
    QString PackageRelease() const;
    QString InstalledRelease() const;
    QStringList InstalledFiles() const { return m_installed; }   // relative paths of the last install
    QStringList KeptFiles() const { return m_kept; }             // changed by the user, left as they were

    // The entry's path relative to the program folder ('/'-separated, "." and empty parts
    // dropped, '\' taken as a separator), or nothing when the name is not safe to extract.
    static std::optional<QString> SafeRelativePath(const QString& entryName);

private:
    struct Entry;
    struct Journal;
    void Reset();
    bool ReadEntries(void* archive, QList<Entry>& entries);
    bool ReadPackageManifest(void* archive, const QList<Entry>& entries);
    void ReadInstalledManifest();
    bool CheckEntries(QList<Entry>& entries);
    bool InstallFrom(void* archive);
    bool Fail(Failure failure, const QString& error, const QString& file = {});
    bool Fail(Failure failure, Cause cause, const QString& error, const QString& file, const QString& other = {});
    // A file of the install that could not be written or moved: errno's cause is kept with it.
    bool FailWrite(Failure failure, const QString& error, const QString& file, int errorNumber);
    // True when every part of the entry's path, and the whole path in the staging folder, fit
    // the program folder's file system; otherwise fails with NameTooLong.
    bool CheckNameLength(const QString& relativePath);
    bool WriteJournal(const Journal& journal, QString* error);
    std::optional<Journal> ReadJournal(QString* error) const;
    bool RollBack(const Journal& journal);
    bool RemoveLeftovers(const Journal& journal);
    void Checkpoint(const QString& point) const;

    QString m_folder;   // canonical, with a trailing '/'
    PackageLimits m_limits;
    std::function<bool(const QString&)> m_beforeMove;
    std::function<void(const QString&)> m_checkpoint;
    QString m_keptFolder;
    Failure m_failure = Failure::None;
    QString m_error;
    Cause m_cause = Cause::None;
    QString m_problemFile;
    QString m_otherFile;
    FileCause m_writeCause = FileCause::None;
    QString m_writeDetail;
    QStringList m_installed;
    QStringList m_kept;
    Manifest m_packageManifest;
    std::optional<Manifest> m_installedManifest;
    bool m_installedManifestMissing = false;
};
