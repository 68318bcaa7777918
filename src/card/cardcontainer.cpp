/*
 * Builds and checks the card container. A master key becomes a passphrase (its hex digest followed
 * by the key bytes), and the passphrase becomes a 32-byte key block through repeated Lbr1
 * encryption and SHA-1. That key block keys a block cipher, and encrypted under itself it forms
 * the check block. Opening matches the check block against each cipher and leaves the matching one
 * keyed, so DecryptCardText must run next on that same instance.
 */
#include "card/cardcontainer.h"

#include "crypto/tdcp_blockcipher.h"
#include "crypto/tdcp_sha1.h"
#include "crypto/tencodedstream.h"
#include "crypto/tlbrijndael.h"
#include "crypto/tlbsha1.h"

#include <algorithm>

TDCP_blockcipher& CardCiphers::ByNumber(int number) const
{
    // Only 1 and 2 pick another cipher; 0, -1 or 7 all give Rijndael.
    switch (number) {
    case 1:
        return twofish1;
    case 2:
        return blowfish1;
    default:
        return rijndael1;
    }
}

SecureBytes CardContainer::MasterPassphrase(ByteView masterKey)
{
    const QByteArray hex = HexDigest(masterKey).toLatin1();
    SecureBytes out(AsBytes(hex).begin(), AsBytes(hex).end());
    out.insert(out.end(), masterKey.begin(), masterKey.end());
    return out;
}

SecureBytes CardContainer::DeriveCardKey(TLbRijndael& Lbr1, ByteView masterPassphrase, int rounds)
{
    Lbr1.KeyFromPassphrase(masterPassphrase);
    QString s;
    // At least one round runs, so rounds of 0 or -5 still make the text once; each round's text is
    // wiped before the next replaces it, and only the last one is hashed.
    for (int i = 0; i < std::max(rounds, 1); ++i) {
        SecureWipe(s);
        s = Lbr1.EncryptText(masterPassphrase);
    }
    QByteArray sBytes = s.toLatin1();
    SecureWipe(s);

    // SHA-1 fills the first 20 of the 32 bytes, so the last 12 keep the 0xFF they start with.
    SecureBytes keyBlock(kCheckBlockSize, 0xFF);
    TDCP_sha1 sha;
    sha.StartDigest();
    sha.FeedText(AsBytes(sBytes));
    sha.FinishDigest(keyBlock.data());
    SecureWipe(sBytes);
    return keyBlock;
}

CardContainer::CheckBlock CardContainer::MakeCheckBlock(TDCP_blockcipher& cipher, ByteView keyBlock)
{
    // The key size is capped at 256 bits: a cipher whose maximum is 448 is keyed with 256, one
    // whose maximum is 128 with 128. keyBlock must hold at least 32 bytes.
    const int bits = cipher.MaxKeySize() >= 256 ? 256 : cipher.MaxKeySize();
    cipher.SetupKey(keyBlock.data(), bits);
    CheckBlock block{};
    std::copy_n(keyBlock.begin(), kCheckBlockSize, block.begin());
    cipher.EncryptChained(block.data(), block.data(), block.size());
    cipher.RestartChain();
    return block;
}

void CardContainer::EncryptCardBody(TDCP_blockcipher& cipher, std::span<std::uint8_t> body)
{
    // Pieces of at most 8192 bytes continue one chain, so a 20000-byte body goes as 8192, 8192 and
    // 3616.
    for (std::size_t at = 0; at < body.size(); at += kChunkSize) {
        const std::size_t n = std::min(kChunkSize, body.size() - at);
        cipher.EncryptChained(body.data() + at, body.data() + at, n);
    }
    cipher.WipeKey();
}

void CardContainer::DecryptCardBody(TDCP_blockcipher& cipher, std::span<std::uint8_t> body)
{
    for (std::size_t at = 0; at < body.size(); at += kChunkSize) {
        const std::size_t n = std::min(kChunkSize, body.size() - at);
        cipher.DecryptChained(body.data() + at, body.data() + at, n);
    }
    cipher.WipeKey();
}

void CardContainer::EncryptCardText(TDCP_blockcipher& cipher, std::span<std::uint8_t> text)
{
    for (std::size_t at = 0; at < text.size(); at += kChunkSize) {
        const auto piece = text.subspan(at, std::min(kChunkSize, text.size() - at));
        // Scrambling comes before encryption here and after decryption in DecryptCardText; the two
        // orders must stay mirrored.
        TEncodedStream::ScrambleInPlace(piece);
        cipher.EncryptChained(piece.data(), piece.data(), piece.size());
    }
    cipher.WipeKey();
}

void CardContainer::DecryptCardText(TDCP_blockcipher& cipher, std::span<std::uint8_t> body)
{
    for (std::size_t at = 0; at < body.size(); at += kChunkSize) {
        const auto piece = body.subspan(at, std::min(kChunkSize, body.size() - at));
        cipher.DecryptChained(piece.data(), piece.data(), piece.size());
        TEncodedStream::UnscrambleInPlace(piece);
    }
    cipher.WipeKey();
}

int CardContainer::DetectCardCipher(const CardCiphers& ciphers, ByteView masterKey, ByteView checkBlock, int rounds)
{
    if (checkBlock.size() < kCheckBlockSize)
        return -1;
    return MatchCardCipher(ciphers, DeriveCardKey(ciphers.Lbr1, MasterPassphrase(masterKey), rounds), checkBlock);
}

int CardContainer::MatchCardCipher(const CardCiphers& ciphers, ByteView keyBlock, ByteView checkBlock)
{
    if (checkBlock.size() < kCheckBlockSize)
        return -1;
    // All 32 bytes are compared without stopping at the first difference; only a mismatching
    // cipher is wiped, so the returned one stays keyed for the body.
    for (int number = 0; number < 3; ++number) {
        TDCP_blockcipher& cipher = ciphers.ByNumber(number);
        const CheckBlock expected = MakeCheckBlock(cipher, keyBlock);
        std::uint8_t diff = 0;
        for (std::size_t i = 0; i < kCheckBlockSize; ++i)
            diff |= static_cast<std::uint8_t>(expected[i] ^ checkBlock[i]);
        if (diff == 0)
            return number;
        cipher.WipeKey();
    }
    return -1;
}

SecureBytes CardContainer::Seal(const CardCiphers& ciphers, int cipherNumber, ByteView keyBlock, SecureBytes text)
{
    TDCP_blockcipher& cipher = ciphers.ByNumber(cipherNumber);
    const CheckBlock check = MakeCheckBlock(cipher, keyBlock);
    EncryptCardText(cipher, std::span<std::uint8_t>(text.data(), text.size()));
    // The check block goes in front of the encrypted text: a 1000-byte text gives a 1032-byte
    // file.
    text.insert(text.begin(), check.begin(), check.end());
    return text;
}
