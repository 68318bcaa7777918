/*
 * Writes and reads ZIP archives through a libzip loaded at run time. ZipWriter only queues entries
 * (files by path, bytes in memory). WriteTo or WriteToBytes then opens libzip over a device
 * callback, adds the entries with their compression, Unix mode and optional PKWARE or AES
 * encryption, and closes the archive; WriteTo writes into a staged file that is committed only
 * after a complete archive. ZipReader opens a file or bytes and lists the entries under count and
 * size limits. It streams entries through ReadEntry, which also accepts the CRC error that libzip
 * raises at the end of AE-2 AES entries once their HMAC matches. ExtractAll checks every name,
 * writes each file to a hidden temporary beside its target and syncs, and only then renames over
 * existing files where the replace question says yes.
 */
#include "files/ziparchive.h"

#include "files/filemode.h"
#include "files/ziplibrary.h"

#include "foundation/atomicfile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>

#include <botan/mac.h>
#include <botan/mem_ops.h>
#include <botan/pwdhash.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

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
    // Get fills why when the library cannot be loaded. The caller picks the status, CannotRead for
    // a reader and CannotWrite for a writer.
    QString why;
    if (ZipLibrary::Get(&why))
        return {};
    return {status, QStringLiteral("libzip: ") + why};
}

// Deleters for the handles. An archive that zip_close did not finish is discarded, so libzip
// writes nothing for it.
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
    // A stack error is filled from the bare code, read as text and released again.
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
    // Every other code, including open and read errors, counts as an unreadable archive.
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
    // A size of 1 is the terminator alone, so an empty password becomes null, which libzip takes
    // as no password.
    return terminated.size() > 1 ? reinterpret_cast<const char*>(terminated.data()) : nullptr;
}

SecureBytes Terminated(ByteView password)
{
    // The bytes are put in secure memory with a NUL appended; "ab" becomes 3 bytes.
    SecureBytes bytes(password.begin(), password.end());
    bytes.push_back(0);
    return bytes;
}

} // namespace

ZipLevel ZipLevelFromSetting(int value, bool* known)
{
    // Settings 0 to 3 map to Maximum, Fastest, Normal and None. known is false outside 0 to 3, and
    // any such value falls back to Fastest, as 1 does.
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
    // AddBytes leaves the mode at 0600; AddFile keeps only the low nine bits of the mode it is
    // given.
    unsigned permissions = 0600;
};

ZipWriter::ZipWriter(ZipLevel level) : level_(level)
{
}

ZipWriter::~ZipWriter() = default;

void ZipWriter::SetPassword(ByteView password, ZipEncryption encryption)
{
    // The password is kept NUL-terminated for libzip. An empty password turns encryption off,
    // whatever method was asked for.
    password_ = Terminated(password);
    encryption_ = password.empty() ? ZipEncryption::None : encryption;
}

void ZipWriter::AddFile(const QString& sourcePath, const QString& entryName, unsigned permissions)
{
    // Only the path is kept. The file is opened and read when the archive is written, so it must
    // still be there then.
    entries_.push_back({entryName, sourcePath, {}, {}, permissions & 0777});
}

void ZipWriter::AddBytes(const QString& entryName, ByteView bytes, const QDateTime& modified)
{
    // In-memory entries carry their own time; file entries take theirs from the file.
    entries_.push_back({entryName, {}, ToSecure(bytes), modified});
}

namespace {

// A device as the file libzip writes a new archive into: written from the start, seeked back
// to fill in the local headers, never read (the archive is new).
struct DeviceTarget {
    // The device is borrowed. It must stay open for the whole WriteToDevice call.
    QIODevice* device = nullptr;
    // The source's own error, which libzip reads back through ZIP_SOURCE_ERROR.
    zip_error_t error;
    // Set only by COMMIT_WRITE. WriteToDevice treats a close that never set it as an incomplete
    // archive.
    bool committed = false;
};

zip_int64_t DeviceTargetCallback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* target = static_cast<DeviceTarget*>(state);
    QIODevice& device = *target->device;
    switch (command) {
    case ZIP_SOURCE_SUPPORTS:
        // The commands this callback answers; advertising BEGIN_WRITE and its companions makes the
        // source writable for libzip.
        return Zip().zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
                                              ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS,
                                              ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE,
                                              ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
    // Reading never happens for a truncated new archive, so these succeed doing nothing (READ
    // returning 0 is end of data). Remove and rollback leave the device as it is; WriteTo then
    // does not commit the staged file.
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
        // libzip must pass a buffer that can hold a whole zip_stat_t.
        if (length < sizeof(zip_stat_t)) {
            Zip().zip_error_set(&target->error, ZIP_ER_INVAL, 0);
            return -1;
        }
        auto* stat = static_cast<zip_stat_t*>(data);
        Zip().zip_stat_init(stat);
        // The source claims a known size of 0, so libzip starts a new archive rather than reading
        // one.
        stat->size = 0;
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return Zip().zip_error_to_data(&target->error, data, length);
    case ZIP_SOURCE_BEGIN_WRITE:
        // Each write starts again at offset 0 of the device.
        return device.seek(0) ? 0 : (Zip().zip_error_set(&target->error, ZIP_ER_SEEK, 0), -1);
    case ZIP_SOURCE_WRITE: {
        const qint64 written = device.write(static_cast<const char*>(data), static_cast<qint64>(length));
        // A short write is a failure. libzip gets ZIP_ER_WRITE and the close fails.
        if (written != static_cast<qint64>(length)) {
            Zip().zip_error_set(&target->error, ZIP_ER_WRITE, 0);
            return -1;
        }
        return written;
    }
    case ZIP_SOURCE_SEEK_WRITE: {
        // libzip's helper turns the offset and whence in data into an absolute position, using the
        // current position and size. A bad request sets the error itself.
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
        // Any command not listed under SUPPORTS is refused.
        Zip().zip_error_set(&target->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

} // namespace

ZipResult ZipWriter::WriteTo(const QString& path)
{
    // The archive is written into a private staged file. The target path is committed only after
    // WriteToDevice has produced a complete archive.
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
    // The array is emptied and then written through a buffer opened read-write, because the
    // callback seeks back to patch headers.
    archive.clear();
    QBuffer buffer(&archive);
    buffer.open(QIODevice::ReadWrite);
    return WriteToDevice(buffer);
}

ZipResult ZipWriter::WriteToDevice(QIODevice& device)
{
    // The empty archive is 22 bytes: the signature and 18 zero bytes, meaning no entries, no
    // directory and no comment.
    if (entries_.empty()) {
        // libzip writes nothing for an archive without entries: the end record alone.
        const QByteArray end = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
        return device.write(end) == end.size() ? ZipResult{} : Failure(ZipStatus::CannotWrite, device.errorString());
    }
    // The library is loaded only for archives with entries.
    if (ZipResult loaded = LoadLibrary(ZipStatus::CannotWrite); !loaded)
        return loaded;
    DeviceTarget target;
    target.device = &device;
    Zip().zip_error_init(&target.error);
    zip_error_t error;
    Zip().zip_error_init(&error);
    // The callback gets the stack target, which outlives the archive handle because both end in
    // this function.
    SourceHandle source(Zip().zip_source_function_create(DeviceTargetCallback, &target, &error));
    // ZIP_TRUNCATE together with the empty STAT answer makes libzip build a new archive over the
    // device.
    ZipHandle zip(source ? Zip().zip_open_from_source(source.get(), ZIP_TRUNCATE, &error) : nullptr);
    if (!zip) {
        const ZipResult failure = FailureOf(&error);
        Zip().zip_error_fini(&error);
        Zip().zip_error_fini(&target.error);
        return failure;
    }
    source.release();   // the archive owns it now
    Zip().zip_error_fini(&error);
    // AddEntries only registers the entries. libzip reads their data and writes the archive during
    // zip_close.
    const ZipResult result = AddEntries(zip.get());
    if (result) {
        // On failure the handle stays open, and ZipHandle discards it when the function returns.
        if (Zip().zip_close(zip.get()) != 0) {
            const ZipResult failure = Failure(StatusOf(Zip().zip_error_code_zip(Zip().zip_get_error(zip.get()))), QString::fromUtf8(Zip().zip_strerror(zip.get())));
            Zip().zip_error_fini(&target.error);
            return failure;
        }
        zip.release();   // closed: the handle is gone
    }
    Zip().zip_error_fini(&target.error);
    // A close that never reached COMMIT_WRITE did not produce a complete archive.
    if (result && !target.committed)
        return Failure(ZipStatus::CannotWrite, QStringLiteral("the archive was not completed"));
    return result;
}

ZipResult ZipWriter::AddEntries(zip_t* zip)
{
    // None stores the data (STORE, level 0); Maximum, Normal and Fastest deflate at levels 9, 6
    // and 1.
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
            // A folder or a missing path is refused before libzip sees it.
            if (!QFileInfo(entry.sourcePath).isFile() || !file.open(QIODevice::ReadOnly))
                return Failure(ZipStatus::CannotRead, entry.sourcePath + QStringLiteral(": ") + file.errorString());
            // Start 0 and length -1 take the whole file. libzip reads it while the archive is
            // being closed.
            source = Zip().zip_source_file(zip, QFile::encodeName(entry.sourcePath).constData(), 0, -1);
        } else {
            // libzip is given a view, not a copy (freep 0). The bytes live in entries_, which
            // belongs to the writer and so lasts past zip_close.
            source = Zip().zip_source_buffer(zip, entry.bytes.data(), entry.bytes.size(), 0);
        }
        if (!source)
            return Failure(ZipStatus::CannotRead, entry.sourcePath + QStringLiteral(": ") + QString::fromUtf8(Zip().zip_strerror(zip)));
        // Names are stored as UTF-8 and flagged as such. When zip_file_add fails (a duplicate
        // name, for one), the archive has not taken the source, so it is freed here.
        const zip_int64_t index = Zip().zip_file_add(zip, entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            Zip().zip_source_free(source);
            return Failure(ZipStatus::CannotWrite, entry.name + QStringLiteral(": ") + QString::fromUtf8(Zip().zip_strerror(zip)));
        }
        const auto at = static_cast<zip_uint64_t>(index);
        bool set = Zip().zip_set_file_compression(zip, at, method, level) == 0 &&
                   Zip().zip_file_set_external_attributes(zip, at, 0, ZIP_OPSYS_UNIX, (S_IFREG | entry.permissions) << 16) == 0;
        if (set && encryption != ZIP_EM_NONE)
            set = Zip().zip_file_set_encryption(zip, at, encryption, PasswordOf(password_)) == 0;
        // Only in-memory entries with a valid time get one set; file entries keep the time their
        // source carries.
        if (set && entry.sourcePath.isEmpty() && entry.modified.isValid())
            set = Zip().zip_file_set_mtime(zip, at, static_cast<time_t>(entry.modified.toSecsSinceEpoch()), 0) == 0;
        if (!set)
            return Failure(ZipStatus::CannotWrite, entry.name + QStringLiteral(": ") + QString::fromUtf8(Zip().zip_strerror(zip)));
    }
    return {};
}

// ---- AES entries of the AE-2 form ----
//
// A WinZip AES entry of the AE-2 form (vendor version 2 in its extra field) stores no CRC: the
// field is 0, and the entry's authentication code (HMAC-SHA1 of the encrypted data) is its only
// check. libzip leaves the CRC out only for entries under 20 bytes and reports a CRC error at
// the end of the others; the reader then looks at the entry's form and checks its code itself.

namespace {

// The id of the WinZip AES extra field.
constexpr std::uint16_t kAesExtraField = 0x9901;
// The 2-byte password verifier that follows the salt, and the 10-byte authentication code that
// follows the data.
constexpr std::size_t kAesVerifierBytes = 2;
constexpr std::size_t kAesCodeBytes = 10;
// The PBKDF2 iteration count of WinZip AES.
constexpr std::size_t kAesRounds = 1000;
// A central directory larger than 64 MiB is not read.
constexpr qint64 kMaxDirectoryBytes = qint64(64) << 20;

// Little-endian reads at p. Callers have already checked that the bytes are there.
std::uint32_t Le16(const char* p)
{
    return std::uint32_t(std::uint8_t(p[0])) | (std::uint32_t(std::uint8_t(p[1])) << 8);
}

std::uint32_t Le32(const char* p)
{
    return Le16(p) | (Le16(p + 2) << 16);
}

std::uint64_t Le64(const char* p)
{
    return std::uint64_t(Le32(p)) | (std::uint64_t(Le32(p + 4)) << 32);
}

bool ReadAt(QIODevice& device, std::uint64_t at, std::uint64_t size, QByteArray& out)
{
    out.clear();
    // Fails without reading when the range runs past the device's end. The test is written as size
    // > device size - at, so at + size cannot overflow.
    if (at > std::uint64_t(device.size()) || size > std::uint64_t(device.size()) - at || !device.seek(qint64(at)))
        return false;
    out = device.read(qint64(size));
    return std::uint64_t(out.size()) == size;
}

bool Starts(const QByteArray& bytes, qsizetype at, const char (&signature)[5])
{
    // Compares the 4 signature bytes, not the literal's closing NUL.
    return at >= 0 && at + 4 <= bytes.size() && std::memcmp(bytes.constData() + at, signature, 4) == 0;
}

// The vendor version of the AES extra field of every central directory record, in the
// directory's order (libzip's entry order); 0 for a record without one. Empty when the
// directory cannot be read.
std::vector<int> AesVendorVersions(QIODevice& archive)
{
    // A device that is not open yet is opened read-only; Raw() hands over a new, unopened one.
    if (!archive.isOpen() && !archive.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = archive.size();
    // The end record is 22 bytes plus a comment of up to 0xFFFF bytes, so it lies within the last
    // 22 + 65535 bytes.
    const qint64 tailSize = std::min<qint64>(size, 22 + 0xFFFF);
    QByteArray tail;
    if (tailSize < 22 || !ReadAt(archive, std::uint64_t(size - tailSize), std::uint64_t(tailSize), tail))
        return {};
    // The search runs backwards from the last place a whole record fits, so the signature nearest
    // the end wins.
    qsizetype end = tail.size() - 22;
    while (end >= 0 && !Starts(tail, end, "PK\x05\x06"))
        --end;
    if (end < 0)
        return {};
    const std::uint64_t endAt = std::uint64_t(size - tailSize + end);
    // The entry count, directory size and directory offset sit at offsets 10, 12 and 16 of the end
    // record.
    std::uint64_t count = Le16(tail.constData() + end + 10);
    std::uint64_t directorySize = Le32(tail.constData() + end + 12);
    std::uint64_t directoryAt = Le32(tail.constData() + end + 16);
    // An all-ones value means the real value is in the ZIP64 end record.
    if (count == 0xFFFF || directorySize == 0xFFFFFFFF || directoryAt == 0xFFFFFFFF) {
        // ZIP64: the locator right before the end record names the ZIP64 end record.
        QByteArray locator;
        QByteArray record;
        // The locator is 20 bytes with the ZIP64 record's offset at 8. The record is read as 56
        // bytes, with count, size and offset at 32, 40 and 48.
        if (endAt < 20 || !ReadAt(archive, endAt - 20, 20, locator) || !Starts(locator, 0, "PK\x06\x07") ||
            !ReadAt(archive, Le64(locator.constData() + 8), 56, record) || !Starts(record, 0, "PK\x06\x06"))
            return {};
        count = Le64(record.constData() + 32);
        directorySize = Le64(record.constData() + 40);
        directoryAt = Le64(record.constData() + 48);
    }
    // Each directory record has at least 46 bytes, so no more than size/46 entries fit; a 460-byte
    // directory holds at most 10.
    if (directorySize > std::uint64_t(kMaxDirectoryBytes) || directorySize > endAt || count > directorySize / 46)
        return {};
    // Where the end record says, or right before it (an archive behind other data).
    QByteArray directory;
    if ((!ReadAt(archive, directoryAt, directorySize, directory) || !Starts(directory, 0, "PK\x01\x02")) &&
        (!ReadAt(archive, endAt - directorySize, directorySize, directory) || !Starts(directory, 0, "PK\x01\x02")))
        return {};
    std::vector<int> versions;
    versions.reserve(std::size_t(count));
    qsizetype at = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        // Each record must start with its signature and hold its 46 fixed bytes; otherwise the
        // whole list is dropped.
        if (!Starts(directory, at, "PK\x01\x02") || at + 46 > directory.size())
            return {};
        const char* record = directory.constData() + at;
        const qsizetype nameBytes = Le16(record + 28);
        const qsizetype extraBytes = Le16(record + 30);
        const qsizetype commentBytes = Le16(record + 32);
        // The name, extra field and comment lengths come from offsets 28, 30 and 32. A record that
        // runs past the directory drops the list.
        if (at + 46 + nameBytes + extraBytes + commentBytes > directory.size())
            return {};
        int version = 0;
        const char* extra = record + 46 + nameBytes;
        // Extra data is a chain of blocks (id, length, data) taking 4 + length bytes each. A block
        // that overruns the extra area ends the scan, and the version found so far stays.
        for (qsizetype x = 0; x + 4 <= extraBytes;) {
            const std::uint32_t id = Le16(extra + x);
            const qsizetype length = Le16(extra + x + 2);
            if (x + 4 + length > extraBytes)
                break;
            // The AES field's data starts with the 2-byte vendor version; 7 is the field's full
            // length.
            if (id == kAesExtraField && length >= 7)
                version = int(Le16(extra + x + 4));
            x += 4 + length;
        }
        versions.push_back(version);
        at += 46 + nameBytes + extraBytes + commentBytes;
    }
    return versions;
}

// The key length of a WinZip AES method; 0 for another method.
std::size_t AesKeyBytes(std::uint16_t method)
{
    switch (method) {
    case ZIP_EM_AES_128:
        return 16;
    case ZIP_EM_AES_192:
        return 24;
    case ZIP_EM_AES_256:
        return 32;
    default:
        return 0;
    }
}

// Reads exactly size bytes of file into out.
bool ReadFully(zip_file_t* file, std::uint8_t* out, std::size_t size)
{
    // Both the end of data (0) and an error (negative) count as failure.
    for (std::size_t got = 0; got < size;) {
        const zip_int64_t read = Zip().zip_fread(file, out + got, size - got);
        if (read <= 0)
            return false;
        got += std::size_t(read);
    }
    return true;
}

// Whether the authentication code at the end of an AES entry matches its encrypted data under
// password (NUL-terminated): the salt, the password verifier, the data, the code, as stored.
bool AesCodeMatches(zip_t* zip, const ZipEntry& entry, const SecureBytes& password)
{
    const std::size_t keyBytes = AesKeyBytes(entry.encryptionMethod);
    // The salt is half the key: 8, 12 or 16 bytes for AES-128, AES-192 and AES-256.
    const std::size_t saltBytes = keyBytes / 2;
    const char* clear = PasswordOf(password);
    // The stored bytes are salt, verifier, data and code, so at least salt + 2 + 10 are needed;
    // AES-256 needs 28.
    if (keyBytes == 0 || !clear || entry.compressedSize < saltBytes + kAesVerifierBytes + kAesCodeBytes)
        return false;
    auto family = Botan::PasswordHashFamily::create("PBKDF2(SHA-1)");
    auto mac = Botan::MessageAuthenticationCode::create("HMAC(SHA-1)");
    // ZIP_FL_ENCRYPTED with no password opens the stored bytes as they are, without decrypting.
    ZipFileHandle raw(Zip().zip_fopen_index_encrypted(zip, entry.index, ZIP_FL_ENCRYPTED, nullptr));
    if (!family || !mac || !raw)
        return false;
    // Room for the largest salt (16 bytes) plus the verifier.
    std::uint8_t head[16 + kAesVerifierBytes];
    if (!ReadFully(raw.get(), head, saltBytes + kAesVerifierBytes))
        return false;
    // The encryption key, the authentication key and the verifier, in this order.
    SecureBytes keys(2 * keyBytes + kAesVerifierBytes);
    // size() - 1 leaves out the terminator. PBKDF2 yields 2 * key + 2 bytes, which is 66 for
    // AES-256.
    family->from_iterations(kAesRounds)->derive_key(keys.data(), keys.size(), clear, password.size() - 1, head, saltBytes);
    // A wrong password fails here, before any data is read.
    if (!Botan::constant_time_compare(keys.data() + 2 * keyBytes, head + saltBytes, kAesVerifierBytes))
        return false;
    // The second key, the authentication key, keys the HMAC.
    mac->set_key(keys.data() + keyBytes, keyBytes);
    std::vector<std::uint8_t> chunk(64 * 1024);
    // The code covers only the encrypted data between the verifier and the stored code.
    for (std::uint64_t left = entry.compressedSize - saltBytes - kAesVerifierBytes - kAesCodeBytes; left > 0;) {
        const zip_int64_t read = Zip().zip_fread(raw.get(), chunk.data(), std::size_t(std::min<std::uint64_t>(left, chunk.size())));
        if (read <= 0)
            return false;
        mac->update(chunk.data(), std::size_t(read));
        left -= std::uint64_t(read);
    }
    std::uint8_t stored[kAesCodeBytes];
    if (!ReadFully(raw.get(), stored, kAesCodeBytes))
        return false;
    const Botan::secure_vector<std::uint8_t> computed = mac->final();
    // HMAC-SHA1 gives 20 bytes; only the first 10 are stored, and only those are compared.
    return Botan::constant_time_compare(computed.data(), stored, kAesCodeBytes);
}

} // namespace

// ---- reading ----

struct ZipReader::Archive {
    ZipHandle zip;
    QString path;       // the archive's file, or
    QByteArray bytes;   // the archive held in memory

    // The archive's own bytes, read apart from libzip.
    std::unique_ptr<QIODevice> Raw() const
    {
        // Each call makes a new, unopened device; AesVendorVersions opens it.
        if (!path.isEmpty())
            return std::make_unique<QFile>(path);
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(bytes);
        return buffer;
    }

    // Whether entry is an AES entry of the AE-2 form (no CRC stored) whose authentication code
    // matches its data: libzip's CRC error at its end then means nothing.
    bool AuthenticWithoutCrc(const ZipEntry& entry, const SecureBytes& password)
    {
        // Only an entry that stores CRC 0 and uses a WinZip AES method can be of the AE-2 form.
        if (entry.crc != 0 || AesKeyBytes(entry.encryptionMethod) == 0)
            return false;
        // The directory is parsed once per opened archive and then kept.
        if (!aesVersions) {
            const std::unique_ptr<QIODevice> raw = Raw();
            aesVersions = AesVendorVersions(*raw);
        }
        // The index must fall within the parsed list. An unreadable directory gives an empty list,
        // so no entry counts as authentic.
        return entry.index < aesVersions->size() && (*aesVersions)[entry.index] == 2 && AesCodeMatches(zip.get(), entry, password);
    }

    std::optional<std::vector<int>> aesVersions;   // read at the first need
};

ZipReader::ZipReader(ZipLimits limits) : limits_(limits)
{
}

ZipReader::~ZipReader() = default;

ZipResult ZipReader::Open(const QString& path)
{
    // A failed open leaves the reader with no archive and no entries.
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
    // ZIP_CHECKCONS makes libzip check the central directory against the local headers.
    ZipHandle zip(Zip().zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!zip)
        return Failure(StatusOf(code), DescribeCode(code));
    // The path is kept for Raw(); the byte copy stays empty.
    archive_ = std::make_unique<Archive>(Archive{std::move(zip), path, {}, {}});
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
    // The archive keeps the bytes too, so Raw() can read them apart from libzip.
    archive_ = std::make_unique<Archive>(Archive{std::move(zip), {}, bytes, {}});
    return Load();
}

ZipResult ZipReader::Load()
{
    zip_t* zip = archive_->zip.get();
    // Negative only when libzip reports an error.
    const zip_int64_t count = Zip().zip_get_num_entries(zip, 0);
    if (count < 0)
        return Failure(ZipStatus::NotAnArchive, QString::fromUtf8(Zip().zip_strerror(zip)));
    // Checked before any entry is looked at: with maxEntries 1000, an archive of 1001 entries is
    // refused.
    if (static_cast<std::uint64_t>(count) > limits_.maxEntries)
        return Failure(ZipStatus::TooLarge, QStringLiteral("%1 entries").arg(count));
    std::uint64_t total = 0;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t stat;
        if (Zip().zip_stat_index(zip, i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE))
            return Failure(ZipStatus::NotAnArchive, QString::fromUtf8(Zip().zip_strerror(zip)));
        ZipEntry entry;
        entry.index = i;
        // Backslashes become slashes, so folder names from other systems split the same way.
        entry.name = QString::fromUtf8(stat.name).replace(QLatin1Char('\\'), QLatin1Char('/'));
        entry.size = stat.size;
        // Any field libzip does not report stays 0; method 0 is ZIP_EM_NONE, so such an entry
        // counts as unencrypted.
        entry.compressedSize = (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : 0;
        entry.crc = (stat.valid & ZIP_STAT_CRC) ? stat.crc : 0;
        entry.encryptionMethod = (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) ? stat.encryption_method : 0;
        entry.encrypted = entry.encryptionMethod != ZIP_EM_NONE;
        entry.compressionMethod = (stat.valid & ZIP_STAT_COMP_METHOD) ? static_cast<std::uint16_t>(stat.comp_method) : 0;
        // A trailing slash marks a folder; Unix attributes can mark one as well.
        entry.directory = entry.name.endsWith(QLatin1Char('/'));
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        // Only Unix-made entries give a file type. A folder type marks a folder; any other
        // non-zero type other than regular marks a link; a regular file keeps its mode bits, so
        // 0100644 gives 0644.
        if (Zip().zip_file_get_external_attributes(zip, i, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX) {
            const zip_uint32_t type = (attributes >> 16) & S_IFMT;
            if (type == S_IFDIR)
                entry.directory = true;
            else if (type != 0 && type != S_IFREG)
                entry.link = true;
            else if (type == S_IFREG)
                entry.permissions = static_cast<int>((attributes >> 16) & 0777);
        }
        // These are the declared uncompressed sizes. ReadEntry refuses data running past them, so
        // the limits also bound what is read.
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
                    const std::function<bool(const std::uint8_t*, std::size_t)>& sink,
                    const std::function<bool()>& authenticWithoutCrc)
{
    if (!zip)
        return Failure(ZipStatus::CannotRead, QStringLiteral("no archive"));
    // An encrypted entry with an empty password fails as NeedsPassword without being opened.
    if (entry.encrypted && !PasswordOf(password))
        return Failure(ZipStatus::NeedsPassword, entry.name);
    // Methods libzip cannot read are refused here: its own refusal leaks the entry's reader.
    if ((entry.encrypted && !Zip().zip_encryption_method_supported(entry.encryptionMethod, 0)) ||
        !Zip().zip_compression_method_supported(entry.compressionMethod, 0))
        return Failure(ZipStatus::Damaged, entry.name + QStringLiteral(": unsupported method"));
    // With flags 0, libzip decrypts and decompresses as it reads. An open failure maps libzip's
    // archive error to a status.
    ZipFileHandle file(Zip().zip_fopen_index_encrypted(zip, entry.index, 0, PasswordOf(password)));
    if (!file)
        return Failure(StatusOf(Zip().zip_error_code_zip(Zip().zip_get_error(zip))), entry.name + QStringLiteral(": ") + QString::fromUtf8(Zip().zip_strerror(zip)));
    // The chunk is secure memory because it holds decrypted data.
    SecureBytes chunk(64 * 1024);
    std::uint64_t total = 0;
    for (;;) {
        const zip_int64_t read = Zip().zip_fread(file.get(), chunk.data(), chunk.size());
        // At the end of an AE-2 entry libzip compares the CRC that the entry does not store.
        if (read < 0 && total == entry.size && Zip().zip_error_code_zip(Zip().zip_file_get_error(file.get())) == ZIP_ER_CRC &&
            authenticWithoutCrc())
            break;
        if (read < 0)
            return Failure(StatusOf(Zip().zip_error_code_zip(Zip().zip_file_get_error(file.get()))),
                           entry.name + QStringLiteral(": ") + QString::fromUtf8(Zip().zip_file_strerror(file.get())));
        if (read == 0)
            break;
        total += static_cast<std::uint64_t>(read);
        if (total > entry.size)   // more than the directory promised: a bomb or a lie
            return Failure(ZipStatus::Damaged, entry.name + QStringLiteral(": longer than declared"));
        // A sink that returns false stops the read as CannotWrite.
        if (!sink(chunk.data(), static_cast<std::size_t>(read)))
            return Failure(ZipStatus::CannotWrite, entry.name);
    }
    // A read that ends early fails: 90 bytes against a declared 100 are refused.
    if (total != entry.size)
        return Failure(ZipStatus::Damaged, entry.name + QStringLiteral(": shorter than declared"));
    return {};
}

bool IsLink(const QString& path)
{
    // lstat looks at a link itself and does not follow it.
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool ExistsAtAll(const QString& path)
{
    // True also for a link whose target is gone.
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

bool IsPlainFile(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// One extracted file waiting beside its target under a temporary name (the name the program's
// atomic writes give theirs, so that they know it for a stray), closed: an extraction of many
// entries holds no descriptor per entry. Removed unless it is committed.
class PendingFile {
public:
    explicit PendingFile(QString target) : target_(std::move(target)) {}
    ~PendingFile()
    {
        // The temporary is removed unless Commit cleared its name, so a failed Write also cleans
        // up here.
        if (!temporary_.isEmpty())
            ::unlink(QFile::encodeName(temporary_).constData());
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    const QString& Target() const { return target_; }

    // The bytes writer gives, in a new file (mode 0600; the target's own mode when it exists
    // and its owner may read and write it; a target its owner made read-only is refused), or
    // with the permission bits given.
    bool Write(const std::function<bool(QIODevice&)>& writer, QString* error, std::optional<mode_t> permissions)
    {
        const QByteArray encoded = QFile::encodeName(target_);
        struct stat existing {};
        mode_t mode = S_IRUSR | S_IWUSR;
        if (::stat(encoded.constData(), &existing) == 0) {
            // A target that only its owner may read (owner read without owner write) is refused.
            // So 0444 is refused, 0644 keeps 0644, and 0200 falls back to 0600.
            if ((existing.st_mode & (S_IRUSR | S_IWUSR)) == S_IRUSR) {
                *error = QStringLiteral("read-only");
                return false;
            }
            if ((existing.st_mode & (S_IRUSR | S_IWUSR)) == (S_IRUSR | S_IWUSR))
                mode = existing.st_mode & 07777;
        }
        // Permissions that are given override both the default and the existing target's mode.
        if (permissions)
            mode = *permissions;
        const QFileInfo info(target_);
        // The temporary is hidden in the target's own folder, so the later rename stays on one
        // file system; QTemporaryFile replaces the XXXXXX.
        QTemporaryFile file(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".norvella-XXXXXX"));
        if (!file.open()) {
            *error = file.errorString();
            return false;
        }
        file.setAutoRemove(false);   // this object removes it; the descriptor goes with `file`
        temporary_ = file.fileName();
        // The mode is set only once the data is written; until then the file keeps the mode
        // QTemporaryFile created it with.
        if (!writer(file) || !file.flush() || ::fchmod(file.handle(), mode) != 0) {
            *error = file.errorString();
            return false;
        }
        return true;
    }

    bool Commit(QString* error)
    {
        // rename replaces an existing target in one step.
        if (::rename(QFile::encodeName(temporary_).constData(), QFile::encodeName(target_).constData()) != 0) {
            *error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        temporary_.clear();
        return true;
    }

private:
    QString target_;
    QString temporary_;
};

// Folders an extraction made, removed again (deepest first) when it fails.
class MadeFolders {
public:
    ~MadeFolders()
    {
        if (keep_)
            return;
        // Reverse creation order removes children before parents. rmdir removes only empty
        // folders, so a folder that still holds files stays.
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
            // Checked at every step, so a link inside root cannot send later folders elsewhere.
            if (IsLink(path))
                return false;
            if (QFileInfo(path).isDir())
                continue;
            // Anything else already at the path refuses the whole Make. New folders are owner-only
            // (read, write and search).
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
    // The reservation is capped at the entry limit, so a huge declared size cannot reserve more
    // than that.
    gathered.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(entry.size, limits_.maxEntryBytes)));
    const SecureBytes terminated = Terminated(password);
    const ZipResult result = ReadEntry(
        archive_ ? archive_->zip.get() : nullptr, entry, terminated,
        [&](const std::uint8_t* data, std::size_t size) {
            gathered.insert(gathered.end(), data, data + size);
            return true;
        },
        [&] { return archive_->AuthenticWithoutCrc(entry, terminated); });
    if (result)
        bytes.swap(gathered);
    return result;
}

ZipResult ZipReader::CheckPassword(ByteView password)
{
    if (!archive_)
        return Failure(ZipStatus::CannotRead, QStringLiteral("no archive"));
    const SecureBytes terminated = Terminated(password);
    zip_t* zip = archive_->zip.get();
    for (const ZipEntry& entry : entries_) {
        // Unencrypted and unreadable entries are skipped, so an archive with no such entry passes
        // any password.
        if (!entry.encrypted || !Zip().zip_encryption_method_supported(entry.encryptionMethod, 0) ||
            !Zip().zip_compression_method_supported(entry.compressionMethod, 0))
            continue;
        if (!PasswordOf(terminated))
            return Failure(ZipStatus::NeedsPassword, entry.name);
        // Opening the entry checks the password against its header.
        const ZipFileHandle file(Zip().zip_fopen_index_encrypted(zip, entry.index, 0, PasswordOf(terminated)));
        // Only a wrong-password error fails; any other open error is not reported here.
        if (!file && Zip().zip_error_code_zip(Zip().zip_get_error(zip)) == ZIP_ER_WRONGPASSWD)
            return Failure(ZipStatus::WrongPassword, entry.name);
    }
    return {};
}

QString ZipReader::SafeRelativePath(const QString& entryName)
{
    QString name = entryName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    // Absolute paths, drive prefixes such as C: and embedded NULs give empty, which callers treat
    // as unsafe.
    if (name.startsWith(QLatin1Char('/')) || drive.match(name).hasMatch() || name.contains(QChar(0)))
        return {};
    QStringList kept;
    for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // A ".." part refuses the whole name rather than being resolved. "." and empty parts are
        // dropped, so "a/./b//c" becomes "a/b/c".
        if (part == QLatin1String(".."))
            return {};
        if (part != QLatin1String("."))
            kept.push_back(part);
    }
    return kept.join(QLatin1Char('/'));
}

ZipResult ZipReader::ExtractAll(const QString& folder, ByteView password, const ZipReplaceQuestion& replace,
                                ZipExtractReport* report, const ZipExtractRules& rules)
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
        // An empty safe path or a link entry refuses the whole archive before anything is written.
        if (relative.isEmpty() || entry.link)
            return Failure(ZipStatus::UnsafeEntry, entry.name);
        // A folder may be listed twice; two files of one path may not.
        if (entry.directory) {
            folders.insert(relative);
        } else if (files.contains(relative)) {
            return Failure(ZipStatus::UnsafeEntry, entry.name + QStringLiteral(": twice"));
        } else {
            files.insert(relative);
        }
        plan.emplace_back(&entry, relative);
    }
    // A file may not also be a folder, nor lie under another file: with files "a" and "a/b", the
    // prefix "a" of "a/b" is a file, so both are refused.
    for (const QString& file : std::as_const(files)) {
        if (folders.contains(file))
            return Failure(ZipStatus::UnsafeEntry, file + QStringLiteral(": file and folder"));
        for (qsizetype slash = file.indexOf(QLatin1Char('/')); slash >= 0; slash = file.indexOf(QLatin1Char('/'), slash + 1)) {
            if (files.contains(file.left(slash)))
                return Failure(ZipStatus::UnsafeEntry, file + QStringLiteral(": inside a file"));
        }
    }
    // What the rules take, and whether it fits.
    ZipExtractReport done;
    // Entries the rules do not take are named in skipped and never written.
    if (rules.take) {
        decltype(plan) taken;
        for (const auto& step : plan) {
            if (rules.take(*step.first, step.second))
                taken.push_back(step);
            else
                done.skipped.push_back(step.first->name);
        }
        plan.swap(taken);
    }
    std::uint64_t takenBytes = 0;
    for (const auto& [entry, relative] : plan) {
        // Only files count toward the limit, by their declared sizes: three files of 40 MB against
        // a 100 MB limit fail at the third.
        if (!entry->directory && (takenBytes += entry->size) > rules.maxTakenBytes)
            return Failure(ZipStatus::TooLarge, QStringLiteral("more than %1 bytes to write").arg(rules.maxTakenBytes));
    }

    // Every file to a temporary file beside its target.
    const SecureBytes terminated = Terminated(password);
    // The stored mode is cut to the allowed bits and then by this mask: mode 0777, allowed 0755
    // and a mask of 022 give 0755.
    const unsigned creationMask = rules.storedPermissionsWithin ? FileMode::CreationMask() : 0;
    // staged is declared after this object, so it is destroyed first, and its temporaries are
    // removed before these folders are removed.
    MadeFolders made;
    std::vector<std::unique_ptr<PendingFile>> staged;
    for (const auto& step : plan) {
        // Named apart from a structured binding: the lambdas below take it by reference.
        const auto& entry = step.first;
        const QString& relative = step.second;
        const QString target = base + QLatin1Char('/') + relative;
        // A folder entry makes its own path. A file makes its parent, the part before the last
        // slash, which is empty for a top-level file.
        const QString parent = entry->directory ? relative : relative.section(QLatin1Char('/'), 0, -2);
        if (!made.Make(base, parent))
            return Failure(ZipStatus::UnsafeEntry, relative + QStringLiteral(": its folder cannot be made here"));
        if (entry->directory)
            continue;
        if (ExistsAtAll(target) && !IsPlainFile(target))   // never write through a link or onto a device
            return Failure(ZipStatus::UnsafeEntry, relative + QStringLiteral(": not a plain file here"));
        auto file = std::make_unique<PendingFile>(target);
        std::optional<mode_t> permissions;
        // Without this rule, PendingFile chooses 0600 or the existing target's mode.
        if (rules.storedPermissionsWithin && entry->permissions >= 0)
            permissions = static_cast<mode_t>(static_cast<unsigned>(entry->permissions) & *rules.storedPermissionsWithin & ~creationMask);
        ZipResult result;
        QString error;
        const bool written = file->Write(
            [&](QIODevice& out) {
                result = ReadEntry(
                    archive_->zip.get(), *entry, terminated,
                    [&](const std::uint8_t* data, std::size_t size) {
                        return out.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) == static_cast<qint64>(size);
                    },
                    [&] { return archive_->AuthenticWithoutCrc(*entry, terminated); });
                return static_cast<bool>(result);
            },
            &error, permissions);
        // The entry's own read error is reported first, since a failed read also makes Write fail.
        if (!result)
            return result;
        if (!written)
            return Failure(ZipStatus::CannotWrite, target + QStringLiteral(": ") + error);
        staged.push_back(std::move(file));
    }
    // Every file on disk with one flush rather than one per file.
    if (!staged.empty() && !AtomicFile::SyncFileSystem(base))
        return Failure(ZipStatus::CannotWrite, base + QStringLiteral(": cannot be flushed to disk"));

    // Complete and checked: now, and only with a yes, over the existing files.
    std::vector<PendingFile*> chosen;
    // Nothing on disk has been replaced yet. An existing target with no replace callback, or one
    // answered no, is kept, and its temporary goes when staged is destroyed.
    for (const auto& file : staged) {
        const QString& target = file->Target();
        if (ExistsAtAll(target) && !(replace && replace(target))) {
            done.kept.push_back(target);
            continue;
        }
        chosen.push_back(file.get());
    }
    // From here on the folders stay even if a rename fails, since committed files may be in them.
    made.Keep();
    QSet<QString> touched;
    ZipResult result;
    for (PendingFile* file : chosen) {
        QString error;
        // The first failed rename stops the loop; files renamed before it stay in place and are
        // reported as written.
        if (!file->Commit(&error)) {
            result = Failure(ZipStatus::CannotWrite, file->Target() + QStringLiteral(": ") + error);
            break;
        }
        done.written.push_back(file->Target());
        touched.insert(QFileInfo(file->Target()).absolutePath());
    }
    // Each folder that received a new name is synced once.
    for (const QString& folderTouched : std::as_const(touched))
        AtomicFile::SyncFolder(folderTouched);
    // The report is filled even after a failed rename, so the caller learns what was written
    // before it.
    if (report)
        *report = done;
    return result;
}
