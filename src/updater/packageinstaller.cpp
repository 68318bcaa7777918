#include "packageinstaller.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <sys/stat.h>

struct PackageInstaller::Entry
{
    zip_uint64_t index = 0;
    QString path;          // safe relative path
    bool directory = false;
    bool executable = false;
    bool keep = false;     // the installed file was changed by the user: it stays as it is
    zip_uint64_t size = 0;
};

namespace {

struct ZipCloser
{
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser
{
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipFileHandle = std::unique_ptr<zip_file_t, ZipFileCloser>;

// Opens an archive held in memory; the bytes must outlive the handle.
ZipHandle OpenArchive(const QByteArray& package, QString* error)
{
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t* source = zip_source_buffer_create(package.constData(), static_cast<zip_uint64_t>(package.size()), 0, &zipError);
    if (!source) {
        *error = QString::fromUtf8(zip_error_strerror(&zipError));
        zip_error_fini(&zipError);
        return nullptr;
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zipError);
    if (!archive) {
        *error = QString::fromUtf8(zip_error_strerror(&zipError));
        zip_source_free(source);
    }
    zip_error_fini(&zipError);
    return ZipHandle(archive);
}

// Opens an archive file, read piece by piece as the entries are extracted.
ZipHandle OpenArchive(const QString& path, QString* error)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) {
        zip_error_t zipError;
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
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result().toHex();
}

// A language pack that is already in "Lingue" (whatever the case of its name) is the user's:
// a package may add packs, never replace one.
bool IsExistingLanguagePack(const QString& folder, const QString& relativePath)
{
    const QStringList parts = relativePath.split(QLatin1Char('/'));
    if (parts.size() != 2 || parts[0].compare(QLatin1String("Lingue"), Qt::CaseInsensitive) != 0 ||
        !parts[1].endsWith(QLatin1String(".pkg"), Qt::CaseInsensitive))
        return false;
    const QDir dir(folder);
    for (const QString& lingue : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (lingue.compare(parts[0], Qt::CaseInsensitive) != 0)
            continue;
        const QStringList packs = QDir(dir.filePath(lingue)).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden);
        if (std::any_of(packs.cbegin(), packs.cend(),
                        [&](const QString& pack) { return pack.compare(parts[1], Qt::CaseInsensitive) == 0; }))
            return true;
    }
    return false;
}

bool RenamePath(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QString LastOsError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool IsExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink() && (info.permissions() & QFileDevice::ExeOwner);
}

QFileDevice::Permissions ModeFor(bool executable)
{
    QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                    QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (executable)
        mode |= QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    return mode;
}

} // namespace

PackageInstaller::PackageInstaller(const QString& programFolder, PackageLimits limits) : m_limits(limits)
{
    const QFileInfo info(programFolder);
    m_folder = info.canonicalFilePath().isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : info.canonicalFilePath();
    if (!m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
}

std::optional<PackageInstaller::Manifest> PackageInstaller::ParseManifest(const QByteArray& text)
{
    Manifest manifest;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const qsizetype space = line.indexOf("  ");
        if (space != 64)
            return std::nullopt;
        const QByteArray digest = line.left(space).toLower();
        if (QByteArray::fromHex(digest).toHex() != digest)
            return std::nullopt;
        const std::optional<QString> path = SafeRelativePath(QString::fromUtf8(line.mid(space + 2)));
        if (!path || path->isEmpty() || manifest.contains(*path))
            return std::nullopt;
        manifest.insert(*path, digest);
    }
    return manifest;
}

QByteArray PackageInstaller::MakeManifest(const QList<QPair<QString, QByteArray>>& files)
{
    QByteArray text;
    for (const auto& [path, data] : files)
        text += QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex() + "  " + path.toUtf8() + '\n';
    return text;
}

void PackageInstaller::ReadInstalledManifest()
{
    m_installedManifest.reset();
    QFile file(m_folder + QLatin1String(ManifestName));
    const QFileInfo info(file.fileName());
    if (!info.isFile() || info.isSymLink() || info.size() > MaxManifestBytes || !file.open(QIODevice::ReadOnly))
        return;
    m_installedManifest = ParseManifest(file.read(MaxManifestBytes));
}

bool PackageInstaller::Fail(Failure failure, const QString& error)
{
    m_failure = failure;
    m_error = error;
    return false;
}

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

bool PackageInstaller::ReadEntries(void* handle, QList<Entry>& entries)
{
    zip_t* archive = static_cast<zip_t*>(handle);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0)
        return Fail(Failure::Damaged, QStringLiteral("cannot list the package"));
    if (count > m_limits.maxEntries)
        return Fail(Failure::TooLarge, QStringLiteral("the package holds %1 entries, more than %2").arg(count).arg(m_limits.maxEntries));
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        const char* rawName = zip_get_name(archive, i, ZIP_FL_ENC_GUESS);
        if (!rawName)
            return Fail(Failure::Damaged, QStringLiteral("entry %1 has no name").arg(i));
        const QString name = QString::fromUtf8(rawName);
        const std::optional<QString> path = SafeRelativePath(name);
        if (!path)
            return Fail(Failure::Unsafe, QStringLiteral("unsafe entry name \"%1\"").arg(name));

        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, i, 0, &stat) != 0)
            return Fail(Failure::Damaged, QStringLiteral("cannot read entry \"%1\"").arg(name));
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
            return Fail(Failure::Damaged, QStringLiteral("entry \"%1\" is encrypted").arg(name));

        Entry entry;
        entry.index = i;
        entry.path = *path;
        entry.directory = name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
        entry.size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;

        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive, i, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX) {
            const zip_uint32_t mode = attributes >> 16;
            const zip_uint32_t type = mode & S_IFMT;
            if (type == S_IFDIR)
                entry.directory = true;
            else if (type != 0 && type != S_IFREG)
                return Fail(Failure::Unsafe, QStringLiteral("entry \"%1\" is a link or a special file").arg(name));
            entry.executable = (mode & 0111) != 0;
        }
        if (entry.path.isEmpty()) {
            if (!entry.directory)
                return Fail(Failure::Unsafe, QStringLiteral("unsafe entry name \"%1\"").arg(name));
            continue;   // the program folder itself
        }
        entries << entry;
    }
    if (std::none_of(entries.cbegin(), entries.cend(), [](const Entry& e) { return !e.directory; }))
        return Fail(Failure::Damaged, QStringLiteral("the package holds no files"));
    if (!ReadPackageManifest(archive, entries))
        return false;
    return CheckEntries(entries);
}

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
    QByteArray text(static_cast<qsizetype>(found->size), '\0');
    if (!in || zip_fread(in.get(), text.data(), found->size) != static_cast<zip_int64_t>(found->size))
        return Fail(Failure::Damaged, QStringLiteral("cannot read \"%1\"").arg(name));
    std::optional<Manifest> manifest = ParseManifest(text);
    if (!manifest)
        return Fail(Failure::Damaged, QStringLiteral("\"%1\" is not a list of files").arg(name));
    // The list and the files agree both ways: nothing unlisted is installed.
    qsizetype files = 0;
    for (const Entry& entry : entries) {
        if (entry.directory || entry.path == name)
            continue;
        ++files;
        if (!manifest->contains(entry.path))
            return Fail(Failure::Damaged, QStringLiteral("\"%1\" is not in \"%2\"").arg(entry.path, name));
    }
    if (files != manifest->size())
        return Fail(Failure::Damaged, QStringLiteral("\"%1\" lists files the package does not hold").arg(name));
    m_packageManifest = std::move(*manifest);
    return true;
}

bool PackageInstaller::CheckEntries(QList<Entry>& entries)
{
    ReadInstalledManifest();
    const QString manifestName = QLatin1String(ManifestName);
    zip_uint64_t unpacked = 0;
    // The names in each folder of the program folder, by their case-folded spelling.
    QHash<QString, QHash<QString, QString>> existingNames;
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
    // Every path and each of its folders by its case-folded spelling: two spellings of one
    // name would land on one file on a case-blind file system and differ on this one.
    QHash<QString, QString> spellings;
    for (Entry& entry : entries) {
        // Compared before adding, so that sizes near 2^64 cannot wrap the sum around.
        const auto bound = static_cast<zip_uint64_t>(m_limits.maxUnpackedBytes);
        if (entry.size > bound - unpacked)
            return Fail(Failure::TooLarge, QStringLiteral("the package unpacks to more than %1 bytes").arg(m_limits.maxUnpackedBytes));
        if (!entry.directory && (IsUserFile(entry.path) || IsExistingLanguagePack(m_folder, entry.path)))
            return Fail(Failure::UserData, QStringLiteral("the package would replace the user's \"%1\"").arg(entry.path));
        qsizetype end = -1;
        do {
            end = entry.path.indexOf(QLatin1Char('/'), end + 1);
            const QString prefix = end < 0 ? entry.path : entry.path.left(end);
            const auto known = spellings.constFind(prefix.toCaseFolded());
            if (known == spellings.cend())
                spellings.insert(prefix.toCaseFolded(), prefix);
            else if (*known != prefix)
                return Fail(Failure::Unsafe, QStringLiteral("\"%1\" and \"%2\" differ only by case").arg(*known, prefix));
            // Nor may it differ only by case from what is in the program folder already.
            const QString existing = existingSpelling(prefix);
            if (existing != prefix.mid(prefix.lastIndexOf(QLatin1Char('/')) + 1))
                return Fail(Failure::Unsafe, QStringLiteral("\"%1\" differs only by case from \"%2\" in the program folder")
                                                 .arg(prefix, existing));
        } while (end >= 0);
        unpacked += entry.size;
        // Only the files the installed program lists are replaced: a file it does not list is the
        // user's, and one the user changed (words added to a dictionary) stays as it is. Without
        // a readable list nothing tells the program's files from the user's, so the package may
        // add files but replace none.
        const QFileInfo target(m_folder + entry.path);
        if (entry.directory || entry.path == manifestName || !(target.exists() || target.isSymLink()))
            continue;
        if (!m_installedManifest)
            return Fail(Failure::UserData, QStringLiteral("the program folder has no readable \"%1\", so \"%2\" may be the user's")
                                               .arg(manifestName, entry.path));
        const auto shipped = m_installedManifest->constFind(entry.path);
        if (shipped == m_installedManifest->cend())
            return Fail(Failure::UserData, QStringLiteral("the package would replace \"%1\", which the program did not install").arg(entry.path));
        entry.keep = target.isFile() && !target.isSymLink() && FileDigest(target.filePath()) != *shipped;
    }
    return true;
}

bool PackageInstaller::Inspect(const QByteArray& package)
{
    m_failure = Failure::None;
    m_error.clear();
    QString error;
    const ZipHandle archive = OpenArchive(package, &error);
    if (!archive)
        return Fail(Failure::Damaged, QStringLiteral("not a readable archive: %1").arg(error));
    QList<Entry> entries;
    return ReadEntries(archive.get(), entries);
}

bool PackageInstaller::Inspect(const QString& packagePath)
{
    m_failure = Failure::None;
    m_error.clear();
    QString error;
    const ZipHandle archive = OpenArchive(packagePath, &error);
    if (!archive)
        return Fail(Failure::Damaged, QStringLiteral("not a readable archive: %1").arg(error));
    QList<Entry> entries;
    return ReadEntries(archive.get(), entries);
}

bool PackageInstaller::Install(const QByteArray& package)
{
    m_failure = Failure::None;
    m_error.clear();
    m_installed.clear();
    m_kept.clear();
    m_keptFolder.clear();
    QString error;
    const ZipHandle archive = OpenArchive(package, &error);
    if (!archive)
        return Fail(Failure::Damaged, QStringLiteral("not a readable archive: %1").arg(error));
    return InstallFrom(archive.get());
}

bool PackageInstaller::Install(const QString& packagePath)
{
    m_failure = Failure::None;
    m_error.clear();
    m_installed.clear();
    m_kept.clear();
    m_keptFolder.clear();
    QString error;
    const ZipHandle archive = OpenArchive(packagePath, &error);
    if (!archive)
        return Fail(Failure::Damaged, QStringLiteral("not a readable archive: %1").arg(error));
    return InstallFrom(archive.get());
}

bool PackageInstaller::InstallFrom(void* handle)
{
    zip_t* const archive = static_cast<zip_t*>(handle);
    QList<Entry> entries;
    if (!ReadEntries(archive, entries))
        return false;

    // Stage: everything is extracted and checked before the program folder changes.
    QTemporaryDir staging(m_folder + QStringLiteral(".Updater-staging-XXXXXX"));
    if (!staging.isValid())
        return Fail(Failure::WriteFailed, QStringLiteral("cannot create the staging folder: %1").arg(staging.errorString()));
    const QString stage = staging.path() + QLatin1Char('/');
    QStringList files;
    QStringList folders;
    for (const Entry& entry : entries) {
        if (entry.keep) {
            m_kept << entry.path;
            continue;
        }
        if (entry.directory) {
            if (!QDir().mkpath(stage + entry.path))
                return Fail(Failure::WriteFailed, QStringLiteral("cannot stage folder \"%1\"").arg(entry.path));
            folders << entry.path;
            continue;
        }
        const QString target = stage + entry.path;
        if (!QDir().mkpath(QFileInfo(target).path()))
            return Fail(Failure::WriteFailed, QStringLiteral("cannot stage \"%1\"").arg(entry.path));
        ZipFileHandle in(zip_fopen_index(archive, entry.index, 0));
        if (!in)
            return Fail(Failure::Damaged, QStringLiteral("cannot read \"%1\": %2")
                                              .arg(entry.path, QString::fromUtf8(zip_strerror(archive))));
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return Fail(Failure::WriteFailed, QStringLiteral("cannot stage \"%1\": %2").arg(entry.path, out.errorString()));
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
                return Fail(Failure::WriteFailed, QStringLiteral("cannot stage \"%1\": %2").arg(entry.path, out.errorString()));
            digest.addData(QByteArrayView(buffer, static_cast<qsizetype>(n)));
            total += static_cast<zip_uint64_t>(n);
        }
        if (total != entry.size)
            return Fail(Failure::Damaged, QStringLiteral("entry \"%1\" is incomplete").arg(entry.path));
        if (entry.path != QLatin1String(ManifestName) && digest.result().toHex() != m_packageManifest.value(entry.path))
            return Fail(Failure::Damaged, QStringLiteral("entry \"%1\" differs from the package's list").arg(entry.path));
        if (!out.flush() || (out.close(), out.error() != QFileDevice::NoError))
            return Fail(Failure::WriteFailed, QStringLiteral("cannot stage \"%1\": %2").arg(entry.path, out.errorString()));
        const bool executable = entry.executable || IsExecutableFile(m_folder + entry.path);
        if (!QFile::setPermissions(target, ModeFor(executable)))
            return Fail(Failure::WriteFailed, QStringLiteral("cannot set the mode of \"%1\"").arg(entry.path));
        files.removeAll(entry.path);
        files << entry.path;
    }

    // Commit: move each staged file into place, keeping what it replaces until the end.
    QTemporaryDir backupDir(m_folder + QStringLiteral(".Updater-backup-XXXXXX"));
    if (!backupDir.isValid())
        return Fail(Failure::WriteFailed, QStringLiteral("cannot create the backup folder: %1").arg(backupDir.errorString()));
    const QString backup = backupDir.path() + QLatin1Char('/');

    struct Move
    {
        QString path;
        bool keptOld = false;
        bool placed = false;
    };
    QList<Move> journal;
    QStringList createdFolders;

    // Creates the missing folders of a relative path in the program folder, refusing to pass
    // through a link or a file.
    auto ensureFolder = [&](const QString& relative, QString* why) {
        QString current = m_folder;
        for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            current += part;
            const QFileInfo info(current);
            if (info.isSymLink()) {
                *why = QStringLiteral("\"%1\" in the program folder is a link").arg(current);
                return false;
            }
            if (info.exists() && !info.isDir()) {
                *why = QStringLiteral("\"%1\" in the program folder is not a folder").arg(current);
                return false;
            }
            if (!info.exists()) {
                if (!QDir().mkdir(current)) {
                    *why = QStringLiteral("cannot create \"%1\"").arg(current);
                    return false;
                }
                createdFolders << current;
            }
            current += QLatin1Char('/');
        }
        return true;
    };

    auto rollback = [&]() {
        bool complete = true;
        for (qsizetype i = journal.size() - 1; i >= 0; --i) {
            const Move& move = journal[i];
            const QString target = m_folder + move.path;
            if (move.placed && !QFile::remove(target))
                complete = false;
            if (move.keptOld && !RenamePath(backup + move.path, target))
                complete = false;
        }
        for (qsizetype i = createdFolders.size() - 1; i >= 0; --i)
            QDir().rmdir(createdFolders[i]);
        if (!complete) {
            backupDir.setAutoRemove(false);   // the user's old files stay there
            m_keptFolder = backupDir.path();
        }
        return complete;
    };

    auto failCommit = [&](const QString& why) {
        if (rollback())
            return Fail(Failure::WriteFailed, why);
        return Fail(Failure::RollbackIncomplete,
                    QStringLiteral("%1; some replaced files remain in \"%2\"").arg(why, backupDir.path()));
    };

    QString why;
    for (const QString& folder : folders) {
        if (!ensureFolder(folder, &why))
            return failCommit(why);
    }
    for (const QString& path : files) {
        const QString target = m_folder + path;
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        if (slash > 0 && !ensureFolder(path.left(slash), &why))
            return failCommit(why);
        Move move{path, false, false};
        const QFileInfo existing(target);
        if (existing.exists() || existing.isSymLink()) {
            if (existing.isDir() && !existing.isSymLink())
                return failCommit(QStringLiteral("\"%1\" in the program folder is a folder").arg(path));
            const QString kept = backup + path;
            if (!QDir().mkpath(QFileInfo(kept).path()) || !RenamePath(target, kept))
                return failCommit(QStringLiteral("cannot move \"%1\" aside: %2").arg(path, LastOsError()));
            move.keptOld = true;
        }
        journal << move;
        if (m_beforeMove && !m_beforeMove(path)) {
            errno = ENOSPC;
            return failCommit(QStringLiteral("cannot install \"%1\": %2").arg(path, LastOsError()));
        }
        if (!RenamePath(stage + path, target))
            return failCommit(QStringLiteral("cannot install \"%1\": %2").arg(path, LastOsError()));
        journal.last().placed = true;
    }
    m_installed = files;
    return true;
}
