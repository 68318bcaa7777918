#pragma once

// Small helpers for the archive tests: files in and out, a folder's listing, hand-made ZIP
// archives with the entries no well-behaved writer makes, and the first local header.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <random>
#include <vector>

#include <sys/stat.h>

namespace ZipFixture {

inline QByteArray Noise(int size, unsigned seed)
{
    std::mt19937 random(seed);
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every path under folder (hidden ones too, links not followed), relative and sorted.
inline QStringList Listing(const QString& folder)
{
    QStringList paths;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir root(folder);
    while (it.hasNext())
        paths << root.relativeFilePath(it.next());
    paths.sort();
    return paths;
}

enum class RawKind { File, Link, Device, BadCrc };

struct RawEntry {
    const char* name;
    QByteArray data;
    RawKind kind = RawKind::File;
};

inline std::uint32_t Crc32(const QByteArray& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void Put16(QByteArray& out, unsigned value)
{
    out.append(static_cast<char>(value & 0xFF)).append(static_cast<char>((value >> 8) & 0xFF));
}

inline void Put32(QByteArray& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// A stored (uncompressed) archive made on Unix, written byte by byte: names, kinds and CRCs
// exactly as given.
inline QByteArray RawArchive(const std::vector<RawEntry>& entries)
{
    QByteArray out;
    QByteArray central;
    for (const RawEntry& entry : entries) {
        const QByteArray name(entry.name);
        std::uint32_t crc = Crc32(entry.data);
        if (entry.kind == RawKind::BadCrc)
            crc ^= 0x5A5A5A5Au;
        const std::uint32_t mode = entry.kind == RawKind::Link     ? (S_IFLNK | 0777)
                                   : entry.kind == RawKind::Device ? (S_IFCHR | 0600)
                                                                   : (S_IFREG | 0600);
        const auto offset = static_cast<std::uint32_t>(out.size());
        Put32(out, 0x04034b50);
        Put16(out, 10);   // version needed
        Put16(out, 0);    // flags
        Put16(out, 0);    // stored
        Put16(out, 0);    // time
        Put16(out, 0x21); // date 1980-01-01
        Put32(out, crc);
        Put32(out, std::uint32_t(entry.data.size()));
        Put32(out, std::uint32_t(entry.data.size()));
        Put16(out, unsigned(name.size()));
        Put16(out, 0);
        out += name;
        out += entry.data;

        Put32(central, 0x02014b50);
        Put16(central, 0x0314);   // made by Unix, 2.0
        Put16(central, 10);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0x21);
        Put32(central, crc);
        Put32(central, std::uint32_t(entry.data.size()));
        Put32(central, std::uint32_t(entry.data.size()));
        Put16(central, unsigned(name.size()));
        Put16(central, 0);   // extra
        Put16(central, 0);   // comment
        Put16(central, 0);   // disk
        Put16(central, 0);   // internal attributes
        Put32(central, mode << 16);
        Put32(central, offset);
        central += name;
    }
    const auto centralOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, unsigned(entries.size()));
    Put16(out, unsigned(entries.size()));
    Put32(out, std::uint32_t(central.size()));
    Put32(out, centralOffset);
    Put16(out, 0);
    return out;
}

struct LocalHeader {
    int versionNeeded = -1;
    int flags = -1;
    int method = -1;
    QByteArray name;
};

inline int Get16(const QByteArray& bytes, qsizetype at)
{
    return static_cast<std::uint8_t>(bytes[at]) | (static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

inline std::uint32_t Get32(const QByteArray& bytes, qsizetype at)
{
    return std::uint32_t(Get16(bytes, at)) | (std::uint32_t(Get16(bytes, at + 2)) << 16);
}

// Every local header of the archive, in the central directory's order.
inline std::vector<LocalHeader> LocalHeaders(const QByteArray& archive)
{
    std::vector<LocalHeader> headers;
    const qsizetype end = archive.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0 || end + 22 > archive.size())
        return headers;
    const int count = Get16(archive, end + 10);
    qsizetype at = Get32(archive, end + 16);
    for (int i = 0; i < count && at + 46 <= archive.size(); ++i) {
        const qsizetype local = Get32(archive, at + 42);
        if (local + 30 > archive.size())
            break;
        LocalHeader header;
        header.versionNeeded = Get16(archive, local + 4);
        header.flags = Get16(archive, local + 6);
        header.method = Get16(archive, local + 8);
        header.name = archive.mid(local + 30, Get16(archive, local + 26));
        headers.push_back(header);
        at += 46 + Get16(archive, at + 28) + Get16(archive, at + 30) + Get16(archive, at + 32);
    }
    return headers;
}

inline void Set16(QByteArray& bytes, qsizetype at, unsigned value)
{
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// Sets the vendor version of the AES extra field (0x9901) among the extra fields at [at, at + size).
inline void SetAesVersion(QByteArray& archive, qsizetype at, int size, unsigned version)
{
    for (qsizetype x = at; x + 4 <= at + size; x += 4 + Get16(archive, x + 2)) {
        if (Get16(archive, x) == 0x9901)
            Set16(archive, x + 4, version);
    }
}

// Turns every AES entry of an archive libzip wrote into the form another tool writes: CRC 0 in
// the local and the central headers, the AES field's vendor version as given (2: AE-2, the form
// that stores no CRC; 1: AE-1, whose CRC then is simply wrong).
inline void ZeroAesCrcs(QByteArray& archive, unsigned version)
{
    const qsizetype end = archive.lastIndexOf(QByteArray("PK\x05\x06", 4));
    const int count = Get16(archive, end + 10);
    qsizetype at = Get32(archive, end + 16);
    for (int i = 0; i < count; ++i) {
        const qsizetype local = Get32(archive, at + 42);
        Set16(archive, at + 16, 0);
        Set16(archive, at + 18, 0);
        SetAesVersion(archive, at + 46 + Get16(archive, at + 28), Get16(archive, at + 30), version);
        Set16(archive, local + 14, 0);
        Set16(archive, local + 16, 0);
        SetAesVersion(archive, local + 30 + Get16(archive, local + 26), Get16(archive, local + 28), version);
        at += 46 + Get16(archive, at + 28) + Get16(archive, at + 30) + Get16(archive, at + 32);
    }
}

inline LocalHeader FirstLocalHeader(const QByteArray& archive)
{
    const std::vector<LocalHeader> headers = LocalHeaders(archive);
    return headers.empty() ? LocalHeader{} : headers.front();
}

} // namespace ZipFixture
