#pragma once

#include "crypto/randomsource.h"
#include "crypto/securebytes.h"

#include <QIODevice>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>

namespace Botan { class BlockCipher; }

enum TLbCipherMode { cmECB = 0, cmCBC = 1 };
enum TLbKeySizeRDL { ks128 = 0, ks192 = 1, ks256 = 2 };

// AES keyed from a passphrase through PassphraseDigest; text mode is the cipher stream in
// Base64. ECB: blocks + a final block carrying the count of remaining bytes in byte 15.
// CBC: a random seed block first, then as ECB but chained. Errors: ECipherException
// "Invalid file format", CryptoError "Invalid Base64 Character". Decryption with a wrong key
// or of damaged data fails with "Invalid file format" when the count byte is above 15 and
// otherwise yields wrong bytes silently (the format has no check value).
// Stream decryption writes blocks as it goes: a failure can leave part of the output written
// (the file operations write through QSaveFile and keep the old output file on failure).
// One instance serves one caller at a time: the keyed AES transform is kept between calls.
class TLbRijndael {
public:
    explicit TLbRijndael(TLbCipherMode mode = cmECB, TLbKeySizeRDL keySize = ks256);
    ~TLbRijndael();
    TLbRijndael(const TLbRijndael&) = delete;
    TLbRijndael& operator=(const TLbRijndael&) = delete;

    QString Version() const { return QStringLiteral("2.07"); }
    TLbCipherMode CipherMode() const { return mode_; }
    void SetCipherMode(TLbCipherMode mode) { mode_ = mode; }
    TLbKeySizeRDL KeySize() const { return keySize_; }
    void SetKeySize(TLbKeySizeRDL keySize);
    int KeyLength() const; // 16, 24 or 32 bytes
    // The 32-byte key buffer; its first KeyLength() bytes are the AES key, the rest are zero.
    const SecureBytes& Key() const { return key_; }

    void KeyFromPassphrase(ByteView passphrase);
    void RandomKey(); // from Random()
    void WipeKey();   // zeroes the key

    // What a writer puts in the chained mode's seed block besides the counter readings: called
    // with the block before it is encrypted (bytes 0 and 1 the readings, 2 to 15 random) and
    // the clear bytes of the text. No reader looks past byte 1, so a writer may keep there what
    // it alone checks; bytes 0 and 1 stay as they are.
    class SeedWriter {
    public:
        virtual void Write(std::uint8_t (&block)[16], ByteView plain) const = 0;

    protected:
        ~SeedWriter() = default;
    };

    QString EncryptText(ByteView plain) const { return EncryptText(plain, nullptr); }
    // The same with the seed block finished by `seed` (chained mode; nullptr: random bytes).
    QString EncryptText(ByteView plain, const SeedWriter* seed) const;
    SecureBytes DecryptText(QStringView base64) const;
    // As DecryptText, the plain bytes appended to out (many short texts into one buffer). On
    // failure out may hold part of them: the caller wipes or drops it.
    void DecryptTextAppend(QStringView base64, SecureBytes& out) const;
    void DecryptTextAppend(QLatin1StringView base64, SecureBytes& out) const;
    // As DecryptTextAppend, and the final block must hold what every writer of the format puts
    // there: zeros between the clear bytes and their count. Under another key than its own a
    // text passes about once in 255 tries (its count alone once in 16). Never throws for a
    // damaged text or a wrong key; out is as it was unless the result is Sound.
    enum class Padded {
        Sound,
        NoCipherText, // no Base64, or not whole blocks: it decrypts under no key
        Unpadded,     // the final block is not one a writer made: another key, or damage
    };
    Padded DecryptPaddedTextAppend(QStringView base64, SecureBytes& out) const;
    Padded DecryptPaddedTextAppend(QLatin1StringView base64, SecureBytes& out) const;
    void EncryptStreamTo(QIODevice& in, QIODevice& out) const;
    void DecryptStreamTo(QIODevice& in, QIODevice& out) const;
    void EncryptFileTo(const QString& inFile, const QString& outFile) const;
    void DecryptFileTo(const QString& inFile, const QString& outFile) const;
    static quint64 OutputSizeFor(quint64 size);

    // In-memory forms of the stream formats (what the stream operations write and read).
    SecureBytes EncryptBytes(ByteView plain, const SeedWriter* seed = nullptr) const;
    SecureBytes DecryptBytes(ByteView cipher) const;
    void DecryptBytesAppend(ByteView cipher, SecureBytes& out) const;

    // Where random keys and the chained mode's seed bytes come from (the system's unless set).
    RandomSource& Random() const { return *random_; }
    void SetRandomSource(RandomSource& source) { random_ = &source; }

    // The key derivation's own digest: the first `size` (<= 256) bytes.
    static SecureBytes PassphraseDigest(ByteView data, std::size_t size = 256);

private:
    // The AES transform keyed with the current key, built on first use after a key change.
    Botan::BlockCipher& Cipher() const;
    void DropCipher();
    template <typename Text>
    Padded DecryptBase64Append(Text base64, SecureBytes& out, bool padded) const;
    // NoCipherText or Unpadded (out as it was) for cipher bytes that are not whole blocks,
    // whose final count is above 15 or, when padded, whose final block's pad bytes are not all
    // zero.
    Padded DecryptBytesChecked(ByteView cipher, SecureBytes& out, bool padded) const;

    TLbCipherMode mode_;
    TLbKeySizeRDL keySize_;
    SecureBytes key_;
    mutable std::unique_ptr<Botan::BlockCipher> aes_;
    RandomSource* random_;
};
