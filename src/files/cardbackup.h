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

// What a restore lists at most. Only cards are restored, each up to the card reader's bound, and
// all of them together only when the destination has room for them.
ZipLimits RestoreLimits();

// Whether an entry of a backup is a card a restore writes: a file with the card extension
// (".tlq", in any case) at the top of the archive, not hidden, no larger than a card can be.
bool IsCardEntry(const ZipEntry& entry, const QString& relative);

// Why a restore wrote nothing.
enum class RestoreProblem {
    None,
    ArchiveNotRead,     // the archive is missing or cannot be read
    NeedsPassword,      // its cards are protected and no password was given
    WrongPassword,      // the password does not open them
    Damaged,            // not a ZIP archive, or its data is damaged
    Unsafe,             // an entry could land outside the folder, or the archive is beyond bounds
    FolderNotWritable,  // the destination cannot be made, or nothing can be written in it
    NoRoom,             // the destination has no room for the cards
    NoCards,            // the archive holds no card
    NothingReplaced,    // every card of the archive is in the folder already, and each was kept
};

struct RestoreOutcome {
    ZipResult result;
    RestoreProblem problem = RestoreProblem::None;
    ZipExtractReport report;   // report.skipped: what the archive holds besides its cards
    bool archiveDeleted = false;
    explicit operator bool() const { return problem == RestoreProblem::None; }
};

// Extracts the cards of the archive into folder, all or nothing (see ZipReader::ExtractAll);
// an existing file is replaced only when replace says yes. A folder that is missing is made
// (with the folders above it), and removed again when nothing was restored. A restore that
// wrote at least one card also removes what interrupted writes of cards left in folder (their
// temporary files), and with deleteArchive removes the archive, unless it holds files besides
// its cards. One that kept every card already in the folder wrote nothing (NothingReplaced) and
// keeps the archive.
[[nodiscard]] RestoreOutcome Restore(const QString& archivePath, const QString& folder, ByteView password,
                                     const ZipReplaceQuestion& replace, bool deleteArchive);

} // namespace CardBackup
