#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Installs an update package (a ZIP archive held in memory, already verified) over the program
// folder without ever leaving a half-installed or escaped file:
//  1. every entry name is checked first: absolute names, names with "..", links and other
//     special files reject the whole package;
//  2. the entries are extracted into a staging folder inside the program folder;
//  3. the staged files are moved into place by rename, each replaced file first moved into a
//     backup folder; any failure moves everything back, and only a complete install drops the
//     backup.
// Executable bits are kept: a file is executable when its entry says so or when the file it
// replaces was.
class PackageInstaller
{
public:
    enum class Failure { None, Damaged, Unsafe, WriteFailed, RollbackIncomplete };

    explicit PackageInstaller(const QString& programFolder);

    // Reads the archive and checks every entry without writing anything.
    bool Inspect(const QByteArray& package);
    bool Install(const QByteArray& package);

    Failure LastFailure() const { return m_failure; }
    QString ErrorText() const { return m_error; }
    QStringList InstalledFiles() const { return m_installed; }   // relative paths of the last install

    // The entry's path relative to the program folder ('/'-separated, "." and empty parts
    // dropped, '\' taken as a separator), or nothing when the name is not safe to extract.
    static std::optional<QString> SafeRelativePath(const QString& entryName);

private:
    struct Entry;
    bool ReadEntries(void* archive, QList<Entry>& entries);
    bool Fail(Failure failure, const QString& error);

    QString m_folder;   // canonical, with a trailing '/'
    Failure m_failure = Failure::None;
    QString m_error;
    QStringList m_installed;
};
