#pragma once

#include "crypto/securebytes.h"
#include "crypto/tlbrijndael.h"

#include <cstdint>
#include <memory>

namespace Botan { class BlockCipher; }

// The check this program's writer keeps in the seed block of every password it encrypts under
// a session key, and its reader verifies. The format leaves bytes 2 to 15 of that block to the
// writer (no reader looks at them); here
//   bytes 0, 1    the two counter readings, as every writer of the format puts them;
//   bytes 2 to 9  random (64 bits: the blocks that follow still chain from distinct values);
//   bytes 10-15   the tag: the first 6 bytes of a CBC-MAC over the block's first 10 bytes and
//                 the clear length (48 bits, little-endian) as its first block, then the clear
//                 bytes (the last piece filled with zeros).
// The MAC's key is SHA-256 of a fixed label and the AES key the passwords are encrypted with,
// so it follows the session key: under another key (a wrong or damaged key line) the tag of a
// password holds once in 2^48, as it does for another writer's random bytes; and a password
// whose seed or clear bytes were garbled after it was written fails it.
class PasswordTag final : public TLbRijndael::SeedWriter {
public:
    static constexpr std::size_t kRandomBytes = 8;
    static constexpr std::size_t kTagAt = 10;
    static constexpr std::size_t kTagBytes = 6;
    static_assert(2 + kRandomBytes == kTagAt && kTagAt + kTagBytes == 16);

    // Keyed from the key `cipher` holds (the key the passwords are encrypted with).
    explicit PasswordTag(const TLbRijndael& cipher);
    ~PasswordTag();
    PasswordTag(const PasswordTag&) = delete;
    PasswordTag& operator=(const PasswordTag&) = delete;

    void Write(std::uint8_t (&block)[16], ByteView plain) const override;
    // True when the decrypted seed block carries the tag of these clear bytes.
    bool Holds(const std::uint8_t (&block)[16], ByteView plain) const;

private:
    void Mac(const std::uint8_t (&block)[16], ByteView plain, std::uint8_t (&out)[16]) const;

    std::unique_ptr<Botan::BlockCipher> mac_;
};
