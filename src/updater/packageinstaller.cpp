/*
 * Checks and installs zip packages of the program into its program folder. The archive is opened
 * from memory or from a file. ReadEntries checks each entry's name, kind and size,
 * ReadPackageManifest requires the package's list to match its files both ways, and CheckEntries
 * compares everything with the folder and the installed list, marking which files replace or keep
 * old ones. InstallFrom first runs Recover, then plans folders, stages and verifies every file,
 * merges the list and writes a journal. It then creates the folders, moves old files aside and
 * renames the staged ones into place. The journal lets a later Recover undo an interrupted
 * install, or finish one whose moves were all done. Every failure goes through Fail or FailWrite,
 * which store the details in members and return false.
 */
#include "packageinstaller.h"

#include "foundation/atomicfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstring>
#include <iterator>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// One archive entry after ReadEntries has checked it. CheckEntries later sets replaces and keep,
// which InstallFrom uses to choose what to stage and move.
struct PackageInstaller::Entry
{
    // The entry's position in the archive, used to open it again with zip_fopen_index when the
    // list is read or the file is staged.
    zip_uint64_t index = 0;
    QString path;          // safe relative path
    // Set when the name ends with a slash or backslash, or when a Unix mode marks the entry as a
    // folder.
    bool directory = false;
    // True when any execute bit is set in the entry's Unix mode. It stays false for entries made
    // on other systems.
    bool executable = false;
    bool keep = false;     // the installed file was changed by the user: it stays as it is
    bool replaces = false; // a file of this name is in the program folder
    // The uncompressed size that zip_stat reports, or 0 when stat gives none. The unpack limit
    // counts it, and staging refuses any entry that yields more or fewer bytes.
    zip_uint64_t size = 0;
};

namespace {

// zip_discard closes the archive without writing anything back, which fits archives opened
// read-only.
struct ZipCloser
{
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

// Lets a ZipFileHandle close an open entry with zip_fclose when it goes out of scope, on every
// return path.
struct ZipFileCloser
{
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipFileHandle = std::unique_ptr<zip_file_t, ZipFileCloser>;

// Opens an archive held in memory; the bytes must outlive the handle.
ZipHandle OpenArchive(const QByteArray& package, QString* error)
{
    // Holds the reason from either libzip call, so that it can become the error text.
    zip_error_t zipError;
    zip_error_init(&zipError);
    // The last argument 0 tells the source not to free the buffer, which is why the QByteArray
    // must outlive the handle.
    zip_source_t* source = zip_source_buffer_create(package.constData(), static_cast<zip_uint64_t>(package.size()), 0, &zipError);
    if (!source) {
        *error = QString::fromUtf8(zip_error_strerror(&zipError));
        zip_error_fini(&zipError);
        return nullptr;
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zipError);
    if (!archive) {
        *error = QString::fromUtf8(zip_error_strerror(&zipError));
        // When opening fails, the source still belongs to the caller and is freed here. On success
        // the archive owns it.
        zip_source_free(source);
    }
    zip_error_fini(&zipError);
    // A null handle on failure, which every caller tests before use.
    return ZipHandle(archive);
}

// Opens an archive file, read piece by piece as the entries are extracted.
ZipHandle OpenArchive(const QString& path, QString* error)
{
    int code = 0;
    // ZIP_CHECKCONS makes libzip check the archive's consistency while opening it, so a damaged
    // archive is refused here rather than halfway through extraction.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) {
        zip_error_t zipError;
        // zip_open returns only an error code, so a zip_error_t is built from it to get readable
        // text.
        zip_error_init_with_code(&zipError, code);
        *error = QString::fromUtf8(zip_error_strerror(&zipError));
        zip_error_fini(&zipError);
    }
    return ZipHandle(archive);
}

// Files of the user that live in the program folder and that no update may write: the settings
// of both programs, the cards (in "Schede" or anywhere else), key files, encrypted files and
// their archives, recipe lists and the copies kept aside as damaged.
bool IsUserFile(const QString& relativePath)
{
    // Lower-cased so every check ignores case. For example, "Schede/A.TLQ" is matched by its
    // "schede/" prefix and by its extension.
    const QString path = relativePath.toLower();
    static const char* const userExtensions[] = {".tlq", ".srd", ".criptato", ".hkj", ".lst", ".damaged"};
    return path == QLatin1String("norvella.ini") || path == QLatin1String("updater.ini") ||
           path.startsWith(QLatin1String("schede/")) ||
           std::any_of(std::begin(userExtensions), std::end(userExtensions),
                       [&](const char* extension) { return path.endsWith(QLatin1String(extension)); });
}

// The SHA-256 of a file as lower-case hex; empty when it cannot be read.
QByteArray FileDigest(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // An unreadable file gives an empty digest, which never equals a listed digest.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result().toHex();
}

// A language pack that is already in "Lingue" (whatever the case of its name) is the user's:
// a package may add packs, never replace one.
bool IsExistingLanguagePack(const QString& folder, const QString& relativePath)
{
    // Only a path of exactly two parts qualifies. "Lingue/x.pkg" is checked, while
    // "Lingue/sub/x.pkg" and "Lingue/x.txt" return false at once.
    const QStringList parts = relativePath.split(QLatin1Char('/'));
    if (parts.size() != 2 || parts[0].compare(QLatin1String("Lingue"), Qt::CaseInsensitive) != 0 ||
        !parts[1].endsWith(QLatin1String(".pkg"), Qt::CaseInsensitive))
        return false;
    const QDir dir(folder);
    // Every folder is scanned, because the one on disk may be spelled in another case than the
    // package's.
    for (const QString& lingue : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (lingue.compare(parts[0], Qt::CaseInsensitive) != 0)
            continue;
        // Hidden files count too, so that a pack whose name starts with a dot is still found.
        const QStringList packs = QDir(dir.filePath(lingue)).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden);
        if (std::any_of(packs.cbegin(), packs.cend(),
                        [&](const QString& pack) { return pack.compare(parts[1], Qt::CaseInsensitive) == 0; }))
            return true;
    }
    return false;
}

bool RenamePath(const QString& from, const QString& to)
{
    // POSIX rename, which works the same on files, folders and links and sets errno on failure.
    // LastOsError and FailWrite read errno right after it.
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QString LastOsError()
{
    // Reads errno as it is now, so it must be called before anything else can change it.
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool IsExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    // A link never counts as executable, even when it points to an executable file.
    return info.isFile() && !info.isSymLink() && (info.permissions() & QFileDevice::ExeOwner);
}

QFileDevice::Permissions ModeFor(bool executable)
{
    // The base mode gives read and write to the owner and read to group and others. The executable
    // case adds execute for all three.
    QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                    QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (executable)
        mode |= QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    return mode;
}

// Whether anything (a file, a folder, a link, even a dangling one) is at path.
bool Exists(const QString& path)
{
    // lstat does not follow links, so a dangling link still counts as existing.
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

bool IsPlainFile(const QString& path)
{
    struct stat info {};
    // True only for a regular file itself. A link to a regular file gives false.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// The program's own code: an executable (by its mode, or an ELF file) or a module. Such a file
// is never kept at an old version beside a newer program.
bool IsProgramCode(const QString& relativePath, bool entryExecutable, const QString& installedPath)
{
    // The entry's own execute bit, or the installed file's, is enough to count as code.
    if (entryExecutable || IsExecutableFile(installedPath))
        return true;
    // Takes the name after the last slash. "lib/libx.so" and "lib/libx.so.6" both count as
    // modules.
    const QString name = relativePath.mid(relativePath.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.endsWith(QLatin1String(".so")) || name.contains(QLatin1String(".so.")))
        return true;
    QFile file(installedPath);
    // Otherwise the first four bytes of the installed file decide. A file that cannot be opened is
    // not counted as code.
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArray("\x7f" "ELF", 4);
}

// First line of every journal. ReadJournal refuses any file that does not start with exactly this
// line.
const char* const JournalHeader = "Norvella update journal 1";

} // namespace

// What an install in progress has written before its first move: enough to undo every move, or
// to finish one whose moves were all done.
struct PackageInstaller::Journal
{
    // False while files are being moved, so Recover rolls back. True once all are placed, so
    // Recover only removes leftovers.
    bool done = false;       // every file is in place: what is left is only tidying up
    // Only the name of the staging folder, directly inside the program folder. ReadJournal refuses
    // names that hold a slash or backslash.
    QString staging;         // folder names in the program folder
    QString backup;
    // Parents come before their children, so RollBack removes them in reverse order, deepest
    // first.
    QStringList folders;     // created for the install, in order
    // The installed list is the last name, so it is placed last and undone first.
    QStringList files;       // moved into place, in order
};

// Uses the canonical path when the folder exists, otherwise the cleaned absolute path. A slash is
// always appended so that relative paths can be joined by plain concatenation.
PackageInstaller::PackageInstaller(const QString& programFolder, PackageLimits limits) : m_limits(limits)
{
    const QFileInfo info(programFolder);
    m_folder = info.canonicalFilePath().isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : info.canonicalFilePath();
    if (!m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
}

// Each non-empty line is either the release key, a space and a release, at most once, or a
// 64-character digest, two spaces and a path. A single bad line rejects the whole list. Carriage
// returns before newlines are dropped, so lists with CRLF line ends parse too.
std::optional<PackageInstaller::Manifest> PackageInstaller::ParseManifest(const QByteArray& text)
{
    Manifest manifest;
    const QByteArray releasePrefix = QByteArray(ReleaseKey) + ' ';
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        if (line.startsWith(releasePrefix)) {
            if (manifest.release)
                return std::nullopt;
            manifest.release = ReleaseNumber::Parse(QString::fromLatin1(line.mid(releasePrefix.size())));
            if (!manifest.release)
                return std::nullopt;
            continue;
        }
        // Only the first double space is looked at, so a path that itself contains two spaces
        // still parses when the digest is exactly 64 characters.
        const qsizetype space = line.indexOf("  ");
        if (space != 64)
            return std::nullopt;
        const QByteArray digest = line.left(space).toLower();
        // Lower-cased first, so upper-case hex is accepted. The round trip through fromHex fails
        // for any non-hex character, because it would not be re-encoded as it was.
        if (QByteArray::fromHex(digest).toHex() != digest)
            return std::nullopt;
        // Paths are normalized before the duplicate check, so "a//b" and "a/b" count as one path
        // and are refused as a repeat.
        const std::optional<QString> path = SafeRelativePath(QString::fromUtf8(line.mid(space + 2)));
        if (!path || path->isEmpty() || manifest.files.contains(*path))
            return std::nullopt;
        manifest.files.insert(*path, digest);
    }
    return manifest;
}

// Paths are sorted so that equal lists always give the same text. ParseManifest reads the result
// back.
QByteArray PackageInstaller::FormatManifest(const Manifest& manifest)
{
    QByteArray text;
    if (manifest.release)
        text += QByteArray(ReleaseKey) + ' ' + manifest.release->Text().toLatin1() + '\n';
    QStringList paths = manifest.files.keys();
    paths.sort();
    for (const QString& path : paths)
        text += manifest.files.value(path) + "  " + path.toUtf8() + '\n';
    return text;
}

// Hashes each file's bytes in the order given. It neither sorts nor checks the paths, unlike
// FormatManifest and ParseManifest.
QByteArray PackageInstaller::MakeManifest(const QList<QPair<QString, QByteArray>>& files, const QString& release)
{
    QByteArray text;
    if (!release.isEmpty())
        text += QByteArray(ReleaseKey) + ' ' + release.toLatin1() + '\n';
    for (const auto& [path, data] : files)
        text += QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex() + "  " + path.toUtf8() + '\n';
    return text;
}

QString PackageInstaller::PackageRelease() const
{
    // Empty when the package's list names no release, for example before any package was read.
    return m_packageManifest.release ? m_packageManifest.release->Text() : QString();
}

QString PackageInstaller::InstalledRelease() const
{
    return m_installedManifest && m_installedManifest->release ? m_installedManifest->release->Text() : QString();
}

// Tells two cases apart. Nothing at the path, not even a dangling link, sets
// m_installedManifestMissing. A link, a non-file, an oversized, unreadable or unparsable list
// leaves the manifest empty with the flag false. CheckEntries words its message by this flag.
void PackageInstaller::ReadInstalledManifest()
{
    m_installedManifest.reset();
    m_installedManifestMissing = false;
    QFile file(m_folder + QLatin1String(ManifestName));
    const QFileInfo info(file.fileName());
    if (!info.exists() && !info.isSymLink()) {
        m_installedManifestMissing = true;
        return;
    }
    if (!info.isFile() || info.isSymLink() || info.size() > MaxManifestBytes || !file.open(QIODevice::ReadOnly))
        return;
    // Reads at most MaxManifestBytes, matching the size check above.
    m_installedManifest = ParseManifest(file.read(MaxManifestBytes));
}

bool PackageInstaller::Fail(Failure failure, const QString& error, const QString& file)
{
    return Fail(failure, Cause::None, error, file);
}

// Records every detail of the failure and returns false, so that callers can write return
// Fail(...). The write cause is cleared so that a detail from an earlier FailWrite does not
// remain.
bool PackageInstaller::Fail(Failure failure, Cause cause, const QString& error, const QString& file, const QString& other)
{
    m_failure = failure;
    m_cause = cause;
    m_error = error;
    m_problemFile = file;
    m_otherFile = other;
    m_writeCause = FileCause::None;
    m_writeDetail.clear();
    return false;
}

bool PackageInstaller::FailWrite(Failure failure, const QString& error, const QString& file, int errorNumber)
{
    // FailWrite sets the same fields as Fail, then adds the system's reason. The caller passes
    // errno because it must be captured before later calls change it.
    Fail(failure, Cause::None, error, file);
    m_writeCause = FileCauses::FromErrno(errorNumber);
    // An error number of 0 gives an empty detail rather than the text for "no error".
    m_writeDetail = errorNumber != 0 ? QString::fromLocal8Bit(std::strerror(errorNumber)) : QString();
    return false;
}

// Limits come from pathconf on the program folder. When pathconf gives no value, the fallback is
// the system's NAME_MAX and PATH_MAX.
bool PackageInstaller::CheckNameLength(const QString& relativePath)
{
    const QByteArray folder = QFile::encodeName(m_folder);
    const long nameMax = ::pathconf(folder.constData(), _PC_NAME_MAX);
    const long pathMax = ::pathconf(folder.constData(), _PC_PATH_MAX);
    const qsizetype partLimit = nameMax > 0 ? nameMax : NAME_MAX;
    // A path the system is handed ends with a NUL, which PATH_MAX counts.
    const qsizetype pathLimit = (pathMax > 0 ? pathMax : PATH_MAX) - 1;
    const QStringList parts = relativePath.split(QLatin1Char('/'));
    // end grows by each part and its slash, so a failure names the path only up to the long part.
    // In "a/bbbb/c", a too-long "bbbb" is reported as "a/bbbb".
    qsizetype end = 0;
    for (const QString& part : parts) {
        end += part.size();
        if (QFile::encodeName(part).size() > partLimit)
            return Fail(Failure::Unsafe, Cause::NameTooLong,
                        QStringLiteral("\"%1\" is longer than the %2 bytes a name may have here").arg(part).arg(partLimit),
                        relativePath.left(end));
        ++end;
    }
    // The longest place an entry takes during the install: in the staging folder.
    const qsizetype staged = folder.size() + static_cast<qsizetype>(std::strlen(StagingPrefix)) + 6 + 1 +
                             QFile::encodeName(relativePath).size();
    if (staged > pathLimit)
        return Fail(Failure::Unsafe, Cause::NameTooLong,
                    QStringLiteral("\"%1\" makes a path longer than the %2 bytes a path may have here").arg(relativePath).arg(pathLimit),
                    relativePath);
    return true;
}

void PackageInstaller::Reset()
{
    // Clears every result, so each Inspect or Install reports only on its own package.
    m_failure = Failure::None;
    m_cause = Cause::None;
    m_error.clear();
    m_problemFile.clear();
    m_otherFile.clear();
    m_writeCause = FileCause::None;
    m_writeDetail.clear();
    m_installed.clear();
    m_kept.clear();
    m_keptFolder.clear();
    m_packageManifest = Manifest{};
    m_installedManifest.reset();
}

void PackageInstaller::Checkpoint(const QString& point) const
{
    // An optional callback named at each step of an install. Without one, nothing happens.
    if (m_checkpoint)
        m_checkpoint(point);
}

// Backslashes become slashes, and empty or "." parts are dropped. Absolute paths, drive letters,
// ".." parts and control characters are refused. For example, "./a\\b//c" gives "a/b/c", "a/../b"
// gives nullopt, and "./" gives an empty string, meaning the program folder itself.
std::optional<QString> PackageInstaller::SafeRelativePath(const QString& entryName)
{
    QString name = entryName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return std::nullopt;
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (drive.match(name).hasMatch())
        return std::nullopt;
    QStringList parts;
    for (const QString& part : name.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (part == QLatin1String(".."))
            return std::nullopt;
        for (const QChar c : part) {
            if (c.unicode() < 0x20)
                return std::nullopt;
        }
        parts << part;
    }
    return parts.join(QLatin1Char('/'));
}
// The entry count is compared with the limit before any entry is read. After listing, the
// package's list is read and checked, then CheckEntries compares everything with the program
// folder, in that order.
bool PackageInstaller::ReadEntries(void* handle, QList<Entry>& entries)
{
    zip_t* archive = static_cast<zip_t*>(handle);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0)
        return Fail(Failure::Damaged, QStringLiteral("cannot list the package"));
    if (count > m_limits.maxEntries)
        return Fail(Failure::TooLarge, QStringLiteral("the package holds %1 entries, more than %2").arg(count).arg(m_limits.maxEntries));
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        // ZIP_FL_ENC_GUESS lets libzip guess the name's encoding and return it as UTF-8, which is
        // then decoded.
        const char* rawName = zip_get_name(archive, i, ZIP_FL_ENC_GUESS);
        if (!rawName)
            return Fail(Failure::Damaged, QStringLiteral("entry %1 has no name").arg(i));
        const QString name = QString::fromUtf8(rawName);
        const std::optional<QString> path = SafeRelativePath(name);
        if (!path)
            return Fail(Failure::Unsafe, Cause::UnsafeName, QStringLiteral("unsafe entry name \"%1\"").arg(name), name);

        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, i, 0, &stat) != 0)
            return Fail(Failure::Damaged, QStringLiteral("cannot read entry \"%1\"").arg(name));
        // Encrypted entries are refused, because they could not be read without a password.
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
            return Fail(Failure::Damaged, QStringLiteral("entry \"%1\" is encrypted").arg(name));

        Entry entry;
        entry.index = i;
        entry.path = *path;
        entry.directory = name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
        entry.size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;

        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        // External attributes are trusted only when the entry was made on Unix, where the high 16
        // bits hold the file mode. For example, mode 0100755 is a regular executable file. A type
        // of 0 counts as a plain file.
        if (zip_file_get_external_attributes(archive, i, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX) {
            const zip_uint32_t mode = attributes >> 16;
            const zip_uint32_t type = mode & S_IFMT;
            if (type == S_IFDIR)
                entry.directory = true;
            else if (type != 0 && type != S_IFREG)
                return Fail(Failure::Unsafe, Cause::LinkOrSpecial, QStringLiteral("entry \"%1\" is a link or a special file").arg(name),
                            path->isEmpty() ? name : *path);
            entry.executable = (mode & 0111) != 0;
        }
        // A name such as "./" normalizes to an empty path. As a folder it is the program folder
        // itself and is skipped. As a file it is refused.
        if (entry.path.isEmpty()) {
            if (!entry.directory)
                return Fail(Failure::Unsafe, Cause::UnsafeName, QStringLiteral("unsafe entry name \"%1\"").arg(name), name);
            continue;   // the program folder itself
        }
        entries << entry;
    }
    // A package of folders alone is refused.
    if (std::none_of(entries.cbegin(), entries.cend(), [](const Entry& e) { return !e.directory; }))
        return Fail(Failure::Damaged, QStringLiteral("the package holds no files"));
    if (!ReadPackageManifest(archive, entries))
        return false;
    return CheckEntries(entries);
}

// Finds the list among the entries, reads it whole, parses it, and requires that it and the
// package's files name each other exactly.
bool PackageInstaller::ReadPackageManifest(void* handle, const QList<Entry>& entries)
{
    zip_t* archive = static_cast<zip_t*>(handle);
    const QString name = QLatin1String(ManifestName);
    const auto found = std::find_if(entries.cbegin(), entries.cend(),
                                    [&](const Entry& e) { return !e.directory && e.path == name; });
    if (found == entries.cend())
        return Fail(Failure::Damaged, QStringLiteral("the package has no \"%1\"").arg(name));
    if (found->size > static_cast<zip_uint64_t>(MaxManifestBytes))
        return Fail(Failure::TooLarge, QStringLiteral("\"%1\" is too large").arg(name));
    ZipFileHandle in(zip_fopen_index(archive, found->index, 0));
    // The buffer has the declared size, and a short read fails, so a list that stops early is not
    // parsed.
    QByteArray text(static_cast<qsizetype>(found->size), '\0');
    if (!in || zip_fread(in.get(), text.data(), found->size) != static_cast<zip_int64_t>(found->size))
        return Fail(Failure::Damaged, QStringLiteral("cannot read \"%1\"").arg(name));
    std::optional<Manifest> manifest = ParseManifest(text);
    if (!manifest)
        return Fail(Failure::Damaged, QStringLiteral("\"%1\" is not a list of files").arg(name));
    // The list and the files agree both ways: nothing unlisted is installed.
    qsizetype files = 0;
    // files counts every file entry except the list itself, while held keeps each path once.
    QSet<QString> held;
    for (const Entry& entry : entries) {
        if (entry.directory || entry.path == name)
            continue;
        ++files;
        held.insert(entry.path);
        if (!manifest->files.contains(entry.path))
            return Fail(Failure::Damaged, Cause::NotListed, QStringLiteral("\"%1\" is not in \"%2\"").arg(entry.path, name),
                        entry.path);
    }
    // When every file is listed, a different count means some listed paths are not held, or that
    // two entries normalized to one path.
    if (files != manifest->files.size()) {
        QStringList missing;
        for (auto listed = manifest->files.cbegin(); listed != manifest->files.cend(); ++listed) {
            if (!held.contains(listed.key()))
                missing << listed.key();
        }
        std::sort(missing.begin(), missing.end());
        // An empty missing list means every listed path is held, so the count was raised by
        // entries that repeat a path.
        if (missing.isEmpty())
            return Fail(Failure::Damaged, QStringLiteral("\"%1\" lists files the package does not hold").arg(name));
        return Fail(Failure::Damaged, Cause::NotHeld,
                    QStringLiteral("\"%1\" lists \"%2\", which the package does not hold").arg(name, missing.first()), missing.first());
    }
    m_packageManifest = std::move(*manifest);
    return true;
}

// Reads the installed list first. Then, per entry, it checks the unpack limit, name lengths, user
// files, language packs and case clashes. Next come the release checks. Last, it marks each
// replaced file that the user changed to be kept.
bool PackageInstaller::CheckEntries(QList<Entry>& entries)
{
    ReadInstalledManifest();
    const QString manifestName = QLatin1String(ManifestName);
    zip_uint64_t unpacked = 0;
    // The names in each folder of the program folder, by their case-folded spelling.
    QHash<QString, QHash<QString, QString>> existingNames;
    // Returns the exact base name when something of that spelling exists. Otherwise it returns the
    // spelling on disk that folds to the same name, or the base itself when there is none. For
    // example, with "Readme.txt" on disk, "README.txt" gives "Readme.txt", which differs and fails
    // the check.
    auto existingSpelling = [&](const QString& relative) {
        const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
        const QString parent = slash < 0 ? QString() : relative.left(slash);
        auto names = existingNames.find(parent);
        if (names == existingNames.end()) {
            QHash<QString, QString> byFolded;
            for (const QString& name : QDir(m_folder + parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
                byFolded.insert(name.toCaseFolded(), name);
            names = existingNames.insert(parent, byFolded);
        }
        const QString base = relative.mid(slash + 1);
        const QFileInfo exact(m_folder + relative);
        if (exact.exists() || exact.isSymLink())
            return base;
        return names->value(base.toCaseFolded(), base);
    };
    // A file the installed program's list names is the program's, whatever its kind.
    auto listed = [&](const QString& path) { return m_installedManifest && m_installedManifest->files.contains(path); };
    // Every path and each of its folders by its case-folded spelling: two spellings of one
    // name would land on one file on a case-blind file system and differ on this one.
    QHash<QString, QString> spellings;
    for (Entry& entry : entries) {
        // Compared before adding, so that sizes near 2^64 cannot wrap the sum around.
        const auto bound = static_cast<zip_uint64_t>(m_limits.maxUnpackedBytes);
        // unpacked never exceeds the bound, so bound - unpacked cannot wrap. For example, with a
        // bound of 100, 90 already counted and an entry of 20, 20 > 10 fails.
        if (entry.size > bound - unpacked)
            return Fail(Failure::TooLarge, QStringLiteral("the package unpacks to more than %1 bytes").arg(m_limits.maxUnpackedBytes));
        // Checked now, before the main program is closed: staging would fail on such a name.
        if (!CheckNameLength(entry.path))
            return false;
        if (!entry.directory && IsUserFile(entry.path))
            return Fail(Failure::UserData, Cause::UsersFile, QStringLiteral("the package would replace the user's \"%1\"").arg(entry.path),
                        entry.path);
        // A pack named by the installed list may be replaced. Any other pack already there is
        // refused, and so is every existing pack when there is no installed list yet.
        if (!entry.directory && !listed(entry.path) && IsExistingLanguagePack(m_folder, entry.path))
            return Fail(Failure::UserData, Cause::NotInstalled,
                        QStringLiteral("the package would replace the language pack \"%1\", which the program did not install").arg(entry.path),
                        entry.path);
        qsizetype end = -1;
        do {
            // Visits each prefix of the path in turn: "a/b/c" gives "a", then "a/b", then "a/b/c".
            end = entry.path.indexOf(QLatin1Char('/'), end + 1);
            const QString prefix = end < 0 ? entry.path : entry.path.left(end);
            const auto known = spellings.constFind(prefix.toCaseFolded());
            if (known == spellings.cend())
                spellings.insert(prefix.toCaseFolded(), prefix);
            else if (*known != prefix)
                return Fail(Failure::Unsafe, Cause::CaseClash, QStringLiteral("\"%1\" and \"%2\" differ only by case").arg(*known, prefix),
                            prefix, *known);
            // Nor may it differ only by case from what is in the program folder already.
            const qsizetype slash = prefix.lastIndexOf(QLatin1Char('/'));
            const QString existing = existingSpelling(prefix);
            // Only the last part of the prefix is compared, because existingSpelling returns a
            // single name within its parent folder.
            if (existing != prefix.mid(slash + 1))
                return Fail(Failure::Unsafe, Cause::CaseClashInFolder,
                            QStringLiteral("\"%1\" differs only by case from \"%2\" in the program folder").arg(prefix, existing), prefix,
                            prefix.left(slash + 1) + existing);
        } while (end >= 0);
        unpacked += entry.size;
        // Exists uses lstat, so a dangling link also counts as something replaced. The list itself
        // is excluded, because InstallFrom writes a merged list.
        entry.replaces = !entry.directory && entry.path != manifestName && Exists(m_folder + entry.path);
    }

    // The installed program's list tells its files from the user's and names its release:
    // without it nothing in the folder can be judged, so nothing is installed.
    if (!m_installedManifest)
        return Fail(Failure::NoInstalledList,
                    m_installedManifestMissing ? QStringLiteral("the program folder has no \"%1\"").arg(manifestName)
                                               : QStringLiteral("\"%1\" in the program folder is not a readable list").arg(manifestName),
                    manifestName);
    // Only a newer release is installed: an older signed package offered as new is refused. A
    // list written before lists named their release is older than every release.
    if (!m_packageManifest.release)
        return Fail(Failure::NotNewer, QStringLiteral("the package's \"%1\" names no release").arg(manifestName));
    // An installed list without a release lets any package that names a release pass.
    if (m_installedManifest->release && !m_packageManifest.release->IsNewerThan(*m_installedManifest->release))
        return Fail(Failure::NotNewer, QStringLiteral("the package's release %1 is not newer than the installed %2")
                                           .arg(m_packageManifest.release->Text(), m_installedManifest->release->Text()));

    // Only the files the installed program lists are replaced: a file it does not list is the
    // user's, and one the user changed (words added to a dictionary) stays as it is, unless it
    // is the program's code: an old executable or module must never run beside the new files.
    for (Entry& entry : entries) {
        if (!entry.replaces)
            continue;
        const QString target = m_folder + entry.path;
        // Replacing anything the installed list does not name is refused outright.
        const auto shipped = m_installedManifest->files.constFind(entry.path);
        if (shipped == m_installedManifest->files.cend())
            return Fail(Failure::UserData, Cause::NotInstalled,
                        QStringLiteral("the package would replace \"%1\", which the program did not install").arg(entry.path), entry.path);
        // A file that is not plain, or whose digest still matches the installed list, is replaced
        // as normal. A link is therefore moved aside rather than kept.
        if (!IsPlainFile(target) || FileDigest(target) == *shipped)
            continue;
        if (IsProgramCode(entry.path, entry.executable, target))
            return Fail(Failure::ChangedProgramFile,
                        QStringLiteral("\"%1\" of the program was changed after it was installed").arg(entry.path), entry.path);
        // Kept files are neither staged nor moved. InstallFrom reports them in m_kept.
        entry.keep = true;
    }
    return true;
}

bool PackageInstaller::Inspect(const QByteArray& package)
{
    // Runs every check of an install without staging or moving anything, and leaves the package's
    // list in m_packageManifest.
    Reset();
    QString error;
    const ZipHandle archive = OpenArchive(package, &error);
    if (!archive)
        return Fail(Failure::Damaged, QStringLiteral("not a readable archive: %1").arg(error));
    QList<Entry> entries;
    return ReadEntries(archive.get(), entries);
}

bool PackageInstaller::Inspect(const QString& packagePath)
{
    Reset();
    QString error;
    const ZipHandle archive = OpenArchive(packagePath, &error);
    if (!archive)
        return Fail(Failure::Damaged, QStringLiteral("not a readable archive: %1").arg(error));
    QList<Entry> entries;
    return ReadEntries(archive.get(), entries);
}

bool PackageInstaller::Install(const QByteArray& package)
{
    // Same steps as Inspect, then the install itself. The archive stays open until InstallFrom
    // returns.
    Reset();
    QString error;
    const ZipHandle archive = OpenArchive(package, &error);
    if (!archive)
        return Fail(Failure::Damaged, QStringLiteral("not a readable archive: %1").arg(error));
    return InstallFrom(archive.get());
}

bool PackageInstaller::Install(const QString& packagePath)
{
    Reset();
    QString error;
    const ZipHandle archive = OpenArchive(packagePath, &error);
    if (!archive)
        return Fail(Failure::Damaged, QStringLiteral("not a readable archive: %1").arg(error));
    return InstallFrom(archive.get());
}

// In order: recover earlier leftovers, check the entries, plan, stage and verify every file, write
// the merged list, write the journal, create folders, move files, mark the journal done and tidy
// up. Nothing in the program folder moves until every file has been staged and checked.
bool PackageInstaller::InstallFrom(void* handle)
{
    zip_t* const archive = static_cast<zip_t*>(handle);
    // What a killed install left is finished or undone before another one starts.
    if (Recover() == Recovery::Incomplete)
        return Fail(Failure::RollbackIncomplete,
                    m_keptFolder.isEmpty()
                        ? QStringLiteral("an earlier install could not be undone: %1").arg(m_error)
                        : QStringLiteral("an earlier install could not be undone; its replaced files are in \"%1\"").arg(m_keptFolder));
    QList<Entry> entries;
    if (!ReadEntries(archive, entries))
        return false;

    // The plan: the files to move into place (the list last) and the folders to create, each
    // checked now, so that a file or a link where a folder must go fails before anything moves.
    const QString manifestName = QLatin1String(ManifestName);
    QStringList files;
    QSet<QString> planned;
    QStringList folders;
    QSet<QString> seenFolders;
    QString why;
    QString whyFile;
    // Walks each ancestor of a path once. Ancestors that do not exist are appended parent first,
    // so creating them in list order works. For example, "a/b/c" with only "a" present adds "a/b"
    // and then "a/b/c".
    auto planFolder = [&](const QString& relative) {
        QString current;
        for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            current = current.isEmpty() ? part : current + QLatin1Char('/') + part;
            if (seenFolders.contains(current))
                continue;
            seenFolders.insert(current);
            const QFileInfo info(m_folder + current);
            if (info.isSymLink()) {
                why = QStringLiteral("\"%1\" in the program folder is a link").arg(current);
                whyFile = current;
                return false;
            }
            if (info.exists() && !info.isDir()) {
                why = QStringLiteral("\"%1\" in the program folder is not a folder").arg(current);
                whyFile = current;
                return false;
            }
            if (!info.exists())
                folders << current;
        }
        return true;
    };
    for (const Entry& entry : entries) {
        if (entry.directory) {
            if (!planFolder(entry.path))
                return FailWrite(Failure::WriteFailed, why, whyFile, ENOTDIR);
            continue;
        }
        if (entry.path == manifestName)
            continue;
        if (entry.keep) {
            m_kept << entry.path;
            continue;
        }
        const qsizetype slash = entry.path.lastIndexOf(QLatin1Char('/'));
        if (slash > 0 && !planFolder(entry.path.left(slash)))
            return FailWrite(Failure::WriteFailed, why, whyFile, ENOTDIR);
        const QFileInfo existing(m_folder + entry.path);
        // A real folder where a file must go fails. A link to a folder passes, because the link
        // itself is later moved aside.
        if (existing.isDir() && !existing.isSymLink())
            return FailWrite(Failure::WriteFailed, QStringLiteral("\"%1\" in the program folder is a folder").arg(entry.path),
                             entry.path, EISDIR);
        // A path that repeats in the archive is moved only once.
        if (!planned.contains(entry.path)) {
            planned.insert(entry.path);
            files << entry.path;
        }
    }

    // Stage: everything is extracted and checked before the program folder changes.
    QTemporaryDir staging(m_folder + QLatin1String(StagingPrefix) + QStringLiteral("XXXXXX"));
    if (!staging.isValid())
        return FailWrite(Failure::WriteFailed, QStringLiteral("cannot create the staging folder: %1").arg(staging.errorString()),
                         QString(), errno);
    const QString stage = staging.path() + QLatin1Char('/');
    for (const Entry& entry : entries) {
        if (entry.keep || entry.directory || entry.path == manifestName)
            continue;
        const QString target = stage + entry.path;
        // Each staged file gets its parent folders inside the staging folder first.
        if (!QDir().mkpath(QFileInfo(target).path()))
            return FailWrite(Failure::WriteFailed, QStringLiteral("cannot stage \"%1\"").arg(entry.path), entry.path, errno);
        ZipFileHandle in(zip_fopen_index(archive, entry.index, 0));
        if (!in)
            return Fail(Failure::Damaged, QStringLiteral("cannot read \"%1\": %2")
                                              .arg(entry.path, QString::fromUtf8(zip_strerror(archive))));
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return FailWrite(Failure::WriteFailed, QStringLiteral("cannot stage \"%1\": %2").arg(entry.path, out.errorString()),
                             entry.path, errno);
        char buffer[65536];
        zip_uint64_t total = 0;
        QCryptographicHash digest(QCryptographicHash::Sha256);
        for (;;) {
            const zip_int64_t n = zip_fread(in.get(), buffer, sizeof buffer);
            if (n < 0)
                return Fail(Failure::Damaged, QStringLiteral("damaged entry \"%1\": %2")
                                                  .arg(entry.path, QString::fromUtf8(zip_file_strerror(in.get()))));
            if (n == 0)
                break;
            // An entry never unpacks past the size it declares (which the limits counted).
            if (total + static_cast<zip_uint64_t>(n) > entry.size)
                return Fail(Failure::Damaged, QStringLiteral("entry \"%1\" is longer than it says").arg(entry.path));
            if (out.write(buffer, n) != n)
                return FailWrite(Failure::WriteFailed, QStringLiteral("cannot stage \"%1\": %2").arg(entry.path, out.errorString()),
                                 entry.path, errno);
            digest.addData(QByteArrayView(buffer, static_cast<qsizetype>(n)));
            total += static_cast<zip_uint64_t>(n);
        }
        // An entry that ends short of its declared size is refused too.
        if (total != entry.size)
            return Fail(Failure::Damaged, QStringLiteral("entry \"%1\" is incomplete").arg(entry.path));
        // The bytes must match the digest in the package's list, which ReadPackageManifest
        // required to name every file.
        if (digest.result().toHex() != m_packageManifest.files.value(entry.path))
            return Fail(Failure::Damaged, Cause::DiffersFromList, QStringLiteral("entry \"%1\" differs from the package's list").arg(entry.path),
                        entry.path);
        // The comma operator closes the file and then tests its error, so a failure while closing
        // is caught as well.
        if (!out.flush() || (out.close(), out.error() != QFileDevice::NoError))
            return FailWrite(Failure::WriteFailed, QStringLiteral("cannot stage \"%1\": %2").arg(entry.path, out.errorString()),
                             entry.path, errno);
        // The staged file is executable when the entry says so or when the file it replaces is. A
        // replaced executable therefore keeps its mode even when the archive carries no Unix
        // modes.
        const bool executable = entry.executable || IsExecutableFile(m_folder + entry.path);
        if (!QFile::setPermissions(target, ModeFor(executable)))
            return FailWrite(Failure::WriteFailed, QStringLiteral("cannot set the mode of \"%1\"").arg(entry.path), entry.path, errno);
        Checkpoint(QStringLiteral("staged ") + entry.path);
    }

    // The new list: the installed one with the package's files added or replaced and the
    // package's release; a kept file keeps the line of what the program installed there.
    Manifest merged = *m_installedManifest;
    merged.release = m_packageManifest.release;
    for (const QString& path : files)
        merged.files.insert(path, m_packageManifest.files.value(path));
    {
        // The list is staged like the package's files and moved in the same way, after them.
        QFile list(stage + manifestName);
        const QByteArray text = FormatManifest(merged);
        if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate) || list.write(text) != text.size() || !list.flush() ||
            (list.close(), list.error() != QFileDevice::NoError) || !QFile::setPermissions(list.fileName(), ModeFor(false)))
            return FailWrite(Failure::WriteFailed, QStringLiteral("cannot stage \"%1\": %2").arg(manifestName, list.errorString()),
                             manifestName, errno);
    }
    // Added last, so the new list is placed only after every file and is the first one undone.
    files << manifestName;

    // The journal names every move before the first one: a kill from here on is undone (or,
    // once every file is in place, finished) by the next Recover().
    Journal journal;
    journal.staging = QFileInfo(staging.path()).fileName();
    // The backup folder reuses the staging folder's random suffix: a staging name of the prefix
    // plus "Ab12Cd" gives the backup prefix plus "Ab12Cd".
    journal.backup = QLatin1String(BackupPrefix) + journal.staging.mid(static_cast<qsizetype>(std::strlen(StagingPrefix)));
    journal.folders = folders;
    journal.files = files;
    const QString backup = m_folder + journal.backup + QLatin1Char('/');
    // The backup folder exists before the journal names it. If the journal cannot be written, the
    // still-empty folder is removed again.
    if (!QDir().mkdir(m_folder + journal.backup))
        return FailWrite(Failure::WriteFailed, QStringLiteral("cannot create the backup folder \"%1\"").arg(journal.backup),
                         journal.backup, errno);
    if (!WriteJournal(journal, &why)) {
        // errno is saved before rmdir can change it.
        const int errorNumber = errno;
        QDir().rmdir(m_folder + journal.backup);
        return FailWrite(Failure::WriteFailed, QStringLiteral("cannot write \"%1\": %2").arg(QLatin1String(JournalName), why),
                         QLatin1String(JournalName), errorNumber);
    }
    // From here on, only RollBack or RemoveLeftovers removes the staging folder, because the
    // journal refers to it.
    staging.setAutoRemove(false);   // the journal has it now
    Checkpoint(QStringLiteral("journal"));

    // The file that could not be moved and the system's reason are kept for the message.
    auto failCommit = [&](const QString& reason, const QString& file) {
        const int errorNumber = errno;
        if (RollBack(journal))
            return FailWrite(Failure::WriteFailed, reason, file, errorNumber);
        return FailWrite(Failure::RollbackIncomplete,
                         QStringLiteral("%1; some replaced files remain in \"%2\"").arg(reason, m_keptFolder), file, errorNumber);
    };
    // Folders are created before any file moves, parents first, as planned.
    for (const QString& folder : folders) {
        if (!QDir().mkdir(m_folder + folder))
            return failCommit(QStringLiteral("cannot create \"%1\": %2").arg(folder, LastOsError()), folder);
    }
    for (const QString& path : files) {
        const QString target = m_folder + path;
        // Anything at the target, even a dangling link, is moved into the backup folder under the
        // same relative path. That lets RollBack put it back.
        if (Exists(target)) {
            const QFileInfo existing(target);
            if (existing.isDir() && !existing.isSymLink()) {
                errno = EISDIR;
                return failCommit(QStringLiteral("\"%1\" in the program folder is a folder").arg(path), path);
            }
            const QString kept = backup + path;
            if (!QDir().mkpath(QFileInfo(kept).path()) || !RenamePath(target, kept))
                return failCommit(QStringLiteral("cannot move \"%1\" aside: %2").arg(path, LastOsError()), path);
            Checkpoint(QStringLiteral("aside ") + path);
        }
        // When the hook returns false, the move is refused and reported with ENOSPC as the reason,
        // then rolled back like any other failure.
        if (m_beforeMove && !m_beforeMove(path)) {
            errno = ENOSPC;
            return failCommit(QStringLiteral("cannot install \"%1\": %2").arg(path, LastOsError()), path);
        }
        if (!RenamePath(stage + path, target))
            return failCommit(QStringLiteral("cannot install \"%1\": %2").arg(path, LastOsError()), path);
        Checkpoint(QStringLiteral("placed ") + path);
    }

    // Every file is in place: from here on a kill finishes the install instead of undoing it.
    AtomicFile::SyncFileSystem(m_folder);
    journal.done = true;
    if (!WriteJournal(journal, &why))
        return failCommit(QStringLiteral("cannot write \"%1\": %2").arg(QLatin1String(JournalName), why), QLatin1String(JournalName));
    Checkpoint(QStringLiteral("committed"));
    // A failure here is not reported. A journal left in state done makes the next Recover remove
    // the rest.
    RemoveLeftovers(journal);   // what stays is removed by the next Recover()
    // Drops the list's own name, so m_installed holds only the package's files.
    files.removeLast();
    m_installed = files;
    return true;
}

bool PackageInstaller::WriteJournal(const Journal& journal, QString* error)
{
    // Lines in order: header, state, staging, backup, then one "folder" line per folder and one
    // "file" line per file, each ending with a newline.
    QByteArray text = QByteArray(JournalHeader) + '\n';
    text += journal.done ? "state done\n" : "state moving\n";
    text += "staging " + journal.staging.toUtf8() + '\n';
    text += "backup " + journal.backup.toUtf8() + '\n';
    for (const QString& folder : journal.folders)
        text += "folder " + folder.toUtf8() + '\n';
    for (const QString& file : journal.files)
        text += "file " + file.toUtf8() + '\n';
    // Written through AtomicFile::Write with private access, in the program folder under
    // JournalName.
    return AtomicFile::Write(m_folder + QLatin1String(JournalName), text, AtomicFile::Access::Private, error);
}

std::optional<PackageInstaller::Journal> PackageInstaller::ReadJournal(QString* error) const
{
    // A journal names at most every entry of a package: far below this bound.
    constexpr qint64 maxJournalBytes = qint64(64) << 20;
    QFile file(m_folder + QLatin1String(JournalName));
    const QFileInfo info(file.fileName());
    // A link, a non-file or an oversized journal is refused before it is opened.
    if (!info.isFile() || info.isSymLink() || info.size() > maxJournalBytes || !file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read \"%1\"").arg(QLatin1String(JournalName));
        return std::nullopt;
    }
    const QList<QByteArray> lines = file.read(maxJournalBytes).split('\n');
    Journal journal;
    auto bad = [&] {
        *error = QStringLiteral("\"%1\" is not a journal of this program").arg(QLatin1String(JournalName));
        return std::nullopt;
    };
    // Header, state, staging and backup must all be present on the first four lines.
    if (lines.size() < 4 || lines[0] != JournalHeader)
        return bad();
    if (lines[1] == "state done")
        journal.done = true;
    else if (lines[1] != "state moving")
        return bad();
    // Accepts only a single name that starts with the given prefix and is longer than it, so a
    // journal can point RollBack and RemoveLeftovers only at folders directly inside the program
    // folder that carry the expected prefix.
    auto folderName = [](const QByteArray& line, const char* key, const char* prefix) -> QString {
        const QByteArray head = QByteArray(key) + ' ';
        const QString name = QString::fromUtf8(line.mid(head.size()));
        if (!line.startsWith(head) || !name.startsWith(QLatin1String(prefix)) || name.size() <= qsizetype(std::strlen(prefix)) ||
            name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
            return {};
        return name;
    };
    journal.staging = folderName(lines[2], "staging", StagingPrefix);
    journal.backup = folderName(lines[3], "backup", BackupPrefix);
    if (journal.staging.isEmpty() || journal.backup.isEmpty())
        return bad();
    for (qsizetype i = 4; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        // The empty string that the final newline leaves is allowed, but only as the last line.
        if (line.isEmpty() && i == lines.size() - 1)
            break;
        const bool isFolder = line.startsWith("folder ");
        if (!isFolder && !line.startsWith("file "))
            return bad();
        const QString path = QString::fromUtf8(line.mid(isFolder ? 7 : 5));
        // A path must already be in normalized form: "a//b", "./a" or "a/../b" are refused.
        if (path.isEmpty() || SafeRelativePath(path) != path)
            return bad();
        (isFolder ? journal.folders : journal.files) << path;
    }
    return journal;
}

// Undoes the files in reverse order and decides each from what is on disk. A file moved aside but
// never placed has a staged copy, a backup and no target, so only the backup is renamed back. A
// file never touched has its staged copy and no backup, so nothing happens.
bool PackageInstaller::RollBack(const Journal& journal)
{
    const QString stage = m_folder + journal.staging + QLatin1Char('/');
    const QString backup = m_folder + journal.backup + QLatin1Char('/');
    bool complete = true;
    for (qsizetype i = journal.files.size() - 1; i >= 0; --i) {
        const QString& path = journal.files[i];
        const QString target = m_folder + path;
        const QString staged = stage + path;
        const QString kept = backup + path;
        // A staged file that is gone is the one in place: it goes back where it came from.
        if (!Exists(staged) && Exists(target)) {
            // Only a plain file at the target is taken back. Anything else stays, and the rollback
            // counts as incomplete.
            if (!IsPlainFile(target) || !QDir().mkpath(QFileInfo(staged).path()) || !RenamePath(target, staged)) {
                complete = false;
                continue;
            }
        }
        // The old file returns only to a target that is free. If the new file could not be
        // removed, the old one stays in the backup folder.
        if (Exists(kept) && (Exists(target) || !RenamePath(kept, target)))
            complete = false;
        Checkpoint(QStringLiteral("undone ") + path);
    }
    for (qsizetype i = journal.folders.size() - 1; i >= 0; --i)
        QDir().rmdir(m_folder + journal.folders[i]);   // only when empty
    if (!complete) {
        // The journal is left in place, so a later Recover tries again.
        m_keptFolder = m_folder + journal.backup;   // the user's old files stay there, and the journal with them
        return false;
    }
    RemoveLeftovers(journal);
    return true;
}

// Removes the backup and staging folders. A link at either name is removed itself rather than
// followed. The journal goes only after both folders are gone.
bool PackageInstaller::RemoveLeftovers(const Journal& journal)
{
    bool removed = true;
    for (const QString& name : {journal.backup, journal.staging}) {
        const QFileInfo info(m_folder + name);
        if (info.isSymLink())
            removed = QFile::remove(info.filePath()) && removed;
        else if (info.exists())
            removed = QDir(info.filePath()).removeRecursively() && removed;
    }
    // The journal goes last: until then the next Recover() finds what is left.
    if (removed)
        removed = QFile::remove(m_folder + QLatin1String(JournalName)) || !Exists(m_folder + QLatin1String(JournalName));
    AtomicFile::SyncFolder(m_folder);
    return removed;
}

// Looks for exactly what Recover would act on, without changing anything: a journal, staging
// folders, or empty backup folders.
bool PackageInstaller::RecoveryPending() const
{
    if (Exists(m_folder + QLatin1String(JournalName)))
        return true;
    // What Recover() removes without a journal: staging folders, and backup folders left empty.
    const QDir folder(m_folder);
    const QDir::Filters filters = QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot;
    if (!folder.entryList({QLatin1String(StagingPrefix) + QLatin1Char('*')}, filters).isEmpty())
        return true;
    const QDir::Filters anything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QString& name : folder.entryList({QLatin1String(BackupPrefix) + QLatin1Char('*')}, filters)) {
        if (QDir(m_folder + name).isEmpty(anything))
            return true;
    }
    return false;
}

// Returns Nothing when there was nothing to do, Finished when a done install was tidied,
// RolledBack when leftovers were undone or removed, and Incomplete when something could not be.
PackageInstaller::Recovery PackageInstaller::Recover()
{
    m_keptFolder.clear();
    Recovery result = Recovery::Nothing;
    if (Exists(m_folder + QLatin1String(JournalName))) {
        QString error;
        const std::optional<Journal> journal = ReadJournal(&error);
        if (!journal) {
            // An unreadable journal stops recovery with nothing touched, and its error is
            // reported.
            m_error = error;   // nothing is touched that this program cannot account for
            return Recovery::Incomplete;
        }
        // A done journal only needs its leftovers removed. A moving journal is rolled back.
        if (journal->done)
            result = RemoveLeftovers(*journal) ? Recovery::Finished : Recovery::Incomplete;
        else
            result = RollBack(*journal) ? Recovery::RolledBack : Recovery::Incomplete;
        if (result == Recovery::Incomplete) {
            // RollBack sets m_keptFolder itself. A done journal whose tidying failed gets its
            // backup folder named here.
            if (m_keptFolder.isEmpty())
                m_keptFolder = m_folder + journal->backup;
            return result;
        }
    }
    // A kill before the journal was written left a staging folder, and perhaps an empty backup
    // folder: nothing had moved yet. A backup folder that holds files and that no journal names
    // is left alone (it can only hold the user's old files).
    QDir folder(m_folder);
    const QDir::Filters filters = QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot;
    // NoSymLinks keeps a link named like a staging folder out of the list, so nothing is removed
    // through a link.
    for (const QString& name : folder.entryList({QLatin1String(StagingPrefix) + QLatin1Char('*')}, filters)) {
        if (QDir(m_folder + name).removeRecursively() && result == Recovery::Nothing)
            result = Recovery::RolledBack;
    }
    for (const QString& name : folder.entryList({QLatin1String(BackupPrefix) + QLatin1Char('*')}, filters)) {
        // rmdir succeeds only on empty backup folders, so one that holds files stays as it is.
        if (folder.rmdir(name) && result == Recovery::Nothing)
            result = Recovery::RolledBack;
    }
    return result;
}
