#pragma once

#include "files/ziparchive.h"

#include <QString>
#include <QStringList>

// The backup of chosen card files into one ZIP archive and its restore into a folder.
namespace CardBackup {

// A password protects the archive only from this many characters on; a shorter one is
// refused rather than silently ignored.
constexpr int kMinPasswordLength = 5;
constexpr int kMaxPasswordLength = 40;

// The archive a backup writes: the archive field's text with the chosen extension (".zip" or
// ".arj"), never a second one when the text carries one already (a recent archive picked
// from the list).
QString ArchivePath(const QString& fieldText, const QString& extension);

enum class BackupProblem {
    None,
    NoCards,           // nothing ticked
    PasswordTooShort,  // 1 to 4 characters
    SameName,          // two ticked cards share a file name (detail: the name)
    CannotRead,        // a card cannot be read (detail: which)
    CannotWrite,       // the archive cannot be written
};

struct BackupOutcome {
    BackupProblem problem = BackupProblem::None;
    QString detail;
    explicit operator bool() const { return problem == BackupProblem::None; }
};

// Writes exactly the cards into archivePath, each under its bare file name, with the
// traditional ZIP password when password is not empty. A failure leaves any earlier file at
// archivePath as it was.
[[nodiscard]] BackupOutcome Backup(const QStringList& cards, const QString& archivePath, ZipLevel level, ByteView password);

// What a restore reads at most: cards are far smaller.
ZipLimits RestoreLimits();

struct RestoreOutcome {
    ZipResult result;
    ZipExtractReport report;
    bool archiveDeleted = false;
    explicit operator bool() const { return static_cast<bool>(result); }
};

// Extracts the archive into folder, all or nothing (see ZipReader::ExtractAll); an existing
// file is replaced only when replace says yes. With deleteArchive the archive is removed
// after a restore that worked.
[[nodiscard]] RestoreOutcome Restore(const QString& archivePath, const QString& folder, ByteView password,
                                     const ZipReplaceQuestion& replace, bool deleteArchive);

} // namespace CardBackup
