/*
 * Wraps a Botan block cipher with one key, an IV and a running chain value; the subclasses choose
 * the key padding and the Botan algorithm. SetupKey must come first, because EncryptBlock,
 * DecryptBlock and the four mode calls throw through RequireKeyed until it has run. The chained
 * calls run CBC over whole blocks and XOR any remainder with the encrypted chain value, and the
 * feedback calls run cipher feedback one byte at a time. chain_ carries over between calls, so a
 * message split across calls goes on where the last call stopped, until RestartChain or SetupKey
 * puts it back at the IV.
 */
#include "crypto/tdcp_blockcipher.h"

#include "crypto/cryptoerror.h"
#include "crypto/xorblocks.h"

#include <botan/block_cipher.h>
#include <botan/mem_ops.h>

#include <algorithm>
#include <cstring>

namespace {

// Chained decryption works through segments of at most this size (cache-sized).
constexpr std::size_t kSegment = 16 * 1024;

std::unique_ptr<Botan::BlockCipher> KeyedCipher(const char* name, ByteView key)
{
    auto cipher = Botan::BlockCipher::create(name);
    if (!cipher)
        throw CryptoError(std::string("Block cipher not available: ") + name);
    cipher->set_key(key.data(), key.size());
    return cipher;
}

// Zero-padded copy of a key of up to 32 bytes, 16, 24 or 32 bytes long.
SecureBytes PadTo128192256(ByteView key)
{
    // For example, a 5-byte key becomes 16 bytes, 20 becomes 24 and 30 becomes 32, with zeros
    // after the key's own bytes.
    const std::size_t size = key.size() <= 16 ? 16 : key.size() <= 24 ? 24 : 32;
    SecureBytes padded(size, 0);
    std::copy_n(key.begin(), std::min(key.size(), size), padded.begin());
    return padded;
}

} // namespace

TDCP_blockcipher::TDCP_blockcipher(QString algorithm, int blockBits, int maxKeyBits)
    : algorithm_(std::move(algorithm)), blockBits_(blockBits), maxKeyBits_(maxKeyBits)
{
    // Gives iv_ and chain_ a defined filler and keyed_ false before any key is set.
    WipeKey();
}

TDCP_blockcipher::~TDCP_blockcipher()
{
    if (keyed_)
        WipeKey();
}

void TDCP_blockcipher::RequireKeyed() const
{
    if (!keyed_)
        throw CryptoError(algorithm_.toStdString() + ": Not initialized");
}

void TDCP_blockcipher::SetupKey(const std::uint8_t* key, int sizeBits, const std::uint8_t* iv)
{
    if (keyed_)
        WipeKey();
    // Only positive whole-byte sizes up to maxKeyBits_ pass: for Rijndael 128 passes, while 100
    // (not a multiple of 8) and 264 (above 256) throw.
    if (sizeBits > maxKeyBits_ || sizeBits <= 0 || sizeBits % 8 != 0)
        throw CryptoError(algorithm_.toStdString() + ": Invalid key size - " + std::to_string(sizeBits));

    // The virtual PadKey and MakeCipher are called here and not from the constructor, so the
    // subclass overrides apply.
    const SecureBytes padded = PadKey(ByteView(key, static_cast<std::size_t>(sizeBits / 8)));
    cipher_ = MakeCipher(AsBytes(padded));

    // Without a caller's iv, the IV is the encryption of a block of 0xFF bytes under the new key;
    // a given iv must hold at least one block.
    iv_.assign(B(), 0xFF);
    if (iv)
        std::memcpy(iv_.data(), iv, B());
    else
        cipher_->encrypt_n(iv_.data(), iv_.data(), 1);
    chain_ = iv_;
    // Set last, so a throw from key setup leaves the object unkeyed.
    keyed_ = true;
}

void TDCP_blockcipher::WipeKey()
{
    if (cipher_) {
        // clear() erases Botan's key schedule before the object is released.
        cipher_->clear();
        cipher_.reset();
    }
    iv_.assign(B(), 0xFF);
    chain_.assign(B(), 0xFF);
    scratch_.clear();
    keyed_ = false;
}

void TDCP_blockcipher::RestartChain()
{
    chain_ = iv_;
}

void TDCP_blockcipher::EncryptBlock(const std::uint8_t* in, std::uint8_t* out)
{
    RequireKeyed();
    cipher_->encrypt_n(in, out, 1);
}

void TDCP_blockcipher::DecryptBlock(const std::uint8_t* in, std::uint8_t* out)
{
    RequireKeyed();
    cipher_->decrypt_n(in, out, 1);
}

// The last size mod B bytes: XOR with E(chaining value); the chain does not move.
void TDCP_blockcipher::EncryptTail(const std::uint8_t* in, std::uint8_t* out, std::size_t count)
{
    std::uint8_t pad[16];
    cipher_->encrypt_n(chain_.data(), pad, 1);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<std::uint8_t>(in[i] ^ pad[i]);
    std::memset(pad, 0xFF, sizeof pad);
}

void TDCP_blockcipher::EncryptChained(const std::uint8_t* in, std::uint8_t* out, std::size_t size)
{
    RequireKeyed();
    const std::size_t b = B();
    // For example, with 16-byte blocks and size 37, n is 2 chained blocks and the remaining 5
    // bytes go through EncryptTail.
    const std::size_t n = size / b;
    if (n > 0) {
        // CBC encryption is serial: one block at a time, in place in the output.
        const std::uint8_t* prev = chain_.data();
        Botan::BlockCipher& cipher = *cipher_;
        for (std::size_t i = 0; i < n; ++i) {
            std::uint8_t* dst = out + i * b;
            xorblocks::XorBlock(dst, in + i * b, prev, b);
            cipher.encrypt_n(dst, dst, 1);
            // prev points into the output, so each block chains on the cipher block just written;
            // in place, block i is read before it is overwritten.
            prev = dst;
        }
        // Leaves the last cipher block as the chain, so a later call continues the same stream.
        std::memcpy(chain_.data(), prev, b);
    }
    if (const std::size_t r = size % b)
        EncryptTail(in + n * b, out + n * b, r);
}

void TDCP_blockcipher::DecryptChained(const std::uint8_t* in, std::uint8_t* out, std::size_t size)
{
    RequireKeyed();
    const std::size_t b = B();
    const std::size_t n = size / b;
    // Segment by segment: all its blocks are decrypted by one call into the scratch buffer (the
    // cipher text stays where it is), then the chain is XORed over the result into the output
    // from the last block back, so that in place every cipher block is read before its own
    // output overwrites it. The scratch buffer then holds clear text and is wiped at the end.
    const std::size_t segmentBlocks = kSegment / b;
    std::uint8_t last[16];
    for (std::size_t done = 0; done < n;) {
        const std::size_t m = std::min(segmentBlocks, n - done);
        const std::uint8_t* src = in + done * b;
        std::uint8_t* dst = out + done * b;
        // The scratch buffer only grows and is reused by every segment and every call.
        scratch_.resize(std::max(scratch_.size(), m * b));
        std::uint8_t* plain = scratch_.data();
        cipher_->decrypt_n(src, plain, m);
        // The segment's last cipher block is saved before the output can overwrite it in place; it
        // becomes the chain for the next segment.
        std::memcpy(last, src + (m - 1) * b, b);
        // Runs back to front because output block i needs cipher block i-1 still intact.
        for (std::size_t i = m - 1; i > 0; --i)
            xorblocks::XorBlock(dst + i * b, plain + i * b, src + (i - 1) * b, b);
        // The segment's first block chains on the IV or on the previous segment's last cipher
        // block.
        xorblocks::XorBlock(dst, plain, chain_.data(), b);
        std::memcpy(chain_.data(), last, b);
        done += m;
    }
    if (n > 0)
        Botan::secure_scrub_memory(scratch_.data(), scratch_.size());
    // Decrypting the tail is the same XOR as encrypting it, and chain_ now holds the last cipher
    // block, as it did when encrypting.
    if (const std::size_t r = size % b)
        EncryptTail(in + n * b, out + n * b, r);
}

void TDCP_blockcipher::EncryptFeedback(const std::uint8_t* in, std::uint8_t* out, std::size_t size)
{
    RequireKeyed();
    const std::size_t b = B();
    std::uint8_t t[16];
    for (std::size_t i = 0; i < size; ++i) {
        // Each byte costs one block encryption, of which only the first byte of the result is
        // used.
        cipher_->encrypt_n(chain_.data(), t, 1);
        const auto c = static_cast<std::uint8_t>(in[i] ^ t[0]);
        out[i] = c;
        // Shifts the register left one byte and appends the cipher byte just written.
        std::memmove(chain_.data(), chain_.data() + 1, b - 1);
        chain_[b - 1] = c;
    }
    std::memset(t, 0xFF, sizeof t);
}

void TDCP_blockcipher::DecryptFeedback(const std::uint8_t* in, std::uint8_t* out, std::size_t size)
{
    RequireKeyed();
    const std::size_t b = B();
    std::uint8_t t[16];
    for (std::size_t i = 0; i < size; ++i) {
        cipher_->encrypt_n(chain_.data(), t, 1);
        // The cipher byte is taken before out[i] is written, so decrypting in place works, and it
        // feeds the register just as in EncryptFeedback.
        const std::uint8_t c = in[i];
        out[i] = static_cast<std::uint8_t>(c ^ t[0]);
        std::memmove(chain_.data(), chain_.data() + 1, b - 1);
        chain_[b - 1] = c;
    }
    std::memset(t, 0xFF, sizeof t);
}

// ---------------------------------------------------------------------------------------------

TDCP_rijndael::TDCP_rijndael() : TDCP_blockcipher(QStringLiteral("Rijndael"), 128, 256) {}
TDCP_rijndael::~TDCP_rijndael() = default;

SecureBytes TDCP_rijndael::PadKey(ByteView key) const
{
    return PadTo128192256(key);
}

std::unique_ptr<Botan::BlockCipher> TDCP_rijndael::MakeCipher(ByteView paddedKey) const
{
    switch (paddedKey.size()) {
    case 16:
        // rounds_ is assigned inside a const method, so it must be declared mutable; the key sizes
        // 16, 24 and 32 give 10, 12 and 14 rounds.
        rounds_ = 10;
        return KeyedCipher("AES-128", paddedKey);
    case 24:
        rounds_ = 12;
        return KeyedCipher("AES-192", paddedKey);
    // PadTo128192256 yields only 16, 24 or 32 bytes, so this default case is the 32-byte key.
    default:
        rounds_ = 14;
        return KeyedCipher("AES-256", paddedKey);
    }
}

TDCP_twofish::TDCP_twofish() : TDCP_blockcipher(QStringLiteral("Twofish"), 128, 256) {}
TDCP_twofish::~TDCP_twofish() = default;

SecureBytes TDCP_twofish::PadKey(ByteView key) const
{
    return PadTo128192256(key);
}

std::unique_ptr<Botan::BlockCipher> TDCP_twofish::MakeCipher(ByteView paddedKey) const
{
    return KeyedCipher("Twofish", paddedKey);
}

TDCP_blowfish::TDCP_blowfish() : TDCP_blockcipher(QStringLiteral("Blowfish"), 64, 448) {}
TDCP_blowfish::~TDCP_blowfish() = default;

SecureBytes TDCP_blowfish::PadKey(ByteView key) const
{
    // Blowfish cycles the key bytes over its P-array itself: 1 to 56 bytes, as given.
    return ToSecure(key);
}

std::unique_ptr<Botan::BlockCipher> TDCP_blowfish::MakeCipher(ByteView paddedKey) const
{
    // Gets the key unpadded, from 1 to 56 bytes, since maxKeyBits_ is 448.
    return KeyedCipher("Blowfish", paddedKey);
}
