#pragma once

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
//     folder), more entries or more unpacked bytes than the limits, any file of the user's own
//     data (cards, key files, encrypted files, recipe lists, ".damaged" copies, "Norvella.ini",
//     "Updater.ini", a language pack already in "Lingue"), and a package whose list of files
//     ("Norvella.manifest": a SHA-256 and a path a line) does not match its entries reject the
//     whole package. A file already in the program folder that the list of the installed
//     program does not name is the user's and rejects the package too (without a readable list,
//     any file already there does), and a listed file the user changed (its digest differs) is
//     kept as it is; the package's list is installed with it;
//  2. the entries are extracted into a staging folder inside the program folder;
//  3. the staged files are moved into place by rename, each replaced file first moved into a
//     backup folder; any failure moves everything back, and only a complete install drops the
//     backup.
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
    enum class Failure { None, Damaged, Unsafe, TooLarge, UserData, WriteFailed, RollbackIncomplete };
    // The list of the files a package ships, installed beside them.
    static constexpr const char* ManifestName = "Norvella.manifest";
    static constexpr qint64 MaxManifestBytes = qint64(1) << 20;
    using Manifest = QHash<QString, QByteArray>;   // relative path -> lower-case hex SHA-256
    // Nothing when the text is not a valid list.
    static std::optional<Manifest> ParseManifest(const QByteArray& text);
    // The list for these files (relative path, content), as the release packaging writes it.
    static QByteArray MakeManifest(const QList<QPair<QString, QByteArray>>& files);

    explicit PackageInstaller(const QString& programFolder, PackageLimits limits = {});

    // Reads the archive and checks every entry without writing anything.
    bool Inspect(const QString& packagePath);
    bool Inspect(const QByteArray& package);
    bool Install(const QString& packagePath);
    bool Install(const QByteArray& package);

    // Called before each staged file is moved into place with its path relative to the program
    // folder; false makes that move fail as a full disk would (tests).
    void SetBeforeMove(std::function<bool(const QString& relativePath)> hook) { m_beforeMove = std::move(hook); }
    // The folder that keeps the replaced files after an incomplete rollback.
    QString KeptFilesFolder() const { return m_keptFolder; }

    Failure LastFailure() const { return m_failure; }
    QString ErrorText() const { return m_error; }
    QStringList InstalledFiles() const { return m_installed; }   // relative paths of the last install
    QStringList KeptFiles() const { return m_kept; }             // changed by the user, left as they were

    // The entry's path relative to the program folder ('/'-separated, "." and empty parts
    // dropped, '\' taken as a separator), or nothing when the name is not safe to extract.
    static std::optional<QString> SafeRelativePath(const QString& entryName);

private:
    struct Entry;
    bool ReadEntries(void* archive, QList<Entry>& entries);
    bool ReadPackageManifest(void* archive, const QList<Entry>& entries);
    void ReadInstalledManifest();
    bool CheckEntries(QList<Entry>& entries);
    bool InstallFrom(void* archive);
    bool Fail(Failure failure, const QString& error);

    QString m_folder;   // canonical, with a trailing '/'
    PackageLimits m_limits;
    std::function<bool(const QString&)> m_beforeMove;
    QString m_keptFolder;
    Failure m_failure = Failure::None;
    QString m_error;
    QStringList m_installed;
    QStringList m_kept;
    Manifest m_packageManifest;
    std::optional<Manifest> m_installedManifest;
};
