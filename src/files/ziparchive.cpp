#include "files/ziparchive.h"

#include "files/ziplibrary.h"

#include "foundation/atomicfile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <sys/stat.h>

namespace {

// The library every call below goes through; ZipWriter and ZipReader load it (LoadLibrary)
// before they make the first archive, and nothing is called without one.
const ZipLibrary& Zip()
{
    return *ZipLibrary::Get();
}

// Loads the library: Ok, or status when it cannot be loaded (nothing can be read or written).
ZipResult LoadLibrary(ZipStatus status)
{
    QString why;
    if (ZipLibrary::Get(&why))
        return {};
    return {status, QStringLiteral("libzip: ") + why};
}

struct ZipDiscard {
    void operator()(zip_t* archive) const { Zip().zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipDiscard>;

struct ZipFileClose {
    void operator()(zip_file_t* file) const { Zip().zip_fclose(file); }
};
using ZipFileHandle = std::unique_ptr<zip_file_t, ZipFileClose>;

struct SourceFree {
    void operator()(zip_source_t* source) const { Zip().zip_source_free(source); }
};
using SourceHandle = std::unique_ptr<zip_source_t, SourceFree>;

ZipResult Failure(ZipStatus status, const QString& detail)
{
    return {status, detail};
}

QString Describe(zip_error_t* error)
{
    return QString::fromUtf8(Zip().zip_error_strerror(error));
}

QString DescribeCode(int code)
{
    zip_error_t error;
    Zip().zip_error_init_with_code(&error, code);
    const QString text = Describe(&error);
    Zip().zip_error_fini(&error);
    return text;
}

// What a libzip error code means to the caller.
ZipStatus StatusOf(int code)
{
    switch (code) {
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS:
    case ZIP_ER_MULTIDISK:
    case ZIP_ER_EXISTS:   // two entries of one name
        return ZipStatus::NotAnArchive;
    case ZIP_ER_NOPASSWD:
        return ZipStatus::NeedsPassword;
    case ZIP_ER_WRONGPASSWD:
        return ZipStatus::WrongPassword;
    case ZIP_ER_CRC:
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
    case ZIP_ER_EOF:
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ENCRNOTSUPP:
        return ZipStatus::Damaged;
    case ZIP_ER_MEMORY:
        return ZipStatus::TooLarge;
    case ZIP_ER_WRITE:
    case ZIP_ER_TMPOPEN:
    case ZIP_ER_RENAME:
    case ZIP_ER_CLOSE:
        return ZipStatus::CannotWrite;
    default:
        return ZipStatus::CannotRead;
    }
}

ZipResult FailureOf(zip_error_t* error)
{
    return Failure(StatusOf(Zip().zip_error_code_zip(error)), Describe(error));
}

// The password as libzip takes it: NUL-terminated, or null for none.
const char* PasswordOf(const SecureBytes& terminated)
{
    return terminated.size() > 1 ? reinterpret_cast<const char*>(terminated.data()) : nullptr;
}

SecureBytes Terminated(ByteView password)
{
    SecureBytes bytes(password.begin(), password.end());
    bytes.push_back(0);
    return bytes;
}

} // namespace

ZipLevel ZipLevelFromSetting(int value, bool* known)
{
    if (known)
        *known = value >= 0 && value <= 3;
    switch (value) {
    case 0:
        return ZipLevel::Maximum;
    case 2:
        return ZipLevel::Normal;
    case 3:
        return ZipLevel::None;
    default:
        return ZipLevel::Fastest;
    }
}

// ---- writing ----

struct ZipWriter::Pending {
    QString name;
    QString sourcePath;   // empty for bytes held in memory
    SecureBytes bytes;
    QDateTime modified;
};

ZipWriter::ZipWriter(ZipLevel level) : level_(level)
{
}

ZipWriter::~ZipWriter() = default;

void ZipWriter::SetPassword(ByteView password, ZipEncryption encryption)
{
    password_ = Terminated(password);
    encryption_ = password.empty() ? ZipEncryption::None : encryption;
}

void ZipWriter::AddFile(const QString& sourcePath, const QString& entryName)
{
    entries_.push_back({entryName, sourcePath, {}, {}});
}

void ZipWriter::AddBytes(const QString& entryName, ByteView bytes, const QDateTime& modified)
{
    entries_.push_back({entryName, {}, ToSecure(bytes), modified});
}

namespace {

// A device as the file libzip writes a new archive into: written from the start, seeked back
// to fill in the local headers, never read (the archive is new).
struct DeviceTarget {
    QIODevice* device = nullptr;
    zip_error_t error;
    bool committed = false;
};

zip_int64_t DeviceTargetCallback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* target = static_cast<DeviceTarget*>(state);
    QIODevice& device = *target->device;
    switch (command) {
    case ZIP_SOURCE_SUPPORTS:
        return Zip().zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
                                              ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS,
                                              ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE,
                                              ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_READ:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_SEEK:
    case ZIP_SOURCE_TELL:
    case ZIP_SOURCE_FREE:
    case ZIP_SOURCE_REMOVE:
    case ZIP_SOURCE_ROLLBACK_WRITE:
        return 0;
    case ZIP_SOURCE_STAT: {
        if (length < sizeof(zip_stat_t)) {
            Zip().zip_error_set(&target->error, ZIP_ER_INVAL, 0);
            return -1;
        }
        auto* stat = static_cast<zip_stat_t*>(data);
        Zip().zip_stat_init(stat);
        stat->size = 0;
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return Zip().zip_error_to_data(&target->error, data, length);
    case ZIP_SOURCE_BEGIN_WRITE:
        return device.seek(0) ? 0 : (Zip().zip_error_set(&target->error, ZIP_ER_SEEK, 0), -1);
    case ZIP_SOURCE_WRITE: {
        const qint64 written = device.write(static_cast<const char*>(data), static_cast<qint64>(length));
        if (written != static_cast<qint64>(length)) {
            Zip().zip_error_set(&target->error, ZIP_ER_WRITE, 0);
            return -1;
        }
        return written;
    }
    case ZIP_SOURCE_SEEK_WRITE: {
        const zip_int64_t to = Zip().zip_source_seek_compute_offset(static_cast<zip_uint64_t>(device.pos()),
                                                               static_cast<zip_uint64_t>(device.size()), data, length, &target->error);
        if (to < 0)
            return -1;
        if (!device.seek(to)) {
            Zip().zip_error_set(&target->error, ZIP_ER_SEEK, 0);
            return -1;
        }
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE:
        return device.pos();
    case ZIP_SOURCE_COMMIT_WRITE:
        target->committed = true;
        return 0;
    default:
        Zip().zip_error_set(&target->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

} // namespace

ZipResult ZipWriter::WriteTo(const QString& path)
{
    AtomicFile::Staged staged(path, AtomicFile::Access::Private);
    QString error;
    if (!staged.Open(&error))
        return Failure(ZipStatus::CannotWrite, error);
    ZipResult result = WriteToDevice(staged.Device());
    if (!result)
        return result;
    if (!staged.Commit(&error))
        return Failure(ZipStatus::CannotWrite, error);
    return {};
}

ZipResult ZipWriter::WriteToBytes(QByteArray& archive)
{
    archive.clear();
    QBuffer buffer(&archive);
    buffer.open(QIODevice::ReadWrite);
    return WriteToDevice(buffer);
}

ZipResult ZipWriter::WriteToDevice(QIODevice& device)
{
    if (entries_.empty()) {
        // libzip writes nothing for an archive without entries: the end record alone.
        const QByteArray end = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
        return device.write(end) == end.size() ? ZipResult{} : Failure(ZipStatus::CannotWrite, device.errorString());
    }
    if (ZipResult loaded = LoadLibrary(ZipStatus::CannotWrite); !loaded)
        return loaded;
    DeviceTarget target;
    target.device = &device;
    Zip().zip_error_init(&target.error);
    zip_error_t error;
    Zip().zip_error_init(&error);
    SourceHandle source(Zip().zip_source_function_create(DeviceTargetCallback, &target, &error));
    ZipHandle zip(source ? Zip().zip_open_from_source(source.get(), ZIP_TRUNCATE, &error) : nullptr);
    if (!zip) {
        const ZipResult failure = FailureOf(&error);
        Zip().zip_error_fini(&error);
        Zip().zip_error_fini(&target.error);
        return failure;
    }
    source.release();   // the archive owns it now
    Zip().zip_error_fini(&error);
    const ZipResult result = AddEntries(zip.get());
    if (result) {
        if (Zip().zip_close(zip.get()) != 0) {
            const ZipResult failure = Failure(StatusOf(Zip().zip_error_code_zip(Zip().zip_get_error(zip.get()))), QString::fromUtf8(Zip().zip_strerror(zip.get())));
            Zip().zip_error_fini(&target.error);
            return failure;
        }
        zip.release();   // closed: the handle is gone
    }
    Zip().zip_error_fini(&target.error);
    if (result && !target.committed)
        return Failure(ZipStatus::CannotWrite, QStringLiteral("the archive was not completed"));
    return result;
}

ZipResult ZipWriter::AddEntries(zip_t* zip)
{
    const zip_int32_t method = level_ == ZipLevel::None ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    const zip_uint32_t level = level_ == ZipLevel::Maximum ? 9 : level_ == ZipLevel::Normal ? 6 : level_ == ZipLevel::Fastest ? 1 : 0;
    const zip_uint16_t encryption = encryption_ == ZipEncryption::Traditional ? ZIP_EM_TRAD_PKWARE
                                    : encryption_ == ZipEncryption::Aes256    ? ZIP_EM_AES_256
                                                                              : ZIP_EM_NONE;
    for (const Pending& entry : entries_) {
        zip_source_t* source = nullptr;
        if (!entry.sourcePath.isEmpty()) {
            // Opened now, not when the archive is written: an unreadable file is named at once.
            QFile file(entry.sourcePath);
            if (!QFileInfo(entry.sourcePath).isFile() || !file.open(QIODevice::ReadOnly))
                return Failure(ZipStatus::CannotRead, entry.sourcePath + QStringLiteral(": ") + file.errorString());
            source = Zip().zip_source_file(zip, QFile::encodeName(entry.sourcePath).constData(), 0, -1);
        } else {
            source = Zip().zip_source_buffer(zip, entry.bytes.data(), entry.bytes.size(), 0);
        }
        if (!source)
            return Failure(ZipStatus::CannotRead, entry.sourcePath + QStringLiteral(": ") + QString::fromUtf8(Zip().zip_strerror(zip)));
        const zip_int64_t index = Zip().zip_file_add(zip, entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            Zip().zip_source_free(source);
            return Failure(ZipStatus::CannotWrite, entry.name + QStringLiteral(": ") + QString::fromUtf8(Zip().zip_strerror(zip)));
        }
        const auto at = static_cast<zip_uint64_t>(index);
        bool set = Zip().zip_set_file_compression(zip, at, method, level) == 0 &&
                   Zip().zip_file_set_external_attributes(zip, at, 0, ZIP_OPSYS_UNIX, (0100600u) << 16) == 0;
        if (set && encryption != ZIP_EM_NONE)
            set = Zip().zip_file_set_encryption(zip, at, encryption, PasswordOf(password_)) == 0;
        if (set && entry.sourcePath.isEmpty() && entry.modified.isValid())
            set = Zip().zip_file_set_mtime(zip, at, static_cast<time_t>(entry.modified.toSecsSinceEpoch()), 0) == 0;
        if (!set)
            return Failure(ZipStatus::CannotWrite, entry.name + QStringLiteral(": ") + QString::fromUtf8(Zip().zip_strerror(zip)));
    }
    return {};
}

// ---- reading ----

struct ZipReader::Archive {
    ZipHandle zip;
};

ZipReader::ZipReader(ZipLimits limits) : limits_(limits)
{
}

ZipReader::~ZipReader() = default;

ZipResult ZipReader::Open(const QString& path)
{
    archive_.reset();
    entries_.clear();
    const QFileInfo info(path);
    if (!info.exists())
        return Failure(ZipStatus::CannotRead, path + QStringLiteral(": no such file"));
    if (!info.isFile())   // a folder, a FIFO or a device is no archive
        return Failure(ZipStatus::NotAnArchive, path + QStringLiteral(": not a regular file"));
    if (ZipResult loaded = LoadLibrary(ZipStatus::CannotRead); !loaded)
        return loaded;
    int code = 0;
    ZipHandle zip(Zip().zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!zip)
        return Failure(StatusOf(code), DescribeCode(code));
    archive_ = std::make_unique<Archive>(Archive{std::move(zip)});
    return Load();
}

ZipResult ZipReader::OpenBytes(const QByteArray& bytes)
{
    archive_.reset();
    entries_.clear();
    if (ZipResult loaded = LoadLibrary(ZipStatus::CannotRead); !loaded)
        return loaded;
    zip_error_t error;
    Zip().zip_error_init(&error);
    SourceHandle source(Zip().zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error));
    ZipHandle zip(source ? Zip().zip_open_from_source(source.get(), ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr);
    if (!zip) {
        const ZipResult failure = FailureOf(&error);
        Zip().zip_error_fini(&error);
        return failure;
    }
    source.release();   // the archive owns it now
    Zip().zip_error_fini(&error);
    archive_ = std::make_unique<Archive>(Archive{std::move(zip)});
    return Load();
}

ZipResult ZipReader::Load()
{
    zip_t* zip = archive_->zip.get();
    const zip_int64_t count = Zip().zip_get_num_entries(zip, 0);
    if (count < 0)
        return Failure(ZipStatus::NotAnArchive, QString::fromUtf8(Zip().zip_strerror(zip)));
    if (static_cast<std::uint64_t>(count) > limits_.maxEntries)
        return Failure(ZipStatus::TooLarge, QStringLiteral("%1 entries").arg(count));
    std::uint64_t total = 0;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t stat;
        if (Zip().zip_stat_index(zip, i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE))
            return Failure(ZipStatus::NotAnArchive, QString::fromUtf8(Zip().zip_strerror(zip)));
        ZipEntry entry;
        entry.index = i;
        entry.name = QString::fromUtf8(stat.name).replace(QLatin1Char('\\'), QLatin1Char('/'));
        entry.size = stat.size;
        entry.compressedSize = (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : 0;
        entry.crc = (stat.valid & ZIP_STAT_CRC) ? stat.crc : 0;
        entry.encryptionMethod = (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) ? stat.encryption_method : 0;
        entry.encrypted = entry.encryptionMethod != ZIP_EM_NONE;
        entry.compressionMethod = (stat.valid & ZIP_STAT_COMP_METHOD) ? static_cast<std::uint16_t>(stat.comp_method) : 0;
        entry.directory = entry.name.endsWith(QLatin1Char('/'));
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (Zip().zip_file_get_external_attributes(zip, i, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX) {
            const zip_uint32_t type = (attributes >> 16) & S_IFMT;
            if (type == S_IFDIR)
                entry.directory = true;
            else if (type != 0 && type != S_IFREG)
                entry.link = true;
        }
        if (entry.size > limits_.maxEntryBytes)
            return Failure(ZipStatus::TooLarge, entry.name);
        total += entry.size;
        if (total > limits_.maxTotalBytes)
            return Failure(ZipStatus::TooLarge, QStringLiteral("%1 bytes in all").arg(total));
        entries_.push_back(entry);
    }
    return {};
}

namespace {

// Streams one entry into sink, checked against its declared size and CRC (libzip checks the
// CRC at the end of the data).
ZipResult ReadEntry(zip_t* zip, const ZipEntry& entry, const SecureBytes& password,
                    const std::function<bool(const std::uint8_t*, std::size_t)>& sink)
{
    if (!zip)
        return Failure(ZipStatus::CannotRead, QStringLiteral("no archive"));
    if (entry.encrypted && !PasswordOf(password))
        return Failure(ZipStatus::NeedsPassword, entry.name);
    // Methods libzip cannot read are refused here: its own refusal leaks the entry's reader.
    if ((entry.encrypted && !Zip().zip_encryption_method_supported(entry.encryptionMethod, 0)) ||
        !Zip().zip_compression_method_supported(entry.compressionMethod, 0))
        return Failure(ZipStatus::Damaged, entry.name + QStringLiteral(": unsupported method"));
    ZipFileHandle file(Zip().zip_fopen_index_encrypted(zip, entry.index, 0, PasswordOf(password)));
    if (!file)
        return Failure(StatusOf(Zip().zip_error_code_zip(Zip().zip_get_error(zip))), entry.name + QStringLiteral(": ") + QString::fromUtf8(Zip().zip_strerror(zip)));
    SecureBytes chunk(64 * 1024);
    std::uint64_t total = 0;
    for (;;) {
        const zip_int64_t read = Zip().zip_fread(file.get(), chunk.data(), chunk.size());
        if (read < 0)
            return Failure(StatusOf(Zip().zip_error_code_zip(Zip().zip_file_get_error(file.get()))),
                           entry.name + QStringLiteral(": ") + QString::fromUtf8(Zip().zip_file_strerror(file.get())));
        if (read == 0)
            break;
        total += static_cast<std::uint64_t>(read);
        if (total > entry.size)   // more than the directory promised: a bomb or a lie
            return Failure(ZipStatus::Damaged, entry.name + QStringLiteral(": longer than declared"));
        if (!sink(chunk.data(), static_cast<std::size_t>(read)))
            return Failure(ZipStatus::CannotWrite, entry.name);
    }
    if (total != entry.size)
        return Failure(ZipStatus::Damaged, entry.name + QStringLiteral(": shorter than declared"));
    return {};
}

bool IsLink(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool ExistsAtAll(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

bool IsPlainFile(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// Folders an extraction made, removed again (deepest first) when it fails.
class MadeFolders {
public:
    ~MadeFolders()
    {
        if (keep_)
            return;
        for (auto it = made_.rbegin(); it != made_.rend(); ++it)
            QDir().rmdir(*it);
    }
    // Makes every missing folder of relative (a folder path under root); refuses to pass
    // through a link or a file.
    bool Make(const QString& root, const QString& relative)
    {
        QString path = root;
        const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (const QString& part : parts) {
            path += QLatin1Char('/') + part;
            if (IsLink(path))
                return false;
            if (QFileInfo(path).isDir())
                continue;
            if (ExistsAtAll(path) || !QDir().mkdir(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
                return false;
            made_.push_back(path);
        }
        return true;
    }
    void Keep() { keep_ = true; }

private:
    QStringList made_;
    bool keep_ = false;
};

} // namespace

ZipResult ZipReader::Read(const ZipEntry& entry, ByteView password, SecureBytes& bytes)
{
    bytes.clear();
    SecureBytes gathered;
    gathered.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(entry.size, limits_.maxEntryBytes)));
    const ZipResult result = ReadEntry(archive_ ? archive_->zip.get() : nullptr, entry, Terminated(password),
                                       [&](const std::uint8_t* data, std::size_t size) {
                                           gathered.insert(gathered.end(), data, data + size);
                                           return true;
                                       });
    if (result)
        bytes.swap(gathered);
    return result;
}

QString ZipReader::SafeRelativePath(const QString& entryName)
{
    QString name = entryName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (name.startsWith(QLatin1Char('/')) || drive.match(name).hasMatch() || name.contains(QChar(0)))
        return {};
    QStringList kept;
    for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return {};
        if (part != QLatin1String("."))
            kept.push_back(part);
    }
    return kept.join(QLatin1Char('/'));
}

ZipResult ZipReader::ExtractAll(const QString& folder, ByteView password, const ZipReplaceQuestion& replace,
                                ZipExtractReport* report)
{
    if (!archive_)
        return Failure(ZipStatus::CannotRead, QStringLiteral("no archive"));
    const QFileInfo root(folder);
    if (!root.isDir())
        return Failure(ZipStatus::CannotWrite, folder + QStringLiteral(": not a folder"));
    const QString base = root.absoluteFilePath();

    // Every name first: one bad entry refuses the whole archive before anything is written.
    QSet<QString> files;
    QSet<QString> folders;
    std::vector<std::pair<const ZipEntry*, QString>> plan;
    for (const ZipEntry& entry : entries_) {
        const QString relative = SafeRelativePath(entry.name);
        if (relative.isEmpty() || entry.link)
            return Failure(ZipStatus::UnsafeEntry, entry.name);
        if (entry.directory) {
            folders.insert(relative);
        } else if (files.contains(relative)) {
            return Failure(ZipStatus::UnsafeEntry, entry.name + QStringLiteral(": twice"));
        } else {
            files.insert(relative);
        }
        plan.emplace_back(&entry, relative);
    }
    for (const QString& file : std::as_const(files)) {
        if (folders.contains(file))
            return Failure(ZipStatus::UnsafeEntry, file + QStringLiteral(": file and folder"));
        for (qsizetype slash = file.indexOf(QLatin1Char('/')); slash >= 0; slash = file.indexOf(QLatin1Char('/'), slash + 1)) {
            if (files.contains(file.left(slash)))
                return Failure(ZipStatus::UnsafeEntry, file + QStringLiteral(": inside a file"));
        }
    }

    // Every file to a temporary file beside its target.
    const SecureBytes terminated = Terminated(password);
    MadeFolders made;
    std::vector<std::unique_ptr<AtomicFile::Staged>> staged;
    for (const auto& [entry, relative] : plan) {
        const QString target = base + QLatin1Char('/') + relative;
        const QString parent = entry->directory ? relative : relative.section(QLatin1Char('/'), 0, -2);
        if (!made.Make(base, parent))
            return Failure(ZipStatus::UnsafeEntry, relative + QStringLiteral(": its folder cannot be made here"));
        if (entry->directory)
            continue;
        if (ExistsAtAll(target) && !IsPlainFile(target))   // never write through a link or onto a device
            return Failure(ZipStatus::UnsafeEntry, relative + QStringLiteral(": not a plain file here"));
        auto file = std::make_unique<AtomicFile::Staged>(target, AtomicFile::Access::Private);
        QString error;
        if (!file->Open(&error))
            return Failure(ZipStatus::CannotWrite, target + QStringLiteral(": ") + error);
        QIODevice& out = file->Device();
        const ZipResult result = ReadEntry(archive_->zip.get(), *entry, terminated, [&](const std::uint8_t* data, std::size_t size) {
            return out.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) == static_cast<qint64>(size);
        });
        if (!result)
            return result;
        if (!file->Finish(&error, false))
            return Failure(ZipStatus::CannotWrite, target + QStringLiteral(": ") + error);
        staged.push_back(std::move(file));
    }
    // Every file on disk with one flush rather than one per file.
    if (!staged.empty() && !AtomicFile::SyncFileSystem(base))
        return Failure(ZipStatus::CannotWrite, base + QStringLiteral(": cannot be flushed to disk"));

    // Complete and checked: now, and only with a yes, over the existing files.
    ZipExtractReport done;
    std::vector<AtomicFile::Staged*> chosen;
    for (const auto& file : staged) {
        const QString target = file->Target();
        if (ExistsAtAll(target) && !(replace && replace(target))) {
            done.kept.push_back(target);
            continue;
        }
        chosen.push_back(file.get());
    }
    made.Keep();
    QSet<QString> touched;
    ZipResult result;
    for (AtomicFile::Staged* file : chosen) {
        QString error;
        if (!file->Commit(&error, false)) {
            result = Failure(ZipStatus::CannotWrite, file->Target() + QStringLiteral(": ") + error);
            break;
        }
        done.written.push_back(file->Target());
        touched.insert(QFileInfo(file->Target()).absolutePath());
    }
    for (const QString& folderTouched : std::as_const(touched))
        AtomicFile::SyncFolder(folderTouched);
    if (report)
        *report = done;
    return result;
}
