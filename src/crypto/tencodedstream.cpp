#include "crypto/tencodedstream.h"

#include <botan/mem_ops.h>

#include <algorithm>

namespace {

std::uint8_t Offset(std::uint8_t key)
{
    return static_cast<std::uint8_t>(2 * key);
}

} // namespace

TEncodedStream::TEncodedStream(const QString& fileName, std::uint8_t key) : QFile(fileName), key_(key) {}

void TEncodedStream::ScrambleInPlace(std::span<std::uint8_t> data, std::uint8_t key)
{
    const std::uint8_t offset = Offset(key);
    for (std::uint8_t& b : data)
        b = static_cast<std::uint8_t>(b + offset);
}

void TEncodedStream::UnscrambleInPlace(std::span<std::uint8_t> data, std::uint8_t key)
{
    const std::uint8_t offset = Offset(key);
    for (std::uint8_t& b : data)
        b = static_cast<std::uint8_t>(b - offset);
}

QByteArray TEncodedStream::Scramble(QByteArray data, std::uint8_t key)
{
    ScrambleInPlace({reinterpret_cast<std::uint8_t*>(data.data()), static_cast<std::size_t>(data.size())}, key);
    return data;
}

QByteArray TEncodedStream::Unscramble(QByteArray data, std::uint8_t key)
{
    UnscrambleInPlace({reinterpret_cast<std::uint8_t*>(data.data()), static_cast<std::size_t>(data.size())}, key);
    return data;
}

qint64 TEncodedStream::readData(char* data, qint64 maxSize)
{
    const qint64 got = QFile::readData(data, maxSize);
    if (got > 0)
        UnscrambleInPlace({reinterpret_cast<std::uint8_t*>(data), static_cast<std::size_t>(got)}, key_);
    return got;
}

qint64 TEncodedStream::writeData(const char* data, qint64 size)
{
    // The caller's bytes stay as they are: each piece is scrambled in a copy that is wiped after.
    constexpr qint64 kPiece = 4096;
    std::uint8_t copy[kPiece];
    qint64 written = 0;
    while (written < size) {
        const qint64 n = std::min(kPiece, size - written);
        std::copy_n(data + written, n, copy);
        ScrambleInPlace({copy, static_cast<std::size_t>(n)}, key_);
        const qint64 done = QFile::writeData(reinterpret_cast<const char*>(copy), n);
        if (done < 0) {
            written = written > 0 ? written : -1;
            break;
        }
        written += done;
        if (done < n)
            break;
    }
    Botan::secure_scrub_memory(copy, sizeof copy);
    return written;
}
