#pragma once

#include "crypto/securebytes.h"
#include "crypto/tdcp_blockcipher.h"
#include "crypto/tlbrijndael.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// The shared components a card is written and read with (the data module's instances):
// Lbr1 (passphrase AES, cmECB, ks256) for the key derivation and the three block ciphers
// for the check block and the body.
struct CardCiphers {
    TLbRijndael& Lbr1;
    TDCP_blockcipher& rijndael1;
    TDCP_blockcipher& twofish1;
    TDCP_blockcipher& blowfish1;

    // Cipher number 0 Rijndael, 1 Twofish, 2 Blowfish; any other number Rijndael.
    TDCP_blockcipher& ByNumber(int number) const;
};

// Cipher instances of one job of its own (a worker's, a file run's), never the data module's
// shared ones.
struct OwnCardCiphers {
    TLbRijndael Lbr1{cmECB, ks256};
    TDCP_rijndael rijndael1;
    TDCP_twofish twofish1;
    TDCP_blowfish blowfish1;
    CardCiphers View() { return CardCiphers{Lbr1, rijndael1, twofish1, blowfish1}; }
};

// The card container: a 32-byte check block, then the scrambled card text encrypted in one
// CBC chain of the card cipher (no magic, no version, no length). Key files and encrypted
// files use the same container with another key string.
class CardContainer {
public:
    static constexpr std::size_t kCheckBlockSize = 32;
    static constexpr std::size_t kChunkSize = 8192;
    using CheckBlock = std::array<std::uint8_t, kCheckBlockSize>;

    // HexDigest(P) followed by P: the master passphrase of master key P (Windows-1252 bytes).
    static SecureBytes MasterPassphrase(ByteView masterKey);

    // The 32-byte key block: SHA-1 of the Base64 text Lbr1 makes of the master passphrase,
    // then twelve 0xFF bytes. The text is made `rounds` times: a deliberate delay against
    // guessing, not part of the key (a card opens whatever the round setting).
    static SecureBytes DeriveCardKey(TLbRijndael& Lbr1, ByteView masterPassphrase, int rounds);

    // Keys the cipher with the key block (256 bits, no IV) and encrypts the key block under
    // itself in CBC; the chain is restarted afterwards for the body.
    static CheckBlock MakeCheckBlock(TDCP_blockcipher& cipher, ByteView keyBlock);

    // Encrypts the body in place in 8192-byte pieces of one chain, then wipes the key.
    static void EncryptCardBody(TDCP_blockcipher& cipher, std::span<std::uint8_t> body);
    // Decrypts the body in place (the chain continues from MakeCheckBlock), then wipes the key.
    static void DecryptCardBody(TDCP_blockcipher& cipher, std::span<std::uint8_t> body);
    // The same with the card text's scrambling: each piece is scrambled and encrypted, or
    // decrypted and unscrambled, while it is at hand.
    static void EncryptCardText(TDCP_blockcipher& cipher, std::span<std::uint8_t> text);
    static void DecryptCardText(TDCP_blockcipher& cipher, std::span<std::uint8_t> body);

    // Tries Rijndael, Twofish and Blowfish in that order against the file's check block.
    // Returns the cipher number with that cipher keyed for DecryptCardBody, or -1 (wrong key
    // or not a card) with every cipher wiped. The key rounds are spent once.
    static int DetectCardCipher(const CardCiphers& ciphers, ByteView masterKey, ByteView checkBlock, int rounds);
    // The same from a key block DeriveCardKey made (the key rounds already spent).
    static int MatchCardCipher(const CardCiphers& ciphers, ByteView keyBlock, ByteView checkBlock);

    // The whole card file: check block + encrypted body, from the card text (scrambled here).
    // Throws CryptoError when a component fails.
    static SecureBytes Seal(const CardCiphers& ciphers, int cipherNumber, ByteView keyBlock, SecureBytes text);
};
