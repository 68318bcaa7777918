/*
 * Checks the three TDCP block ciphers against published known-answer vectors and against their own
 * rules. The rules covered are which key sizes are accepted, padded or refused, the default IV and
 * what a wipe leaves, and the error every operation raises without a key. The chained and feedback
 * modes are covered too. Make picks a cipher by name, and ErrorText turns a thrown CryptoError
 * into its message so expectations compare plain strings. The chained mode is compared with
 * ReferenceChained, built from single EncryptBlock calls, over sizes from empty to many blocks
 * plus a tail.
 */
#include "cryptotesthelpers.h"

#include "crypto/cryptoerror.h"
#include "crypto/tdcp_blockcipher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Any name other than Rijndael or Twofish gives Blowfish.
std::unique_ptr<TDCP_blockcipher> Make(const std::string& name)
{
    if (name == "Rijndael")
        return std::make_unique<TDCP_rijndael>();
    if (name == "Twofish")
        return std::make_unique<TDCP_twofish>();
    return std::make_unique<TDCP_blowfish>();
}

// Runs f and returns the CryptoError message it throws, or "(no error)" when it returns normally;
// other exception types pass through.
std::string ErrorText(const std::function<void()>& f)
{
    try {
        f();
    } catch (const CryptoError& e) {
        return e.what();
    }
    return "(no error)";
}

// ---- published known answers ----------------------------------------------------------------

struct KnownAnswer {
    // All four are hex strings; the key's decoded length sets the key size.
    const char* cipher;
    const char* key;
    const char* plain;
    const char* cipherText;
};

class BlockKnownAnswer : public ::testing::TestWithParam<KnownAnswer> {};

TEST_P(BlockKnownAnswer, EncryptAndDecryptBlock)
{
    const auto& v = GetParam();
    auto c = Make(v.cipher);
    const Bytes key = FromHex(v.key), plain = FromHex(v.plain);
    // Key size in bits is eight times the decoded byte count, e.g. 24 bytes give 192.
    c->SetupKey(key.data(), static_cast<int>(key.size() * 8));
    Bytes out(plain.size()), back(plain.size());
    c->EncryptBlock(plain.data(), out.data());
    EXPECT_EQ(ToHex(out), ToHex(FromHex(v.cipherText)));
    // Decrypting the produced ciphertext must give the plaintext back.
    c->DecryptBlock(out.data(), back.data());
    EXPECT_EQ(back, plain);
}

INSTANTIATE_TEST_SUITE_P(
    Published, BlockKnownAnswer,
    ::testing::Values(
        // FIPS-197 appendix C
        KnownAnswer{"Rijndael", "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
                    "69c4e0d86a7b0430d8cdb78070b4c55a"},
        KnownAnswer{"Rijndael", "000102030405060708090a0b0c0d0e0f1011121314151617",
                    "00112233445566778899aabbccddeeff", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        KnownAnswer{"Rijndael", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
                    "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
        // Twofish designers' tables
        KnownAnswer{"Twofish", "00000000000000000000000000000000", "00000000000000000000000000000000",
                    "9f589f5cf6122c32b6bfec2f2ae8c35a"},
        KnownAnswer{"Twofish", "0123456789abcdeffedcba98765432100011223344556677",
                    "00000000000000000000000000000000", "cfd1d2e5a9be9cdf501f13b892bd2248"},
        KnownAnswer{"Twofish", "0123456789abcdeffedcba987654321000112233445566778899aabbccddeeff",
                    "00000000000000000000000000000000", "37527be0052334b89f0cfccae87cfa20"},
        // Blowfish designer's and E. Young's vectors, including a 24-byte key
        KnownAnswer{"Blowfish", "0000000000000000", "0000000000000000", "4ef997456198dd78"},
        KnownAnswer{"Blowfish", "ffffffffffffffff", "ffffffffffffffff", "51866fd5b85ecb8a"},
        KnownAnswer{"Blowfish", "0123456789abcdef", "1111111111111111", "61f9c3802281b096"},
        KnownAnswer{"Blowfish", "f0e1d2c3b4a5968778695a4b3c2d1e0f0011223344556677", "fedcba9876543210",
                    "05044b62fa52d080"}));

TEST(BlockCipher, PublishedCbcAndCfb8WithGivenIv)
{
    // SP 800-38A F.2.5 (CBC-AES256) and F.3.7 (CFB8-AES128).
    TDCP_rijndael aes;
    const Bytes key = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const Bytes iv = FromHex("000102030405060708090a0b0c0d0e0f");
    const Bytes plain = FromHex("6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51"
                                "30c81c46a35ce411e5fbc1191a0a52ef f69f2445df4f9b17ad2b417be66c3710");
    // A given IV replaces the default one; over four full blocks the chained mode is plain CBC, so
    // the published CBC output must match.
    aes.SetupKey(key.data(), 256, iv.data());
    Bytes out(plain.size());
    aes.EncryptChained(plain.data(), out.data(), out.size());
    EXPECT_EQ(ToHex(out), ToHex(FromHex("f58c4c04d6e5f1ba779eabfb5f7bfbd6 9cfc4e967edb808d679f777bc6702c7d"
                                        "39f23369a9d9bacfa530e26304231461 b2eb05e2c39be9fcda6c19078c6a9d1b")));

    const Bytes key128 = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
    const Bytes plain8 = FromHex("6bc1bee22e409f96e93d7e117393172aae2d");
    aes.SetupKey(key128.data(), 128, iv.data());
    Bytes out8(plain8.size());
    // The feedback mode works byte by byte, so 18 bytes, not a block multiple, need no tail
    // handling.
    aes.EncryptFeedback(plain8.data(), out8.data(), out8.size());
    EXPECT_EQ(ToHex(out8), ToHex(FromHex("3b79424c9c0dd436bace9e0ed4586a4f32b9")));
    // Encryption moved the chain past the IV; RestartChain puts it back so decryption starts from
    // the same state.
    aes.RestartChain();
    aes.DecryptFeedback(out8.data(), out8.data(), out8.size());
    EXPECT_EQ(out8, plain8);
}

// ---- key setup ------------------------------------------------------------------------------

TEST(BlockCipher, FixedPropertiesAndUnkeyedStart)
{
    struct Expect {
        const char* name;
        int block, maxKey;
    };
    // Block and key sizes are in bits, and a freshly made cipher is not keyed.
    for (const Expect e : {Expect{"Rijndael", 128, 256}, Expect{"Twofish", 128, 256}, Expect{"Blowfish", 64, 448}}) {
        auto c = Make(e.name);
        EXPECT_EQ(c->Algorithm(), QString::fromLatin1(e.name));
        EXPECT_EQ(c->BlockSize(), e.block);
        EXPECT_EQ(c->MaxKeySize(), e.maxKey);
        EXPECT_FALSE(c->Initialized());
    }
}

TEST(BlockCipher, InvalidKeySizesRaiseAndLeaveUnkeyed)
{
    struct Case {
        const char* cipher;
        int bits;
    };
    const Bytes key(64, 0x11);
    // Refused: zero, negative, not a multiple of eight (255, 4), and one byte above the maximum
    // (264 where 256 is the limit, 456 for Blowfish's 448).
    for (const Case k : {Case{"Rijndael", 0}, Case{"Rijndael", -8}, Case{"Rijndael", 255}, Case{"Rijndael", 264},
                         Case{"Twofish", 0}, Case{"Twofish", -8}, Case{"Twofish", 255}, Case{"Twofish", 264},
                         Case{"Blowfish", 0}, Case{"Blowfish", 4}, Case{"Blowfish", 456}}) {
        SCOPED_TRACE(std::string(k.cipher) + " " + std::to_string(k.bits));
        auto c = Make(k.cipher);
        c->SetupKey(key.data(), 256); // a failed setup also drops an earlier key
        // The message names the cipher and the refused size, e.g. "Twofish: Invalid key size -
        // 255".
        EXPECT_EQ(ErrorText([&] { c->SetupKey(key.data(), k.bits); }),
                  std::string(k.cipher) + ": Invalid key size - " + std::to_string(k.bits));
        EXPECT_FALSE(c->Initialized());
    }
    // 448 bits, Blowfish's maximum, is accepted.
    TDCP_blowfish bf;
    bf.SetupKey(key.data(), 448);
    EXPECT_TRUE(bf.Initialized());
}

TEST(BlockCipher, ShortKeysArePaddedWithZerosAndSetTheRounds)
{
    struct Case {
        const char* cipher;
        int bits;
        std::size_t paddedBytes;
        int rounds;
    };
    // Each size rounds up to 16, 24 or 32 bytes: 8 bits pad to 16 bytes, 136 bits (17 bytes) to
    // 24, 200 bits (25 bytes) to 32; Rijndael's rounds follow the padded size as 10, 12 or 14, and
    // Twofish's 0 is never checked.
    for (const Case k : {Case{"Rijndael", 8, 16, 10}, Case{"Rijndael", 128, 16, 10}, Case{"Rijndael", 136, 24, 12},
                         Case{"Rijndael", 192, 24, 12}, Case{"Rijndael", 200, 32, 14}, Case{"Twofish", 40, 16, 0},
                         Case{"Twofish", 136, 24, 0}, Case{"Twofish", 200, 32, 0}}) {
        SCOPED_TRACE(std::string(k.cipher) + " " + std::to_string(k.bits));
        Bytes key = Pattern(32, 0x21);
        auto shortKey = Make(k.cipher), padded = Make(k.cipher);
        shortKey->SetupKey(key.data(), k.bits);
        // Zeroes every byte past the short key, so the padded setup gets exactly the key the short
        // setup must build internally.
        std::fill(key.begin() + k.bits / 8, key.end(), 0);
        padded->SetupKey(key.data(), static_cast<int>(k.paddedBytes * 8));
        const Bytes block = Pattern(16);
        Bytes a(16), b(16);
        shortKey->EncryptBlock(block.data(), a.data());
        padded->EncryptBlock(block.data(), b.data());
        EXPECT_EQ(a, b);
        // Only Rijndael reports rounds; WipeKey must bring them to 0.
        if (auto* aes = dynamic_cast<TDCP_rijndael*>(shortKey.get())) {
            EXPECT_EQ(aes->Rounds(), k.rounds);
            aes->WipeKey();
            EXPECT_EQ(aes->Rounds(), 0);
        }
    }
}

TEST(BlockCipher, IvIsTheEncryptedAllOnesBlockAndWipeFillsWithOnes)
{
    for (const char* name : {"Rijndael", "Twofish", "Blowfish"}) {
        SCOPED_TRACE(name);
        auto c = Make(name);
        const std::size_t b = static_cast<std::size_t>(c->BlockSize() / 8);
        const Bytes key = Pattern(32);
        // With no IV given, the IV becomes the encryption of an all-0xFF block under the new key,
        // and the chain starts there.
        c->SetupKey(key.data(), 256);
        Bytes ones(b, 0xFF), expect(b);
        c->EncryptBlock(ones.data(), expect.data());
        EXPECT_EQ(Bytes(c->IV().begin(), c->IV().end()), expect);
        EXPECT_EQ(c->ChainValue(), c->IV());

        const Bytes iv = Pattern(b, 0x55);
        // A given IV is taken as it is for both the IV and the chain.
        c->SetupKey(key.data(), 256, iv.data());
        EXPECT_EQ(Bytes(c->IV().begin(), c->IV().end()), iv);
        EXPECT_EQ(Bytes(c->ChainValue().begin(), c->ChainValue().end()), iv);

        // A wipe unkeys the cipher and refills the IV and chain with 0xFF bytes.
        c->WipeKey();
        EXPECT_FALSE(c->Initialized());
        EXPECT_EQ(Bytes(c->IV().begin(), c->IV().end()), ones);
        EXPECT_EQ(Bytes(c->ChainValue().begin(), c->ChainValue().end()), ones);
    }
}

TEST(BlockCipher, EveryCipherOperationNeedsAKey)
{
    for (const char* name : {"Rijndael", "Twofish", "Blowfish"}) {
        auto c = Make(name);
        const Bytes key = Pattern(32);
        c->SetupKey(key.data(), 256);
        // Keyed then wiped, so the test covers the wiped state and not only the never-keyed one.
        c->WipeKey();
        Bytes buf(16, 0x5A);
        const Bytes before = buf;
        const std::string expect = std::string(name) + ": Not initialized";
        // Even a zero-length chained call checks for a key before doing anything.
        const std::vector<std::function<void()>> ops = {
            [&] { c->EncryptBlock(buf.data(), buf.data()); },
            [&] { c->DecryptBlock(buf.data(), buf.data()); },
            [&] { c->EncryptChained(buf.data(), buf.data(), buf.size()); },
            [&] { c->DecryptChained(buf.data(), buf.data(), buf.size()); },
            [&] { c->EncryptChained(buf.data(), buf.data(), 0); },
            [&] { c->EncryptFeedback(buf.data(), buf.data(), buf.size()); },
            [&] { c->DecryptFeedback(buf.data(), buf.data(), buf.size()); },
        };
        for (const auto& op : ops)
            EXPECT_EQ(ErrorText(op), expect);
        // A refused call writes nothing, so the buffer keeps its bytes.
        EXPECT_EQ(buf, before);
        c->RestartChain(); // allowed while unkeyed
    }
}

// ---- chained mode ---------------------------------------------------------------------------

// The chained mode written out block by block with EncryptBlock: CBC over the full blocks,
// then the tail XORed with E(chaining value), the chain left where the last full block put it.
Bytes ReferenceChained(TDCP_blockcipher& c, const Bytes& in, Bytes chain, Bytes* chainAfter)
{
    // b is the block size in bytes, taken from the length of the chain passed in.
    const std::size_t b = chain.size();
    Bytes out(in.size());
    std::size_t i = 0;
    // Each full block is XORed with the chain and encrypted, and that cipher block becomes the
    // next chain value.
    for (; i + b <= in.size(); i += b) {
        Bytes x(b);
        for (std::size_t j = 0; j < b; ++j)
            x[j] = in[i + j] ^ chain[j];
        c.EncryptBlock(x.data(), out.data() + i);
        chain.assign(out.begin() + static_cast<long>(i), out.begin() + static_cast<long>(i + b));
    }
    Bytes pad(b);
    // The tail is XORed with the encryption of the current chain, which is still the IV if no full
    // block ran; the chain is not advanced. For example, 17 bytes under Blowfish give two CBC
    // blocks, then 1 byte XORed with E(second cipher block).
    c.EncryptBlock(chain.data(), pad.data());
    for (std::size_t j = 0; i + j < in.size(); ++j)
        out[i + j] = in[i + j] ^ pad[j];
    *chainAfter = chain;
    return out;
}

struct ChainCase {
    const char* cipher;
    std::size_t size;
};

class ChainedMode : public ::testing::TestWithParam<ChainCase> {};

TEST_P(ChainedMode, MatchesBlockModelRoundTripsAndChunks)
{
    const auto& p = GetParam();
    auto c = Make(p.cipher);
    const std::size_t b = static_cast<std::size_t>(c->BlockSize() / 8);
    const Bytes key = Pattern(32, 0x42);
    c->SetupKey(key.data(), 256);
    const Bytes plain = Pattern(p.size);
    const Bytes iv(c->IV().begin(), c->IV().end());

    Bytes expectChain;
    const Bytes expect = ReferenceChained(*c, plain, iv, &expectChain);

    Bytes out(p.size);
    c->EncryptChained(plain.data(), out.data(), p.size);
    EXPECT_EQ(out, expect);
    EXPECT_EQ(Bytes(c->ChainValue().begin(), c->ChainValue().end()), expectChain);
    // Under one block no full block runs, so the chain stays at the IV.
    if (p.size < b) {
        EXPECT_EQ(c->ChainValue(), c->IV());
    }

    // In place, after RestartChain: the same bytes.
    Bytes inPlace = plain;
    c->RestartChain();
    c->EncryptChained(inPlace.data(), inPlace.data(), p.size);
    EXPECT_EQ(inPlace, expect);

    // Decryption restores, into another buffer and in place, and leaves the same chain.
    Bytes back(p.size);
    c->RestartChain();
    // Decryption also leaves the chain on the last full cipher block, the same as encryption.
    c->DecryptChained(out.data(), back.data(), p.size);
    EXPECT_EQ(back, plain);
    EXPECT_EQ(Bytes(c->ChainValue().begin(), c->ChainValue().end()), expectChain);
    c->RestartChain();
    c->DecryptChained(inPlace.data(), inPlace.data(), p.size);
    EXPECT_EQ(inPlace, plain);

    // Chunks that are multiples of the block size, then any last chunk, equal one call.
    for (const std::size_t chunk : {b, std::size_t{4096}}) {
        Bytes chunked = plain;
        c->RestartChain();
        for (std::size_t at = 0; at < p.size; at += chunk)
            c->EncryptChained(chunked.data() + at, chunked.data() + at, std::min(chunk, p.size - at));
        EXPECT_EQ(chunked, expect);
        c->RestartChain();
        for (std::size_t at = 0; at < p.size; at += chunk)
            c->DecryptChained(chunked.data() + at, chunked.data() + at, std::min(chunk, p.size - at));
        EXPECT_EQ(chunked, plain);
    }
}

std::vector<ChainCase> AllChainCases()
{
    std::vector<ChainCase> cases;
    for (const char* cipher : {"Rijndael", "Twofish", "Blowfish"})
        for (const std::size_t size : {0, 1, 15, 16, 17, 37, 8192, 8193, 40005})
            cases.push_back({cipher, size});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Sizes, ChainedMode, ::testing::ValuesIn(AllChainCases()),
                         [](const ::testing::TestParamInfo<ChainCase>& param) {
                             return std::string(param.param.cipher) + "_" + std::to_string(param.param.size);
                         });

TEST(BlockCipher, TailDoesNotAdvanceTheChain)
{
    // 37 bytes under AES: two CBC blocks, then 5 bytes under E(second cipher block).
    TDCP_rijndael aes;
    const Bytes key = Pattern(32, 9);
    aes.SetupKey(key.data(), 256);
    const Bytes plain = Pattern(37);
    Bytes out(37);
    aes.EncryptChained(plain.data(), out.data(), 37);
    // The chain ends on the second cipher block, bytes 16 to 31 of the output.
    EXPECT_EQ(Bytes(aes.ChainValue().begin(), aes.ChainValue().end()), Bytes(out.begin() + 16, out.begin() + 32));
    Bytes pad(16);
    aes.EncryptBlock(out.data() + 16, pad.data());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(out[32 + i], plain[32 + i] ^ pad[i]);

    // Two short calls in a row use the same key stream.
    Bytes a(5), b(5);
    // The chain still holds that block, so each 5-byte call XORs with the same E(chain) bytes.
    aes.EncryptChained(plain.data(), a.data(), 5);
    aes.EncryptChained(plain.data(), b.data(), 5);
    EXPECT_EQ(a, b);
}

TEST(BlockCipher, FeedbackRoundTripsAndShiftsCipherBytesIntoTheChain)
{
    for (const char* name : {"Rijndael", "Twofish", "Blowfish"}) {
        SCOPED_TRACE(name);
        auto c = Make(name);
        const std::size_t b = static_cast<std::size_t>(c->BlockSize() / 8);
        const Bytes key = Pattern(32, 1);
        c->SetupKey(key.data(), 256);
        const Bytes plain = Pattern(33);
        Bytes t(b);
        // The first keystream block is the encryption of the IV.
        c->EncryptBlock(c->IV().data(), t.data());
        Bytes buf = plain;
        c->EncryptFeedback(buf.data(), buf.data(), buf.size());
        EXPECT_EQ(buf[0], plain[0] ^ t[0]);
        // After 33 bytes, more than one block, the chain holds exactly the last b cipher bytes,
        // because each cipher byte is shifted in.
        EXPECT_EQ(Bytes(c->ChainValue().begin(), c->ChainValue().end()),
                  Bytes(buf.end() - static_cast<long>(b), buf.end()));
        c->RestartChain();
        // Reset first, since encryption left the chain on the cipher bytes.
        c->DecryptFeedback(buf.data(), buf.data(), buf.size());
        EXPECT_EQ(buf, plain);
    }
}

} // namespace
