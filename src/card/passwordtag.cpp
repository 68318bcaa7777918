/*
 * Keys an AES-256 CBC-MAC from the session cipher's key and uses it to tag and check the seed
 * block of each password. The constructor hashes a fixed label and the cipher's key with SHA-256
 * into the MAC key. Mac chains over a first block (the seed block's first ten bytes and the clear
 * length), then over the clear bytes. Write stores six bytes of the result in the seed block, and
 * Holds recomputes them and compares.
 */
#include "card/passwordtag.h"

#include <botan/block_cipher.h>
#include <botan/hash.h>
#include <botan/mem_ops.h>

#include <cstring>

namespace {

constexpr std::size_t kBlock = 16;
constexpr char kLabel[] = "Norvella password tag";

} // namespace

PasswordTag::PasswordTag(const TLbRijndael& cipher)
{
    auto hash = Botan::HashFunction::create_or_throw("SHA-256");
    hash->update(reinterpret_cast<const std::uint8_t*>(kLabel), sizeof kLabel);
    hash->update(cipher.Key().data(), static_cast<std::size_t>(cipher.KeyLength()));
    const Botan::secure_vector<std::uint8_t> key = hash->final();
    mac_ = Botan::BlockCipher::create_or_throw("AES-256");
    mac_->set_key(key);
}

PasswordTag::~PasswordTag()
{
    if (mac_)
        mac_->clear();
}

void PasswordTag::Mac(const std::uint8_t (&block)[16], ByteView plain, std::uint8_t (&out)[16]) const
{
    // First block: the seed's counter readings and random bytes, then the clear length, so
    // that no message the MAC takes is the start of another.
    std::memcpy(out, block, kTagAt);
    // Bytes 10 to 15 get the length, low byte first: 20 clear bytes give 20, 0, 0, 0, 0, 0.
    std::uint64_t length = plain.size();
    for (std::size_t i = kTagAt; i < kBlock; ++i, length >>= 8)
        out[i] = static_cast<std::uint8_t>(length);
    mac_->encrypt(out);
    std::size_t at = 0;
    for (; at + kBlock <= plain.size(); at += kBlock) {
        for (std::size_t i = 0; i < kBlock; ++i)
            out[i] ^= plain[at + i];
        mac_->encrypt(out);
    }
    // With 20 clear bytes, one full block leaves 4, which are XORed into out[0..3] as if padded
    // with zeros; an empty password gets only the first block.
    if (at < plain.size()) {
        for (std::size_t i = 0; at + i < plain.size(); ++i)
            out[i] ^= plain[at + i];
        mac_->encrypt(out);
    }
}

void PasswordTag::Write(std::uint8_t (&block)[16], ByteView plain) const
{
    std::uint8_t mac[kBlock];
    Mac(block, plain, mac);
    std::memcpy(block + kTagAt, mac, kTagBytes);
    Botan::secure_scrub_memory(mac, sizeof mac);
}

bool PasswordTag::Holds(const std::uint8_t (&block)[16], ByteView plain) const
{
    std::uint8_t mac[kBlock];
    Mac(block, plain, mac);
    std::uint8_t diff = 0;
    for (std::size_t i = 0; i < kTagBytes; ++i)
        diff |= static_cast<std::uint8_t>(mac[i] ^ block[kTagAt + i]);
    Botan::secure_scrub_memory(mac, sizeof mac);
    return diff == 0;
}
