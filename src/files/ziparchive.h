#pragma once

#include "crypto/securebytes.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QIODevice;
struct zip;

// ZIP archives over libzip: the backup of the card folder and the packing of small files before
// they are encrypted. Archives are written straight into a temporary file that replaces the old one when complete; they are read
// with bounds, and extraction refuses any entry that could land outside its folder.

enum class ZipLevel {
    Maximum,  // the configuration's 0
    Fastest,  // 1
    Normal,   // 2
    None,     // 3: stored
};

// The level a configuration value names; another value gives Fastest with known set to false.
ZipLevel ZipLevelFromSetting(int value, bool* known = nullptr);

enum class ZipEncryption {
    None,
    Traditional,  // the ZIP format's own password scheme: every tool reads it
    Aes256,       // WinZip AES-256
};

enum class ZipStatus {
    Ok,
    CannotRead,     // the archive or a source file cannot be opened or read
    NotAnArchive,   // not a ZIP archive, or its directory is damaged
    NeedsPassword,  // an entry is encrypted and no password was given
    WrongPassword,
    Damaged,        // an entry's data fails its CRC or does not inflate
    UnsafeEntry,    // absolute, "..", link or device entry, or two entries of one name
    TooLarge,       // beyond the reader's limits
    CannotWrite,    // the archive or an extracted file cannot be written
};

struct ZipResult {
    ZipStatus status = ZipStatus::Ok;
    QString detail;  // the technical reason, for diagnostics; never shown as the user's message
    explicit operator bool() const { return status == ZipStatus::Ok; }
};

// Builds an archive. Every entry gets the level, and the password when one is set.
class ZipWriter {
public:
    explicit ZipWriter(ZipLevel level = ZipLevel::Fastest);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // An empty password writes entries without encryption.
    void SetPassword(ByteView password, ZipEncryption encryption);

    // The file at sourcePath as entryName (a relative name with '/' separators); the file is
    // read when the archive is written, and one that cannot be read fails the whole archive.
    // The entry stores the permission bits given (owner read and write alone by default).
    void AddFile(const QString& sourcePath, const QString& entryName, unsigned permissions = 0600);
    // Bytes held in memory as entryName, dated modified.
    void AddBytes(const QString& entryName, ByteView bytes, const QDateTime& modified);

    // Writes the archive over path atomically (mode 0600): on failure the file is as it was.
    [[nodiscard]] ZipResult WriteTo(const QString& path);
    // The archive's bytes.
    [[nodiscard]] ZipResult WriteToBytes(QByteArray& archive);

private:
    struct Pending;
    ZipResult WriteToDevice(QIODevice& device);
    ZipResult AddEntries(zip* archive);
    ZipLevel level_;
    ZipEncryption encryption_ = ZipEncryption::None;
    SecureBytes password_;  // NUL-terminated for libzip
    std::vector<Pending> entries_;
};

struct ZipEntry {
    std::uint64_t index = 0;
    QString name;                 // as stored, separators turned into '/'
    std::uint64_t size = 0;       // uncompressed, as declared
    std::uint64_t compressedSize = 0;
    std::uint32_t crc = 0;
    bool directory = false;
    bool link = false;            // a symbolic link (or another non-regular file) made on Unix
    bool encrypted = false;
    std::uint16_t encryptionMethod = 0;
    std::uint16_t compressionMethod = 0;
    int permissions = -1;         // the rwx bits an entry made on Unix stores; -1 for none
};

struct ZipLimits {
    std::uint64_t maxEntries = 65535;
    std::uint64_t maxEntryBytes = std::uint64_t(1) << 30;
    std::uint64_t maxTotalBytes = std::uint64_t(4) << 30;
};

// What the extraction asks before it replaces an existing file (the target's full path): true
// replaces it, false keeps the existing file and skips the entry.
using ZipReplaceQuestion = std::function<bool(const QString& target)>;

struct ZipExtractReport {
    QStringList written;   // full paths of the files extracted
    QStringList kept;      // existing files the caller chose to keep
    QStringList skipped;   // names of the entries the rules left in the archive
};

// What an extraction takes of an archive.
struct ZipExtractRules {
    // Whether an entry is written (its name already found safe, relative its path under the
    // folder); the others stay in the archive and are listed as skipped. Unset: every entry.
    std::function<bool(const ZipEntry& entry, const QString& relative)> take;
    // The declared sizes of the files taken, together, at most: more gives TooLarge before a
    // byte is written.
    std::uint64_t maxTakenBytes = UINT64_MAX;
    // Unset: every file is written for its owner alone (a file it replaces keeps its mode).
    // Set: a file whose entry stores permission bits gets them, within these bits and less the
    // creation mask.
    std::optional<unsigned> storedPermissionsWithin;
};

// Reads an archive from a file or from memory.
class ZipReader {
public:
    explicit ZipReader(ZipLimits limits = {});
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    [[nodiscard]] ZipResult Open(const QString& path);
    // The bytes must outlive the reader.
    [[nodiscard]] ZipResult OpenBytes(const QByteArray& archive);

    const std::vector<ZipEntry>& Entries() const { return entries_; }

    // One entry's bytes, checked against its CRC (an AES entry of the AE-2 form, which stores
    // no CRC, against its authentication code). An empty password for an encrypted entry gives
    // NeedsPassword.
    [[nodiscard]] ZipResult Read(const ZipEntry& entry, ByteView password, SecureBytes& bytes);

    // Whether password passes the check every encrypted entry carries (one byte of the
    // traditional scheme, two of AES): WrongPassword when an entry refuses it, NeedsPassword
    // when it is empty and an entry is encrypted. No entry is read.
    [[nodiscard]] ZipResult CheckPassword(ByteView password);

    // Extracts the entries the rules take under folder, all or nothing: every name is checked
    // first (no absolute path, no "..", no link, no device, no duplicate); every file is
    // written to a temporary file beside its target (closed once written: the files open at
    // once stay few, whatever the number of entries) and checked against its CRC; only when
    // all are complete are existing targets offered to replace (never replaced without a yes)
    // and the files renamed into place. A failure leaves folder as it was (sub-folders made for
    // the run are removed again).
    [[nodiscard]] ZipResult ExtractAll(const QString& folder, ByteView password, const ZipReplaceQuestion& replace,
                                       ZipExtractReport* report = nullptr, const ZipExtractRules& rules = {});

    // The path, relative to the extraction folder, that an entry name stands for; empty when
    // the name is unsafe (absolute, "..", empty parts that hide a root, a drive letter).
    static QString SafeRelativePath(const QString& entryName);

private:
    ZipResult Load();
    struct Archive;
    ZipLimits limits_;
    std::unique_ptr<Archive> archive_;
    std::vector<ZipEntry> entries_;
};
