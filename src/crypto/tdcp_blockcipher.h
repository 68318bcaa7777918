#pragma once

#include "crypto/securebytes.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Botan { class BlockCipher; }

// Block-cipher component: a raw block transform (from Botan) with the program's own key
// setup rules, IV rule (E of the all-0xFF block), CBC chaining carried between calls,
// the partial-last-block rule and 8-bit feedback. Errors are CryptoError with fixed texts.
class TDCP_blockcipher {
public:
    virtual ~TDCP_blockcipher();
    TDCP_blockcipher(const TDCP_blockcipher&) = delete;
    TDCP_blockcipher& operator=(const TDCP_blockcipher&) = delete;

    QString Algorithm() const { return algorithm_; }
    int BlockSize() const { return blockBits_; }   // bits
    int MaxKeySize() const { return maxKeyBits_; } // bits
    bool Initialized() const { return keyed_; }

    // sizeBits: key size in bits as the caller gives it; iv: one block or nullptr.
    void SetupKey(const std::uint8_t* key, int sizeBits, const std::uint8_t* iv = nullptr);
    void WipeKey();
    void RestartChain();

    void EncryptBlock(const std::uint8_t* in, std::uint8_t* out);
    void DecryptBlock(const std::uint8_t* in, std::uint8_t* out);
    // in and out may be the same buffer (but not otherwise overlap).
    void EncryptChained(const std::uint8_t* in, std::uint8_t* out, std::size_t size);
    void DecryptChained(const std::uint8_t* in, std::uint8_t* out, std::size_t size);
    void EncryptFeedback(const std::uint8_t* in, std::uint8_t* out, std::size_t size);
    void DecryptFeedback(const std::uint8_t* in, std::uint8_t* out, std::size_t size);

    // Current IV and chaining value (one block each); for tests and diagnostics.
    const SecureBytes& IV() const { return iv_; }
    const SecureBytes& ChainValue() const { return chain_; }

protected:
    TDCP_blockcipher(QString algorithm, int blockBits, int maxKeyBits);
    // Builds the raw transform from a key already padded by the member's rule.
    virtual std::unique_ptr<Botan::BlockCipher> MakeCipher(ByteView paddedKey) const = 0;
    // The member's key padding rule for a key of sizeBits/8 bytes.
    virtual SecureBytes PadKey(ByteView key) const = 0;

private:
    void RequireKeyed() const;
    std::size_t B() const { return static_cast<std::size_t>(blockBits_ / 8); }
    void EncryptTail(const std::uint8_t* in, std::uint8_t* out, std::size_t count);

    QString algorithm_;
    int blockBits_;
    int maxKeyBits_;
    bool keyed_ = false;
    std::unique_ptr<Botan::BlockCipher> cipher_;
    SecureBytes iv_;
    SecureBytes chain_;
    // Clear text of the segment being decrypted by DecryptChained, wiped before it returns.
    std::vector<std::uint8_t> scratch_;
};

class TDCP_rijndael final : public TDCP_blockcipher {
public:
    TDCP_rijndael();
    ~TDCP_rijndael() override;
    int Rounds() const { return Initialized() ? rounds_ : 0; } // 10, 12 or 14 while keyed; 0 when wiped

protected:
    std::unique_ptr<Botan::BlockCipher> MakeCipher(ByteView paddedKey) const override;
    SecureBytes PadKey(ByteView key) const override;

private:
    mutable int rounds_ = 0;
};

class TDCP_twofish final : public TDCP_blockcipher {
public:
    TDCP_twofish();
    ~TDCP_twofish() override;

protected:
    std::unique_ptr<Botan::BlockCipher> MakeCipher(ByteView paddedKey) const override;
    SecureBytes PadKey(ByteView key) const override;
};

class TDCP_blowfish final : public TDCP_blockcipher {
public:
    TDCP_blowfish();
    ~TDCP_blowfish() override;

protected:
    std::unique_ptr<Botan::BlockCipher> MakeCipher(ByteView paddedKey) const override;
    SecureBytes PadKey(ByteView key) const override;
};
