#include "files/cardbackup.h"

#include "card/cardfile.h"
#include "foundation/atomicfile.h"
#include "foundation/cp1252codec.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

#include <algorithm>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

namespace CardBackup {

QString ArchivePath(const QString& fieldText, const QString& extension)
{
    QString base = fieldText.trimmed();
    for (const QLatin1String known : {QLatin1String(".zip"), QLatin1String(".arj")}) {
        if (base.endsWith(known, Qt::CaseInsensitive)) {
            base.chop(known.size());
            break;
        }
    }
    return base + extension;
}

BackupOutcome Backup(const QStringList& cards, const QString& archivePath, ZipLevel level, ByteView password)
{
    if (cards.isEmpty())
        return {BackupProblem::NoCards, {}};
    if (!password.empty() && password.size() < static_cast<std::size_t>(kMinPasswordLength))
        return {BackupProblem::PasswordTooShort, {}};
    ZipWriter writer(level);
    writer.SetPassword(password, ZipEncryption::Traditional);
    QSet<QString> names;
    for (const QString& card : cards) {
        const QString name = QFileInfo(card).fileName();
        if (names.contains(name))
            return {BackupProblem::SameName, name};
        names.insert(name);
        writer.AddFile(card, name);
    }
    const ZipResult result = writer.WriteTo(archivePath);
    if (result.status == ZipStatus::CannotRead)
        return {BackupProblem::CannotRead, result.detail};
    if (!result)
        return {BackupProblem::CannotWrite, result.detail};
    return {};
}

ZipLimits RestoreLimits()
{
    // The declared sizes cost nothing until an entry is read: what is read is bounded below.
    ZipLimits limits;
    limits.maxEntryBytes = std::numeric_limits<std::uint64_t>::max();
    limits.maxTotalBytes = std::numeric_limits<std::uint64_t>::max();
    return limits;
}

bool IsCardEntry(const ZipEntry& entry, const QString& relative)
{
    return !entry.directory && !entry.link && !relative.contains(QLatin1Char('/')) && !relative.startsWith(QLatin1Char('.')) &&
           relative.endsWith(QLatin1String(".tlq"), Qt::CaseInsensitive) &&
           entry.size <= static_cast<std::uint64_t>(CardFile::kMaxCardBytes);
}

namespace {

// The bytes the user may still write in folder; the largest number when the system cannot say
// (a write beyond the room fails then and changes nothing). A file system that is mounted
// read-only, or that keeps no blocks at all (the system's own, as under /sys and /proc), tells
// no room of its own: it refuses new files whatever their size, which the writes then meet.
std::uint64_t RoomIn(const QString& folder)
{
    const QStorageInfo storage(folder);
    if (!storage.isValid() || storage.isReadOnly() || storage.bytesTotal() <= 0)
        return std::numeric_limits<std::uint64_t>::max();
    const qint64 available = storage.bytesAvailable();
    return available >= 0 ? static_cast<std::uint64_t>(available) : std::numeric_limits<std::uint64_t>::max();
}

// Removes the temporary files that interrupted writes of cards left in folder: plain files of
// this user named as the temporary file of a card.
void RemoveStrayCardTemporaries(const QString& folder)
{
    const QLatin1String tail(".norvella-XXXXXX");
    QDirIterator names(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (names.hasNext()) {
        const QString path = names.next();
        const QString name = names.fileName();
        if (!name.startsWith(QLatin1Char('.')) || name.size() <= 1 + tail.size())
            continue;
        const QString card = name.mid(1, name.size() - 1 - tail.size());
        if (!card.endsWith(QLatin1String(".tlq"), Qt::CaseInsensitive) || !AtomicFile::IsTemporaryOf(name, card))
            continue;
        const QByteArray encoded = QFile::encodeName(path);
        struct stat info {};
        if (::lstat(encoded.constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid())
            ::unlink(encoded.constData());
    }
}

// The password as UTF-8 bytes: what other ZIP tools write for a password typed on a UTF-8
// desktop. Every character of Windows-1252 lies in the basic plane: one to three bytes each.
SecureBytes Utf8Form(ByteView cp1252)
{
    SecureBytes out;
    out.reserve(cp1252.size() * 3);
    for (const std::uint8_t byte : cp1252) {
        const char16_t c = Cp1252Codec::CodePoint(byte);
        if (c < 0x80) {
            out.push_back(static_cast<std::uint8_t>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<std::uint8_t>(0xC0 | (c >> 6)));
            out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<std::uint8_t>(0xE0 | (c >> 12)));
            out.push_back(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

} // namespace

namespace {

// The destination of a restore, made when it is missing (with the folders above it, each for
// its owner only: cards go there); what was made is removed again unless Keep() is called.
class Destination {
public:
    explicit Destination(const QString& folder)
    {
        QStringList missing;
        QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
        struct stat info {};
        while (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
            missing.prepend(path);
            const QString parent = QFileInfo(path).path();
            if (parent == path)
                break;
            path = parent;
        }
        for (const QString& part : std::as_const(missing)) {
            if (!QDir().mkdir(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
                made_ = false;
                return;
            }
            folders_.prepend(part);
        }
    }
    ~Destination()
    {
        if (keep_)
            return;
        for (const QString& folder : std::as_const(folders_))
            QDir().rmdir(folder);   // only when still empty
    }
    Destination(const Destination&) = delete;
    Destination& operator=(const Destination&) = delete;

    bool Made() const { return made_; }
    void Keep() { keep_ = true; }

private:
    QStringList folders_;   // deepest first
    bool made_ = true;
    bool keep_ = false;
};

RestoreProblem ProblemOf(ZipStatus status)
{
    switch (status) {
    case ZipStatus::Ok:
        return RestoreProblem::None;
    case ZipStatus::CannotRead:
        return RestoreProblem::ArchiveNotRead;
    case ZipStatus::NotAnArchive:
    case ZipStatus::Damaged:
        return RestoreProblem::Damaged;
    case ZipStatus::NeedsPassword:
        return RestoreProblem::NeedsPassword;
    case ZipStatus::WrongPassword:
        return RestoreProblem::WrongPassword;
    case ZipStatus::UnsafeEntry:
    case ZipStatus::TooLarge:
        return RestoreProblem::Unsafe;
    case ZipStatus::CannotWrite:
        return RestoreProblem::FolderNotWritable;
    }
    return RestoreProblem::Damaged;
}

} // namespace

RestoreOutcome Restore(const QString& archivePath, const QString& folder, ByteView password,
                       const ZipReplaceQuestion& replace, bool deleteArchive)
{
    RestoreOutcome outcome;
    ZipReader reader(RestoreLimits());
    outcome.result = reader.Open(archivePath);
    if (!outcome.result) {
        outcome.problem = ProblemOf(outcome.result.status);
        return outcome;
    }
    Destination destination(folder);
    if (!destination.Made()) {
        outcome.result = {ZipStatus::CannotWrite, folder + QStringLiteral(": the folder cannot be made")};
        outcome.problem = RestoreProblem::FolderNotWritable;
        return outcome;
    }
    ZipExtractRules rules;
    rules.take = IsCardEntry;
    rules.maxTakenBytes = RoomIn(folder);
    outcome.result = reader.ExtractAll(folder, password, replace, &outcome.report, rules);
    // The program writes its passwords as Windows-1252 bytes; an archive made elsewhere with the
    // same password holds its UTF-8 form. A failed extraction wrote nothing, so it is tried once
    // more in that form.
    const SecureBytes utf8 = Utf8Form(password);
    const bool twoForms = !std::equal(utf8.begin(), utf8.end(), password.begin(), password.end());
    const bool wrong = outcome.result.status == ZipStatus::WrongPassword || outcome.result.status == ZipStatus::Damaged;
    if (wrong && twoForms) {
        ZipExtractReport report;
        const ZipResult again = reader.ExtractAll(folder, AsBytes(utf8), replace, &report, rules);
        if (again) {
            outcome.result = again;
            outcome.report = report;
        }
    }
    // A wrong password passes the format's one-byte check now and then and fails later as
    // damaged data: it is wrong when neither form opens every protected entry.
    if (outcome.result.status == ZipStatus::Damaged && !password.empty() &&
        reader.CheckPassword(password).status == ZipStatus::WrongPassword &&
        (!twoForms || reader.CheckPassword(AsBytes(utf8)).status == ZipStatus::WrongPassword))
        outcome.result.status = ZipStatus::WrongPassword;
    if (!outcome.result) {
        outcome.problem = outcome.result.status == ZipStatus::TooLarge ? RestoreProblem::NoRoom : ProblemOf(outcome.result.status);
        return outcome;
    }
    if (outcome.report.written.isEmpty() && outcome.report.kept.isEmpty()) {
        outcome.problem = RestoreProblem::NoCards;
        outcome.result = {ZipStatus::NotAnArchive, archivePath + QStringLiteral(": no card in the archive")};
        return outcome;
    }
    if (outcome.report.written.isEmpty()) {
        outcome.problem = RestoreProblem::NothingReplaced;
        return outcome;
    }
    destination.Keep();
    RemoveStrayCardTemporaries(folder);
    // An archive that holds more than the cards restored is kept: it is all that is left of the rest.
    if (deleteArchive && outcome.report.skipped.isEmpty() && QFileInfo(archivePath).isFile())
        outcome.archiveDeleted = QFile::remove(archivePath);
    return outcome;
}

} // namespace CardBackup
