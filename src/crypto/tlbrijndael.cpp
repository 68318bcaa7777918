/*
 * Implements an AES encryptor in ECB or CBC mode over byte buffers, Base64 text, streams and
 * files, plus a passphrase digest built on its own mixing cipher. Every path uses one layout: in
 * CBC a seed block encrypted first, then the whole clear blocks, then a final block holding the
 * leftover bytes and their count. Cipher() builds the AES transform lazily from key_, and it is
 * dropped whenever the key or its size changes, so a key must be set before encrypting but no
 * other call is needed. Decryption checks the final block's count, and in the padded variants its
 * zero bytes, to reject a wrong key or damaged data.
 */
#include "crypto/tlbrijndael.h"

#include "foundation/atomicfile.h"

#include "crypto/cryptoerror.h"
#include "crypto/randomsource.h"
#include "crypto/xorblocks.h"

#include <botan/block_cipher.h>
#include <botan/mem_ops.h>

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

// AES block size in bytes; every cipher size in this file is a multiple of it.
constexpr std::size_t kBlock = 16;
// Streams are read and written in pieces of this size (a multiple of the block).
constexpr std::size_t kStreamChunk = 4096;

// Wrong-key or damaged cipher text is raised as ECipherException, apart from the CryptoError used
// for Base64 and stream errors.
[[noreturn]] void InvalidFormat()
{
    throw ECipherException("Invalid file format");
}

[[noreturn]] void InvalidBase64()
{
    throw CryptoError("Invalid Base64 Character");
}

// ---- passphrase digest ----------------------------------------------------------------------

// The first 256 bytes of the binary expansion of the fractional part of pi.
constexpr std::array<std::uint8_t, 256> kPiBytes = {
    0x24, 0x3F, 0x6A, 0x88, 0x85, 0xA3, 0x08, 0xD3, 0x13, 0x19, 0x8A, 0x2E, 0x03, 0x70, 0x73, 0x44,
    0xA4, 0x09, 0x38, 0x22, 0x29, 0x9F, 0x31, 0xD0, 0x08, 0x2E, 0xFA, 0x98, 0xEC, 0x4E, 0x6C, 0x89,
    0x45, 0x28, 0x21, 0xE6, 0x38, 0xD0, 0x13, 0x77, 0xBE, 0x54, 0x66, 0xCF, 0x34, 0xE9, 0x0C, 0x6C,
    0xC0, 0xAC, 0x29, 0xB7, 0xC9, 0x7C, 0x50, 0xDD, 0x3F, 0x84, 0xD5, 0xB5, 0xB5, 0x47, 0x09, 0x17,
    0x92, 0x16, 0xD5, 0xD9, 0x89, 0x79, 0xFB, 0x1B, 0xD1, 0x31, 0x0B, 0xA6, 0x98, 0xDF, 0xB5, 0xAC,
    0x2F, 0xFD, 0x72, 0xDB, 0xD0, 0x1A, 0xDF, 0xB7, 0xB8, 0xE1, 0xAF, 0xED, 0x6A, 0x26, 0x7E, 0x96,
    0xBA, 0x7C, 0x90, 0x45, 0xF1, 0x2C, 0x7F, 0x99, 0x24, 0xA1, 0x99, 0x47, 0xB3, 0x91, 0x6C, 0xF7,
    0x08, 0x01, 0xF2, 0xE2, 0x85, 0x8E, 0xFC, 0x16, 0x63, 0x69, 0x20, 0xD8, 0x71, 0x57, 0x4E, 0x69,
    0xA4, 0x58, 0xFE, 0xA3, 0xF4, 0x93, 0x3D, 0x7E, 0x0D, 0x95, 0x74, 0x8F, 0x72, 0x8E, 0xB6, 0x58,
    0x71, 0x8B, 0xCD, 0x58, 0x82, 0x15, 0x4A, 0xEE, 0x7B, 0x54, 0xA4, 0x1D, 0xC2, 0x5A, 0x59, 0xB5,
    0x9C, 0x30, 0xD5, 0x39, 0x2A, 0xF2, 0x60, 0x13, 0xC5, 0xD1, 0xB0, 0x23, 0x28, 0x60, 0x85, 0xF0,
    0xCA, 0x41, 0x79, 0x18, 0xB8, 0xDB, 0x38, 0xEF, 0x8E, 0x79, 0xDC, 0xB0, 0x60, 0x3A, 0x18, 0x0E,
    0x6C, 0x9E, 0x0E, 0x8B, 0xB0, 0x1E, 0x8A, 0x3E, 0xD7, 0x15, 0x77, 0xC1, 0xBD, 0x31, 0x4B, 0x27,
    0x78, 0xAF, 0x2F, 0xDA, 0x55, 0x60, 0x5C, 0x60, 0xE6, 0x55, 0x25, 0xF3, 0xAA, 0x55, 0xAB, 0x94,
    0x57, 0x48, 0x98, 0x62, 0x63, 0xE8, 0x14, 0x40, 0x55, 0xCA, 0x39, 0x6A, 0x2A, 0xAB, 0x10, 0xB6,
    0xB4, 0xCC, 0x5C, 0x34, 0x11, 0x41, 0xE8, 0xCE, 0xA1, 0x54, 0x86, 0xAF, 0x7C, 0x72, 0xE9, 0x93,
};

// Reads four bytes as a little-endian word: bytes 01 02 03 04 give 0x04030201. StoreLe writes the
// same order back.
std::uint32_t LoadLe(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

void StoreLe(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

// Mixes four words in place through alternating adds and shifted xors, all wrapping mod 2^32. The
// digest's key mixing and its block cipher both use this exact sequence, so any change alters
// every digest and so every passphrase-derived key.
void QuadMix(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d)
{
    a += d; d += a; a ^= a >> 7;
    b += a; a += b; b ^= b << 13;
    c += b; b += c; c ^= c >> 17;
    d += c; c += d; d ^= d << 9;
    a += d; d += a; a ^= a >> 3;
    b += a; a += b; b ^= b << 7;
    c += b; b += c; c ^= d >> 15; // d, not c
    d += c; c += d; d ^= d << 11;
}

// Eight-word mixing used by the MixBlockCipher subkey schedule.
void EightWordMix(std::uint32_t (&w)[8])
{
    // The structured binding makes a to h references into w, so the updates land in the caller's
    // array.
    auto& [a, b, c, d, e, f, g, h] = w;
    a ^= b << 11; d += a; b += c;
    b ^= c >> 2;  e += b; c += d;
    c ^= d << 8;  f += c; d += e;
    d ^= e >> 16; g += d; e += f;
    e ^= f << 10; h += e; f += g;
    f ^= g >> 4;  a += f; g += h;
    g ^= h << 8;  b += g; h += a;
    h ^= a >> 9;  c += h; a += b;
}

// The digest's own 128-bit block cipher, keyed from a 16-byte key; 32 subkey words.
class MixBlockCipher {
public:
    static constexpr int kRounds = 8;

    explicit MixBlockCipher(const std::uint8_t* key16)
    {
        static constexpr std::uint32_t kConstants[4] = {0x55555555, 0xAAAAAAAA, 0x33333333, 0xCCCCCCCC};
        const std::uint32_t k[4] = {LoadLe(key16), LoadLe(key16 + 4), LoadLe(key16 + 8), LoadLe(key16 + 12)};
        // Each of the four passes starts from the four key words interleaved with one constant,
        // mixes them eight times and stores the eight results as subkeys 8t to 8t+7. Pass 2, for
        // example, fills subkeys_[16..23].
        for (int t = 0; t < 4; ++t) {
            const std::uint32_t c = kConstants[t];
            std::uint32_t w[8] = {k[0], c, k[1], c, k[2], c, k[3], c};
            for (int i = 0; i < 8; ++i)
                EightWordMix(w);
            std::copy(std::begin(w), std::end(w), subkeys_ + 8 * t);
            // The working words derive from the key, so they are wiped after each pass, as the
            // destructor wipes subkeys_.
            Botan::secure_scrub_memory(w, sizeof w);
        }
    }
    ~MixBlockCipher() { Botan::secure_scrub_memory(subkeys_, sizeof subkeys_); }
    MixBlockCipher(const MixBlockCipher&) = delete;
    MixBlockCipher& operator=(const MixBlockCipher&) = delete;

    void EncryptInPlace(std::uint8_t* block) const
    {
        std::uint32_t u0 = LoadLe(block), u1 = LoadLe(block + 4);
        std::uint32_t v0 = LoadLe(block + 8), v1 = LoadLe(block + 12);
        // Feistel-style rounds on two 8-byte halves, with u the first half and v the second. Round
        // r mixes u with subkeys 2r and 2r+1, xors the result into v, then swaps, so v takes the
        // old u.
        for (int r = 0; r < kRounds; ++r) {
            std::uint32_t a = u0, b = subkeys_[2 * r], c = u1, d = subkeys_[2 * r + 1];
            QuadMix(a, b, c, d);
            std::uint32_t a2 = c, b2 = d, c2 = a, d2 = b;
            QuadMix(a2, b2, c2, d2);
            const std::uint32_t t0 = b2 ^ a2 ^ v0;
            const std::uint32_t t1 = d2 ^ c2 ^ v1;
            v0 = u0;
            v1 = u1;
            u0 = t0;
            u1 = t1;
        }
        // After the last swap the halves are stored in v, u order. Only encryption exists, since
        // the digest never inverts it.
        StoreLe(block, v0);
        StoreLe(block + 4, v1);
        StoreLe(block + 8, u0);
        StoreLe(block + 12, u1);
    }

private:
    std::uint32_t subkeys_[32];
};

// The running state of the digest: the 256-byte buffer and the 16-byte mixing key.
class DigestState {
public:
    // The buffer starts as the 256 table bytes and the mixing key as sixteen 0x55 bytes; every fed
    // byte changes both.
    DigestState() : d_(kPiBytes.begin(), kPiBytes.end()) { std::memset(x_, 0x55, sizeof x_); }
    ~DigestState() { Botan::secure_scrub_memory(x_, sizeof x_); }
    DigestState(const DigestState&) = delete;
    DigestState& operator=(const DigestState&) = delete;

    // Each byte is xored into the buffer at a position cycling through 0..255 and into one of the
    // first eight key bytes. After every eighth byte, MixKey stirs all sixteen key bytes. A
    // passphrase longer than 256 bytes wraps around and xors over earlier positions.
    void Feed(std::uint8_t v)
    {
        d_[p_] ^= v;
        p_ = (p_ + 1) % 256;
        x_[q_] ^= v;
        if (++q_ == 8) {
            MixKey();
            q_ = 0;
        }
    }

    SecureBytes Finish()
    {
        static constexpr std::uint8_t kPad[8] = {0x01, 0, 0, 0, 0, 0, 0, 0};
        // Pads to the next multiple of eight fed bytes with 0x01 then zeros, feeding a full eight
        // when the count is already a multiple, so MixKey has just run and q_ is 0. For example,
        // after 3 bytes the pad bytes 01 00 00 00 00 follow.
        for (std::size_t i = 0, n = 8 - q_; i < n; ++i)
            Feed(kPad[i]);
        // The final key encrypts the buffer as sixteen independent 16-byte blocks, and the result
        // is the 256-byte digest.
        const MixBlockCipher cipher(x_);
        for (std::size_t at = 0; at < d_.size(); at += kBlock)
            cipher.EncryptInPlace(d_.data() + at);
        // Moves the buffer out and leaves d_ empty, so the state is spent after this.
        return std::move(d_);
    }

private:
    void MixKey()
    {
        // The key words are loaded in reverse order, mixed four times and stored forward, so the
        // mixed word that began at x_+12 ends up at x_.
        std::uint32_t a = LoadLe(x_ + 12), b = LoadLe(x_ + 8), c = LoadLe(x_ + 4), d = LoadLe(x_);
        for (int i = 0; i < 4; ++i)
            QuadMix(a, b, c, d);
        StoreLe(x_, a);
        StoreLe(x_ + 4, b);
        StoreLe(x_ + 8, c);
        StoreLe(x_ + 12, d);
    }

    SecureBytes d_;
    // p_ is the next buffer position (0..255) and q_ the count of bytes fed since the last key mix
    // (0..7).
    std::size_t p_ = 0;
    std::uint8_t x_[16];
    std::size_t q_ = 0;
};

// ---- block formats --------------------------------------------------------------------------

// Encrypts n whole blocks, ECB or chained through `chain` (updated to the last cipher block).
void EncryptBlocks(const Botan::BlockCipher& c, bool cbc, std::uint8_t* chain, const std::uint8_t* in,
                   std::uint8_t* out, std::size_t n)
{
    // With n zero, chain keeps its value.
    if (n == 0)
        return;
    if (!cbc) {
        c.encrypt_n(in, out, n);
        return;
    }
    // Each block is xored with the previous cipher block (the chain value for the first) and
    // encrypted where it lands in out, so in may equal out. chain ends as the last cipher block
    // for the next call.
    const std::uint8_t* prev = chain;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t* dst = out + i * kBlock;
        xorblocks::Xor16(dst, in + i * kBlock, prev);
        c.encrypt_n(dst, dst, 1);
        prev = dst;
    }
    std::memcpy(chain, prev, kBlock);
}

// Decrypts n whole blocks (in and out must not overlap), ECB or chained through `chain`.
void DecryptBlocks(const Botan::BlockCipher& c, bool cbc, std::uint8_t* chain, const std::uint8_t* in,
                   std::uint8_t* out, std::size_t n)
{
    if (n == 0)
        return;
    // All blocks are decrypted in one call, then each is xored with the cipher block before it,
    // read from in. in must therefore still hold the cipher text, which is why the buffers cannot
    // overlap.
    c.decrypt_n(in, out, n);
    if (!cbc)
        return;
    xorblocks::Xor16(out, out, chain);
    xorblocks::XorBytes(out + kBlock, out + kBlock, in, (n - 1) * kBlock);
    std::memcpy(chain, in + (n - 1) * kBlock, kBlock);
}

// The last block: the r (< 16) remaining bytes, zeros, and r in byte 15.
void MakeFinalBlock(std::uint8_t* block, const std::uint8_t* rest, std::size_t r)
{
    // For example, r = 5 gives five clear bytes, ten zeros and 0x05 in byte 15. r = 0 gives
    // fifteen zeros and a zero count, so a multiple of sixteen clear bytes still gains a block.
    std::memset(block, 0, kBlock);
    if (r > 0)
        std::memcpy(block, rest, r);
    block[kBlock - 1] = static_cast<std::uint8_t>(r);
}

// The count of clear bytes in a decrypted last block, or kBlock when the block cannot be one a
// writer made: a count above 15, or (padded) a byte other than zero between the clear bytes and
// the count. Either means a wrong key or damaged data.
std::size_t FinalCount(const std::uint8_t* block, bool padded)
{
    // Without padded, only the count byte is checked. With padded, bytes k..14 must also all be
    // zero.
    const std::size_t k = block[kBlock - 1];
    if (k >= kBlock)
        return kBlock;
    if (padded) {
        std::uint8_t pad = 0;
        for (std::size_t i = k; i < kBlock - 1; ++i)
            pad |= block[i];
        if (pad != 0)
            return kBlock;
    }
    return k;
}

// Low eight bits of the steady clock's millisecond count, so the value wraps every 256 ms.
std::uint8_t MillisecondCounterLowByte()
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint8_t>(ms.count());
}

// Random bytes for seed blocks. The system source costs a system call per request, and a
// card's passwords ask for one seed block each, so its bytes are taken a piece at a time
// from a per-thread reserve (each byte handed out once, and wiped from the reserve as it
// goes). Any other source (a test's seeded one) is asked directly, in the same order.
void FillSeedBytes(RandomSource& source, std::uint8_t* out, std::size_t count)
{
    struct Reserve {
        std::array<std::uint8_t, 1024> bytes{};
        // used starts at the full size, so the first request on each thread refills the reserve.
        std::size_t used = sizeof bytes;
        ~Reserve() { Botan::secure_scrub_memory(bytes.data(), bytes.size()); }
    };
    thread_local Reserve reserve;
    // A request larger than the whole reserve, or any non-system source, bypasses the reserve.
    if (dynamic_cast<SystemRandomSource*>(&source) == nullptr || count > reserve.bytes.size()) {
        source.Fill(out, count);
        return;
    }
    // When too little is left, the rest is dropped and the reserve refilled. With 4 bytes left, a
    // request for 14 refills all 1024 and takes bytes 0..13.
    if (count > reserve.bytes.size() - reserve.used) {
        source.Fill(reserve.bytes.data(), reserve.bytes.size());
        reserve.used = 0;
    }
    std::uint8_t* from = reserve.bytes.data() + reserve.used;
    std::memcpy(out, from, count);
    Botan::secure_scrub_memory(from, count);
    reserve.used += count;
}

// The chained mode's first block before encryption: two readings of the millisecond counter
// and fourteen random bytes, which a writer given may finish. The reader never looks at it.
void MakeSeedBlock(RandomSource& random, std::uint8_t (&block)[kBlock], ByteView plain = {},
                   const TLbRijndael::SeedWriter* writer = nullptr)
{
    block[0] = MillisecondCounterLowByte();
    block[1] = MillisecondCounterLowByte();
    FillSeedBytes(random, block + 2, kBlock - 2);
    if (writer) {
        // Bytes 0 and 1 are restored after the writer runs, so a writer can only set bytes 2..15
        // of the seed. It also receives the clear text.
        const std::uint8_t marks[2] = {block[0], block[1]};
        writer->Write(block, plain);
        block[0] = marks[0];
        block[1] = marks[1];
    }
}

// Size of the stream form of `size` clear bytes: the seed block (chained mode), the whole
// blocks and the final block.
std::size_t CipherSizeFor(std::size_t size, bool cbc)
{
    // For example, 20 clear bytes in CBC give one whole block, the final block and the seed, 48
    // bytes; 16 bytes in ECB give 32.
    return (size / kBlock + 1 + (cbc ? 1 : 0)) * kBlock;
}

// Writes the stream form of plain (CipherSizeFor bytes) at out.
void EncryptTo(const Botan::BlockCipher& c, RandomSource& random, bool cbc, ByteView plain, std::uint8_t* out,
               const TLbRijndael::SeedWriter* seed)
{
    // In ECB, chain stays zero and is never read, since EncryptBlocks ignores it.
    const std::size_t n = plain.size() / kBlock, r = plain.size() % kBlock;
    std::uint8_t chain[kBlock] = {};
    std::uint8_t* o = out;
    if (cbc) {
        MakeSeedBlock(random, chain, plain, seed);
        // The seed is encrypted alone, and its cipher block becomes the chain, so the first data
        // block is xored with the seed block as written. DecryptBytesChecked starts the same way.
        c.encrypt_n(chain, o, 1);
        std::memcpy(chain, o, kBlock);
        o += kBlock;
    }
    EncryptBlocks(c, cbc, chain, plain.data(), o, n);
    o += n * kBlock;
    std::uint8_t last[kBlock];
    MakeFinalBlock(last, plain.data() + n * kBlock, r);
    EncryptBlocks(c, cbc, chain, last, o, 1);
    // Only the final block holds clear bytes outside plain, so it alone is wiped here.
    Botan::secure_scrub_memory(last, sizeof last);
}

// Texts up to this size are encrypted and decoded in a stack buffer (passwords and keys);
// longer ones on the heap.
constexpr std::size_t kSmallText = 512;

// Reads until `size` bytes or the end of the device; the count read.
std::size_t ReadFully(QIODevice& in, std::uint8_t* buf, std::size_t size)
{
    // Stops early on end of data and on a read error alike; the caller sees only a short count.
    std::size_t got = 0;
    while (got < size) {
        const qint64 n = in.read(reinterpret_cast<char*>(buf + got), static_cast<qint64>(size - got));
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

void WriteAll(QIODevice& out, const std::uint8_t* buf, std::size_t size)
{
    if (size == 0)
        return;
    // A short write throws, so callers never continue with part of a block written.
    if (out.write(reinterpret_cast<const char*>(buf), static_cast<qint64>(size)) != static_cast<qint64>(size))
        throw CryptoError("Stream write error");
}

// ---- Base64 ---------------------------------------------------------------------------------

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 0-63 for an alphabet character, 0xFF for any other character below 256.
constexpr std::array<std::uint8_t, 256> kBase64Values = [] {
    std::array<std::uint8_t, 256> t{};
    for (auto& v : t)
        v = 0xFF;
    for (std::uint8_t i = 0; i < 64; ++i)
        t[static_cast<unsigned char>(kBase64Alphabet[i])] = i;
    return t;
}();

QString Base64Encode(ByteView data)
{
    // Four characters per started group of three bytes, written straight into the UTF-16 buffer
    // sized exactly beforehand. One trailing byte ends in "==", and two end in one "=".
    QString text(static_cast<qsizetype>((data.size() + 2) / 3 * 4), Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(text.data());
    std::size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        const std::uint32_t v = std::uint32_t{data[i]} << 16 | std::uint32_t{data[i + 1]} << 8 | data[i + 2];
        *o++ = static_cast<char16_t>(kBase64Alphabet[(v >> 18) & 0x3F]);
        *o++ = static_cast<char16_t>(kBase64Alphabet[(v >> 12) & 0x3F]);
        *o++ = static_cast<char16_t>(kBase64Alphabet[(v >> 6) & 0x3F]);
        *o++ = static_cast<char16_t>(kBase64Alphabet[v & 0x3F]);
    }
    if (const std::size_t rest = data.size() - i) {
        std::uint32_t v = std::uint32_t{data[i]} << 16;
        if (rest == 2)
            v |= std::uint32_t{data[i + 1]} << 8;
        *o++ = static_cast<char16_t>(kBase64Alphabet[(v >> 18) & 0x3F]);
        *o++ = static_cast<char16_t>(kBase64Alphabet[(v >> 12) & 0x3F]);
        *o++ = rest == 2 ? static_cast<char16_t>(kBase64Alphabet[(v >> 6) & 0x3F]) : u'=';
        *o++ = u'=';
    }
    return text;
}

// The most bytes a Base64 text of this length decodes to.
template <typename Text>
std::size_t Base64DecodedMost(Text text)
{
    // For example, 24 characters give at most 18 bytes. Padding only lowers the real count, so
    // this bounds the output buffer.
    return static_cast<std::size_t>(text.size() / 4 * 3);
}

// Groups of four characters; "=" only in the third and fourth place of the last group
// ("x=" is not accepted in place of "=="). Anything else is "Invalid Base64 Character".
// Writes at most Base64DecodedMost bytes at out; returns the count.
// The characters' codes: UTF-16 units, or Latin-1 bytes.
const char16_t* Units(QStringView text)
{
    return text.utf16();
}
const std::uint8_t* Units(QLatin1StringView text)
{
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

template <typename Text>
std::size_t Base64Decode(Text text, std::uint8_t* out)
{
    // Empty text passes this check and decodes to zero bytes.
    if (text.size() % 4 != 0)
        InvalidBase64();
    const auto* p = Units(text);
    std::uint8_t* o = out;
    for (qsizetype g = 0; g < text.size(); g += 4, p += 4) {
        const bool last = g + 4 == text.size();
        // Padding is recognised only in the last group, and only when the fourth character is "=".
        // A third-place "=" without a fourth is decoded as a character and rejected.
        const int pad = (last && p[3] == u'=') ? (p[2] == u'=' ? 2 : 1) : 0;
        std::uint32_t v = 0;
        std::uint32_t bad = 0;
        for (int i = 0; i < 4 - pad; ++i) {
            const auto unit = static_cast<std::uint32_t>(p[i]);
            // Units at or above 256 map to 0xFF, as any non-alphabet character does. Every
            // rejected unit therefore sets bit 7 of bad, while valid values 0..63 never do.
            const std::uint32_t value = unit < 256 ? kBase64Values[unit] : 0xFF;
            bad |= value;
            v |= value << (18 - 6 * i);
        }
        if (bad & 0x80)
            InvalidBase64();
        *o++ = static_cast<std::uint8_t>(v >> 16);
        if (pad < 2)
            *o++ = static_cast<std::uint8_t>(v >> 8);
        if (pad < 1)
            *o++ = static_cast<std::uint8_t>(v);
    }
    return static_cast<std::size_t>(o - out);
}

} // namespace

// ---- TLbRijndael ----------------------------------------------------------------------------

TLbRijndael::TLbRijndael(TLbCipherMode mode, TLbKeySizeRDL keySize)
    : mode_(mode), keySize_(keySize), key_(32, 0), random_(&RandomSource::System())
{
}

TLbRijndael::~TLbRijndael()
{
    // Wiping the key also frees the cached AES schedule.
    WipeKey();
}

void TLbRijndael::SetKeySize(TLbKeySizeRDL keySize)
{
    // The key bytes are kept. The next Cipher() call rebuilds AES from the first KeyLength bytes
    // of key_ under the new size.
    keySize_ = keySize;
    DropCipher();
}

int TLbRijndael::KeyLength() const
{
    // Any size other than ks128 and ks192 means a 32-byte key.
    switch (keySize_) {
    case ks128:
        return 16;
    case ks192:
        return 24;
    default:
        return 32;
    }
}

void TLbRijndael::KeyFromPassphrase(ByteView passphrase)
{
    // The digest is always 32 bytes. The key takes its first KeyLength bytes and the rest of key_
    // is zeroed, so ks192 uses digest bytes 0..23.
    const SecureBytes digest = PassphraseDigest(passphrase, 32);
    const auto length = static_cast<std::size_t>(KeyLength());
    std::fill(key_.begin(), key_.end(), 0);
    std::copy_n(digest.begin(), length, key_.begin());
    DropCipher();
}

void TLbRijndael::RandomKey()
{
    std::fill(key_.begin(), key_.end(), 0);
    // Only KeyLength bytes are drawn and the rest stays zero, which matches what Cipher() reads.
    random_->Fill(key_.data(), static_cast<std::size_t>(KeyLength()));
    DropCipher();
}

void TLbRijndael::WipeKey()
{
    // key_ keeps its 32-byte size after wiping, so a later key needs no resize.
    Botan::secure_scrub_memory(key_.data(), key_.size());
    DropCipher();
}

void TLbRijndael::DropCipher()
{
    if (aes_) {
        // clear() wipes the Botan key schedule before the object is freed.
        aes_->clear();
        aes_.reset();
    }
}

Botan::BlockCipher& TLbRijndael::Cipher() const
{
    // Built on first use and cached until DropCipher, so every key change must go through a method
    // that calls DropCipher.
    if (!aes_) {
        const int length = KeyLength();
        auto cipher = Botan::BlockCipher::create(length == 16 ? "AES-128" : length == 24 ? "AES-192" : "AES-256");
        if (!cipher)
            throw CryptoError("Block cipher not available: AES");
        cipher->set_key(key_.data(), static_cast<std::size_t>(length));
        aes_ = std::move(cipher);
    }
    return *aes_;
}

quint64 TLbRijndael::OutputSizeFor(quint64 size)
{
    // Counts the whole blocks plus the final block but no seed block: 0 gives 16, and 20 gives 32.
    return kBlock * (size / kBlock + 1);
}

SecureBytes TLbRijndael::PassphraseDigest(ByteView data, std::size_t size)
{
    DigestState state;
    for (const std::uint8_t v : data)
        state.Feed(v);
    SecureBytes digest = state.Finish();
    // A request above 256 bytes gets the whole 256-byte digest; a shorter one keeps the leading
    // bytes.
    digest.resize(std::min<std::size_t>(size, 256));
    return digest;
}

SecureBytes TLbRijndael::EncryptBytes(ByteView plain, const SeedWriter* seed) const
{
    const Botan::BlockCipher& c = Cipher();
    const bool cbc = mode_ == cmCBC;
    SecureBytes out(CipherSizeFor(plain.size(), cbc));
    EncryptTo(c, *random_, cbc, plain, out.data(), seed);
    return out;
}

SecureBytes TLbRijndael::DecryptBytes(ByteView cipher) const
{
    SecureBytes out;
    DecryptBytesAppend(cipher, out);
    return out;
}

void TLbRijndael::DecryptBytesAppend(ByteView cipher, SecureBytes& out) const
{
    // Anything but Sound throws the format exception. In each of those cases out keeps its
    // original size.
    if (DecryptBytesChecked(cipher, out, false) != Padded::Sound)
        InvalidFormat();
}

TLbRijndael::Padded TLbRijndael::DecryptBytesChecked(ByteView cipher, SecureBytes& out, bool padded) const
{
    const bool cbc = mode_ == cmCBC;
    const std::size_t head = cbc ? kBlock : 0;
    // CBC needs the seed plus at least one block; ECB needs one block.
    if (cipher.size() % kBlock != 0 || cipher.size() < head + kBlock)
        return Padded::NoCipherText;
    const Botan::BlockCipher& c = Cipher();
    std::uint8_t chain[kBlock] = {};
    // The seed block is not decrypted; its cipher text is the chain for the first data block.
    if (cbc)
        std::memcpy(chain, cipher.data(), kBlock);
    const std::size_t blocks = (cipher.size() - head) / kBlock;
    // Appends after the existing bytes of out, and at marks where the new clear text starts.
    const std::size_t at = out.size();
    out.resize(at + blocks * kBlock);
    std::uint8_t* const plain = out.data() + at;
    DecryptBlocks(c, cbc, chain, cipher.data() + head, plain, blocks);
    const std::size_t k = FinalCount(plain + blocks * kBlock - kBlock, padded);
    // For example, a 48-byte CBC input gives two decrypted blocks, and a final count of 5 keeps 16
    // + 5 = 21 bytes. A rejected final block keeps none, and every decrypted byte past keep is
    // wiped before the resize.
    const std::size_t keep = k < kBlock ? blocks * kBlock - kBlock + k : 0;
    Botan::secure_scrub_memory(plain + keep, blocks * kBlock - keep);
    out.resize(at + keep);
    return k < kBlock ? Padded::Sound : Padded::Unpadded;
}

QString TLbRijndael::EncryptText(ByteView plain, const SeedWriter* seed) const
{
    const bool cbc = mode_ == cmCBC;
    const std::size_t size = CipherSizeFor(plain.size(), cbc);
    // Cipher text over 512 bytes takes the heap path. Smaller cipher text fits the stack buffer; a
    // 20-byte password in CBC, for example, needs 48 bytes.
    if (size > kSmallText)
        return Base64Encode(AsBytes(EncryptBytes(plain, seed)));
    // Cipher text only: nothing to wipe.
    std::uint8_t coded[kSmallText];
    EncryptTo(Cipher(), *random_, cbc, plain, coded, seed);
    return Base64Encode(ByteView(coded, size));
}

SecureBytes TLbRijndael::DecryptText(QStringView base64) const
{
    SecureBytes out;
    DecryptTextAppend(base64, out);
    return out;
}

void TLbRijndael::DecryptTextAppend(QStringView base64, SecureBytes& out) const
{
    // Strict form: a Base64 error throws CryptoError, and a short input or bad final block throws
    // the format exception.
    if (DecryptBase64Append(base64, out, false) != Padded::Sound)
        InvalidFormat();
}

void TLbRijndael::DecryptTextAppend(QLatin1StringView base64, SecureBytes& out) const
{
    if (DecryptBase64Append(base64, out, false) != Padded::Sound)
        InvalidFormat();
}

TLbRijndael::Padded TLbRijndael::DecryptPaddedTextAppend(QStringView base64, SecureBytes& out) const
{
    // A CryptoError is returned as NoCipherText rather than thrown. Decoding runs before anything
    // is appended, so out is unchanged after a decoding error.
    try {
        return DecryptBase64Append(base64, out, true);
    } catch (const CryptoError&) {
        return Padded::NoCipherText; // no Base64
    }
}

TLbRijndael::Padded TLbRijndael::DecryptPaddedTextAppend(QLatin1StringView base64, SecureBytes& out) const
{
    try {
        return DecryptBase64Append(base64, out, true);
    } catch (const CryptoError&) {
        return Padded::NoCipherText; // no Base64
    }
}

template <typename Text>
TLbRijndael::Padded TLbRijndael::DecryptBase64Append(Text base64, SecureBytes& out, bool padded) const
{
    const std::size_t most = Base64DecodedMost(base64);
    std::uint8_t small[kSmallText];
    std::vector<std::uint8_t> large;
    std::uint8_t* coded = small;
    // The decoded cipher text stays on the stack up to 512 bytes and otherwise goes to a heap
    // buffer sized by the upper bound.
    if (most > kSmallText) {
        large.resize(most);
        coded = large.data();
    }
    const std::size_t size = Base64Decode(base64, coded);
    return DecryptBytesChecked(ByteView(coded, size), out, padded);
}

void TLbRijndael::EncryptStreamTo(QIODevice& in, QIODevice& out) const
{
    const Botan::BlockCipher& c = Cipher();
    const bool cbc = mode_ == cmCBC;
    std::uint8_t chain[kBlock] = {};
    if (cbc) {
        // Streams never get a SeedWriter. The seed is encrypted in place, written, and kept as the
        // chain for the first data block.
        MakeSeedBlock(*random_, chain);
        c.encrypt_n(chain, chain, 1);
        WriteAll(out, chain, kBlock);
    }
    SecureBytes plain(kStreamChunk);
    std::vector<std::uint8_t> coded(kStreamChunk);
    for (;;) {
        const std::size_t got = ReadFully(in, plain.data(), kStreamChunk);
        const std::size_t n = got / kBlock;
        EncryptBlocks(c, cbc, chain, plain.data(), coded.data(), n);
        WriteAll(out, coded.data(), n * kBlock);
        // A short read marks the end. An input that is an exact multiple of 4096 bytes therefore
        // ends with one more empty read and a final block with count zero.
        if (got < kStreamChunk) {
            std::uint8_t last[kBlock];
            MakeFinalBlock(last, plain.data() + n * kBlock, got % kBlock);
            EncryptBlocks(c, cbc, chain, last, coded.data(), 1);
            Botan::secure_scrub_memory(last, sizeof last);
            WriteAll(out, coded.data(), kBlock);
            return;
        }
    }
}

void TLbRijndael::DecryptStreamTo(QIODevice& in, QIODevice& out) const
{
    const Botan::BlockCipher& c = Cipher();
    const bool cbc = mode_ == cmCBC;
    std::uint8_t chain[kBlock] = {};
    // The seed's cipher block is read straight into the chain.
    if (cbc && ReadFully(in, chain, kBlock) != kBlock)
        InvalidFormat();
    // The last block read is held back until the end of the stream shows it is the last.
    std::vector<std::uint8_t> coded(kBlock + kStreamChunk);
    SecureBytes plain(kBlock + kStreamChunk);
    std::size_t held = 0;
    for (;;) {
        const std::size_t got = ReadFully(in, coded.data() + held, kStreamChunk);
        // Only the last read can be short, so a count that is not a whole number of blocks means
        // truncated data.
        if (got % kBlock != 0)
            InvalidFormat();
        if (got == 0)
            break;
        // Every block read except the last is decrypted now. With nothing held and 4096 bytes
        // read, 4080 are written, and the last 16 move to the front to wait.
        const std::size_t ready = held + got - kBlock;
        DecryptBlocks(c, cbc, chain, coded.data(), plain.data(), ready / kBlock);
        WriteAll(out, plain.data(), ready);
        std::memmove(coded.data(), coded.data() + ready, kBlock);
        held = kBlock;
    }
    // No block after the seed means the stream has no final block.
    if (held == 0)
        InvalidFormat();
    DecryptBlocks(c, cbc, chain, coded.data(), plain.data(), 1);
    // The clear bytes before the final block are already written to out when this check fails.
    const std::size_t k = FinalCount(plain.data(), false);
    if (k == kBlock)
        InvalidFormat();
    WriteAll(out, plain.data(), k);
}

namespace {

template <typename Run>
void RunFileToFile(const QString& inFile, const QString& outFile, Run run)
{
    QFile in(inFile);
    if (!in.open(QIODevice::ReadOnly))
        throw CryptoError(QStringLiteral("Cannot open file \"%1\". %2").arg(inFile, in.errorString()).toStdString());
    // The output replaces an existing file only when the whole run succeeded.
    QString error;
    // The callback returns true whenever it returns, so a false result carries AtomicFile's own
    // error text.
    const bool written = AtomicFile::Stream(outFile, AtomicFile::Access::Private, [&](QIODevice& out) {
        run(in, out);
        return true;
    }, &error);
    if (!written)
        throw CryptoError(QStringLiteral("Cannot create file \"%1\". %2").arg(outFile, error).toStdString());
}

} // namespace

void TLbRijndael::EncryptFileTo(const QString& inFile, const QString& outFile) const
{
    // The input is read through a plain QFile, so its bytes are taken exactly as they are on disk.
    RunFileToFile(inFile, outFile, [this](QIODevice& in, QIODevice& out) { EncryptStreamTo(in, out); });
}

void TLbRijndael::DecryptFileTo(const QString& inFile, const QString& outFile) const
{
    RunFileToFile(inFile, outFile, [this](QIODevice& in, QIODevice& out) { DecryptStreamTo(in, out); });
}
