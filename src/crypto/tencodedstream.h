#pragma once

#include <QByteArray>
#include <QFile>

#include <cstdint>
#include <span>

// A file whose every byte is stored plus twice the key (mod 256): keeps text files from being
// read in an editor; no cipher. Card text, language packs, dictionaries and recipe lists use it.
class TEncodedStream : public QFile {
public:
    // The key built into every build; files written under another value read back as garbage.
    static constexpr std::uint8_t kDefaultKey = 0x4E;

    explicit TEncodedStream(const QString& fileName, std::uint8_t key = kDefaultKey);
    std::uint8_t Key() const { return key_; }

    // The same transform on bytes in memory (used with QSaveFile and for in-memory card text).
    static void ScrambleInPlace(std::span<std::uint8_t> data, std::uint8_t key = kDefaultKey);
    static void UnscrambleInPlace(std::span<std::uint8_t> data, std::uint8_t key = kDefaultKey);
    static QByteArray Scramble(QByteArray data, std::uint8_t key = kDefaultKey);
    static QByteArray Unscramble(QByteArray data, std::uint8_t key = kDefaultKey);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    std::uint8_t key_;
};
