#include "crypto/tencodedstream.h"

#include <botan/mem_ops.h>

#include <algorithm>

namespace {

std::uint8_t Offset(std::uint8_t key)
{
    return static_cast<std::uint8_t>(2 * key);
}

// Adds offset to every byte (mod 256). Sixteen bytes per step, a loop the compiler turns
// into one vector add (a whole card text passes through here on every open and save).
void AddToEach(std::span<std::uint8_t> data, std::uint8_t offset)
{
    std::uint8_t* p = data.data();
    const std::size_t n = data.size();
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16)
        for (std::size_t j = 0; j < 16; ++j)
            p[i + j] = static_cast<std::uint8_t>(p[i + j] + offset);
    for (; i < n; ++i)
        p[i] = static_cast<std::uint8_t>(p[i] + offset);
}

} // namespace

TEncodedStream::TEncodedStream(const QString& fileName, std::uint8_t key) : QFile(fileName), key_(key) {}

void TEncodedStream::ScrambleInPlace(std::span<std::uint8_t> data, std::uint8_t key)
{
    AddToEach(data, Offset(key));
}

void TEncodedStream::UnscrambleInPlace(std::span<std::uint8_t> data, std::uint8_t key)
{
    AddToEach(data, static_cast<std::uint8_t>(-Offset(key)));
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
