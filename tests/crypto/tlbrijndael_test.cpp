/*
 * Tests TLbRijndael, which takes its key as a prefix of a passphrase digest and encrypts in ECB or
 * CBC mode, against known answers and against TDCP_rijndael as a block-level reference. The forms
 * checked are raw bytes, Base64 text, streams and files. In CBC mode the output starts with an
 * encrypted 16-byte seed block that serves as the IV. In both modes the last block carries a byte
 * count. SeededRandomSource makes random keys and seeds repeatable, and ErrorText turns failures
 * into comparable strings.
 */
#include "cryptotesthelpers.h"

#include "crypto/cryptoerror.h"
#include "crypto/randomsource.h"
#include "crypto/tdcp_blockcipher.h"
#include "crypto/tlbrijndael.h"
#include "crypto/tlbsha1.h"
#include "support/testrandomsources.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// ECipherException is caught first and given a prefix, so a test can tell it apart from a
// CryptoError carrying the same text. A normal return gives "(no error)".
std::string ErrorText(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ECipherException& e) {
        return std::string("ECipherException: ") + e.what();
    } catch (const CryptoError& e) {
        return e.what();
    }
    return "(no error)";
}

// A view of b that stays valid only while b is alive and not resized.
ByteView View(const Bytes& b)
{
    return {b.data(), b.size()};
}

// Copies SecureBytes into a plain vector so gtest can compare and print it.
Bytes ToBytes(const SecureBytes& s)
{
    return Bytes(s.begin(), s.end());
}

// ---- passphrase digest ----------------------------------------------------------------------

TEST(PassphraseDigest, PublishedPrefixOfAbc)
{
    const SecureBytes d = TLbRijndael::PassphraseDigest(AsBytes(std::string_view("abc")));
    // Without a length the digest is 256 bytes. The calls below show that a smaller length
    // shortens it and a larger one is capped at 256.
    ASSERT_EQ(d.size(), 256u);
    EXPECT_EQ(ToHex(d.data(), 16), "2AA17BAA76A4C4CD4B73A5F934B4CC1A");
    // All sixteen blocks, as an independent model of the steps computes them.
    EXPECT_EQ(HexDigest(AsBytes(d)), QStringLiteral("0B8C82A40799DC4F90F61D2AE6B89D4A5A0C4199"));
    EXPECT_EQ(TLbRijndael::PassphraseDigest(AsBytes(std::string_view("abc")), 10).size(), 10u);
    EXPECT_EQ(TLbRijndael::PassphraseDigest(AsBytes(std::string_view("abc")), 1000).size(), 256u);
}

// name becomes the gtest parameter name, so it must be a unique identifier.
struct DigestCase {
    const char* name;
    Bytes input;
    const char* first32;
};

class PassphraseDigestBoundaries : public ::testing::TestWithParam<DigestCase> {};

// Reference values from an independent model of the steps. An empty or 8-byte passphrase
// is finished with eight padding bytes (one extra mix), a 7-byte one with a single byte; the
// 300-byte input wraps the buffer position and XORs bytes 256..299 into the start again.
TEST_P(PassphraseDigestBoundaries, MatchesReference)
{
    // Only the first 32 digest bytes are computed and compared, matching the length of the
    // reference strings.
    EXPECT_EQ(ToHex(TLbRijndael::PassphraseDigest(View(GetParam().input), 32)), GetParam().first32);
}

// The bytes of a C string, without its terminating NUL.
Bytes Text(const char* s)
{
    return Bytes(s, s + std::strlen(s));
}

INSTANTIATE_TEST_SUITE_P(
    Mixing, PassphraseDigestBoundaries,
    ::testing::Values(
        DigestCase{"empty", {}, "0BD132AA831C56AC1F92E61084A342D27E4F9A70B731CA1D0B76A3B9DA8ECE2C"},
        DigestCase{"seven", Text("1234567"), "24FC3CDB60455598E1015696707CC1399B6345ACCE9D9382C15CB4C5E36E9D45"},
        DigestCase{"eight", Text("12345678"), "B71BCCFC7A8C64AAE7E3B7C6716AD7D6A9F5DAD21930DBC2D4965DB7C56E1FE8"},
        DigestCase{"sixteen", Text("0123456789abcdef"),
                   "B0141FA9015030642846394EFE181B3D8E91E1055DC3B4AB265DB3FF6F405689"},
        DigestCase{"p256", Pattern(256), "75ACCF875E34C78C4DB2E9CFBA72700480E1956E5D7CC3274534ABB53150C79D"},
        DigestCase{"p300", Pattern(300), "4A787BEC366E4CA562E55EF736AF6CD381075414CC35B2A8E05619403457BF53"}),
    [](const ::testing::TestParamInfo<DigestCase>& param) { return std::string(param.param.name); });

TEST(TLbRijndael, KeyIsThePrefixOfTheDigestForEachKeySize)
{
    // One 32-byte digest serves all three key sizes, since each key must be a prefix of it.
    const Bytes digest = ToBytes(TLbRijndael::PassphraseDigest(AsBytes(std::string_view("abc")), 32));
    for (const auto& [size, length] : {std::pair{ks128, 16}, std::pair{ks192, 24}, std::pair{ks256, 32}}) {
        TLbRijndael lb(cmECB, size);
        EXPECT_EQ(lb.KeyLength(), length);
        lb.KeyFromPassphrase(AsBytes(std::string_view("abc")));
        // Key() is 32 bytes for every size, with the unused tail zero. A 128-bit key therefore
        // compares as 16 digest bytes followed by 16 zeros.
        Bytes expect(32, 0);
        std::copy_n(digest.begin(), length, expect.begin());
        EXPECT_EQ(ToBytes(lb.Key()), expect);
    }
    TLbRijndael lb;
    EXPECT_EQ(lb.Version(), QStringLiteral("2.07"));
    lb.KeyFromPassphrase(AsBytes(std::string_view("abc")));
    // WipeKey zeroes the key in place and keeps its 32-byte length.
    lb.WipeKey();
    EXPECT_EQ(ToBytes(lb.Key()), Bytes(32, 0));
}

TEST(TLbRijndael, RandomKeyComesFromTheRandomSource)
{
    SeededRandomSource seeded(5);
    TLbRijndael lb(cmECB, ks128);
    // The key must be drawn from the installed source. A second source with the same seed 5
    // reproduces the first 16 bytes, and the rest of the buffer stays zero.
    lb.SetRandomSource(seeded);
    lb.RandomKey();
    SeededRandomSource same(5);
    Bytes expect(32, 0);
    same.Fill(expect.data(), 16);
    EXPECT_EQ(ToBytes(lb.Key()), expect);
}

// ---- text mode ------------------------------------------------------------------------------

TEST(TLbRijndael, EcbTextKnownAnswers)
{
    // AES-256 ECB of the blocks (computed with another AES implementation) in Base64.
    struct Case {
        const char* passphrase;
        const char* text;
        const char* base64;
    };
    // An empty text still yields one full block (24 Base64 characters), because a final block is
    // always written.
    for (const Case c : {Case{"abc", "abc", "UaObYH2bXnRuG+pWcY6JBA=="}, Case{"abc", "", "Ap9cqdqzpKUOj6/eL/BXjQ=="},
                         Case{"passphrase", "The quick brown fox jumps over the lazy dog..",
                              "ErgheVz4yQMY0pw1oRW37KPuw9/8RZLyYQQ2R0ylfnV6fq6eBdm8+gxBWGUQsno+"}}) {
        TLbRijndael lb(cmECB, ks256);
        lb.KeyFromPassphrase(AsBytes(std::string_view(c.passphrase)));
        EXPECT_EQ(lb.EncryptText(AsBytes(std::string_view(c.text))), QLatin1String(c.base64));
        EXPECT_EQ(ToBytes(lb.DecryptText(QString::fromLatin1(c.base64))), Text(c.text));
    }
}

// base64Length is 4 * ceil(bytes / 3), and ending is the exact padding the Base64 text must end
// with.
struct TextCase {
    TLbCipherMode mode;
    std::size_t length;
    qsizetype base64Length;
    const char* ending;
};

class TextMode : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextMode, LengthsAndRoundTrip)
{
    const auto& p = GetParam();
    TLbRijndael lb(p.mode, ks256);
    lb.KeyFromPassphrase(AsBytes(std::string_view("key")));
    Bytes plain = Pattern(p.length, 0x80); // reaches above 127
    const QString text = lb.EncryptText(View(plain));
    EXPECT_EQ(text.size(), p.base64Length);
    // The second check rules out a longer padding run, so "=" cannot really be "==".
    EXPECT_TRUE(text.endsWith(QLatin1String(p.ending)) && !text.endsWith(QLatin1String(p.ending) + u'='));
    EXPECT_EQ(ToBytes(lb.DecryptText(text)), plain);
    // EncryptBytes gives the ECB size from OutputSizeFor, plus one 16-byte seed block in CBC.
    EXPECT_EQ(static_cast<quint64>(lb.EncryptBytes(View(plain)).size()),
              TLbRijndael::OutputSizeFor(p.length) + (p.mode == cmCBC ? 16 : 0));
}

// ECB always adds a block: 16 bytes become 32, which is 44 characters ending in one '='. CBC adds
// the seed: 300 bytes give 304 + 16 = 320 bytes, which is 428 characters, and 320 mod 3 = 2 gives
// one '='.
INSTANTIATE_TEST_SUITE_P(Lengths, TextMode,
                         ::testing::Values(TextCase{cmECB, 0, 24, "=="}, TextCase{cmECB, 1, 24, "=="},
                                           TextCase{cmECB, 15, 24, "=="}, TextCase{cmECB, 16, 44, "="},
                                           TextCase{cmECB, 17, 44, "="}, TextCase{cmECB, 41, 64, ""},
                                           TextCase{cmCBC, 0, 44, "="}, TextCase{cmCBC, 15, 44, "="},
                                           TextCase{cmCBC, 16, 64, ""}, TextCase{cmCBC, 17, 64, ""},
                                           TextCase{cmCBC, 41, 88, "=="}, TextCase{cmCBC, 300, 428, "="}),
                         [](const ::testing::TestParamInfo<TextCase>& param) {
                             return std::string(param.param.mode == cmECB ? "ECB_" : "CBC_")
                                    + std::to_string(param.param.length);
                         });

TEST(TLbRijndael, ChainedFormatIsSeedThenCbcWithTheCountBlock)
{
    // Seed 11 lets a second source below replay the random bytes the encryptor drew.
    SeededRandomSource seeded(11);
    TLbRijndael lb(cmCBC, ks256);
    lb.SetRandomSource(seeded);
    lb.KeyFromPassphrase(AsBytes(std::string_view("abc")));
    const Bytes plain = Pattern(20);
    const Bytes cipher = ToBytes(lb.EncryptBytes(View(plain)));
    // 20 bytes give 32 bytes of data blocks plus the 16-byte seed block, 48 in all.
    ASSERT_EQ(cipher.size(), 48u);

    // Read back with the block component: the first block is the encrypted seed, the rest is
    // plain CBC with that block as IV; the last block holds 4 bytes, zeros and the count 4.
    TDCP_rijndael aes;
    aes.SetupKey(lb.Key().data(), 256, cipher.data());
    Bytes seed(16), body(32);
    aes.DecryptBlock(cipher.data(), seed.data());
    aes.DecryptChained(cipher.data() + 16, body.data(), 32);
    // Only seed bytes 2 to 15 are compared with the first 14 bytes of a source seeded like the
    // encryptor's. Bytes 0 and 1 are not checked.
    Bytes random(14);
    SeededRandomSource(11).Fill(random.data(), random.size());
    EXPECT_EQ(Bytes(seed.begin() + 2, seed.end()), random);
    Bytes expect = plain;
    // The 20 plain bytes are zero-padded to 31, and the final byte is 4, the 20 - 16 bytes used in
    // the last block.
    expect.resize(31, 0);
    expect.push_back(4);
    EXPECT_EQ(body, expect);

    // The seed makes two encryptions of one text differ; both decrypt.
    const QString a = lb.EncryptText(View(plain)), b = lb.EncryptText(View(plain));
    EXPECT_NE(a, b);
    EXPECT_EQ(ToBytes(lb.DecryptText(a)), plain);
    EXPECT_EQ(ToBytes(lb.DecryptText(b)), plain);
}

// A writer may finish the seed block (bytes 2 to 15) with what it alone checks; the text reads
// as any other.
TEST(TLbRijndael, ASeedWriterFinishesTheSeedBlockAndTheTextReadsAsBefore)
{
    // This writer records the plaintext it is handed and fills the block with values that depend
    // on the plain length, so the test can check both.
    struct Writer final : TLbRijndael::SeedWriter {
        mutable Bytes seen;
        // seen is mutable because Write is const.
        void Write(std::uint8_t (&block)[16], ByteView plain) const override
        {
            seen.assign(plain.begin(), plain.end());
            for (std::size_t i = 0; i < 16; ++i)
                block[i] = static_cast<std::uint8_t>(0xA0 + i + plain.size());
        }
    };
    TLbRijndael lb(cmCBC, ks256);
    lb.KeyFromPassphrase(AsBytes(std::string_view("abc")));
    TDCP_rijndael aes;
    // No IV is needed here, because only the first block is decrypted, on its own.
    aes.SetupKey(lb.Key().data(), 256, nullptr);
    // The lengths cover empty input, a partial block, an exact block, a block and a bit, and many
    // blocks.
    for (const std::size_t length : {0u, 5u, 16u, 20u, 600u}) {
        SCOPED_TRACE(length);
        const Bytes plain = Pattern(length);
        const Writer writer;
        const QString text = lb.EncryptText(View(plain), &writer);
        // The writer must see the whole plaintext, even when it is empty.
        EXPECT_EQ(writer.seen, plain);
        EXPECT_EQ(ToBytes(lb.DecryptText(text)), plain);
        // Undoing the Base64 exposes the raw first block, which is the encrypted seed.
        const QByteArray raw = QByteArray::fromBase64(text.toLatin1());
        Bytes seed(16);
        aes.DecryptBlock(reinterpret_cast<const std::uint8_t*>(raw.constData()), seed.data());
        for (std::size_t i = 2; i < 16; ++i)
            EXPECT_EQ(seed[i], static_cast<std::uint8_t>(0xA0 + i + length)) << i;
    }
}

TEST(TLbRijndael, DecryptTextErrors)
{
    TLbRijndael ecb(cmECB, ks256), cbc(cmCBC, ks256);
    ecb.KeyFromPassphrase(AsBytes(std::string_view("k")));
    cbc.KeyFromPassphrase(AsBytes(std::string_view("k")));
    const QString good = ecb.EncryptText(AsBytes(std::string_view("hello")));
    const std::string badFormat = "ECipherException: Invalid file format";
    const std::string badChar = "Invalid Base64 Character";

    // A last block whose count byte is 200 (as a wrong key may give) is damaged, not read on.
    TDCP_rijndael aes;
    // The block is encrypted with ecb's own key, so it decrypts and only its count is wrong.
    aes.SetupKey(ecb.Key().data(), 256);
    Bytes block(16, 0x41);
    block[15] = 200;
    aes.EncryptBlock(block.data(), block.data());
    // Sixteen bytes give 24 Base64 characters.
    const QString badCount = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(block.data()), 16).toBase64());

    struct Case {
        const TLbRijndael* lb;
        QString text;
        std::string error;
    };
    // Format errors come as ECipherException and carry the prefix. Character errors come as
    // another CryptoError, so ErrorText returns their bare text.
    const Case cases[] = {
        {&ecb, QString(), badFormat},                                // empty
        {&ecb, QStringLiteral("AAAAAAAAAAA="), badFormat},           // 8 bytes, less than a block
        {&ecb, good.left(20) + QStringLiteral("AAAAAAAA"), badFormat}, // 21 bytes, not whole blocks
        {&cbc, ecb.EncryptText({}), badFormat},                      // CBC needs two blocks
        {&ecb, badCount, badFormat},
        {&ecb, good.left(8) + u' ' + good.mid(9), badChar},          // blank
        {&ecb, good.left(8) + u'\n' + good.mid(9), badChar},         // line break
        {&ecb, good.left(8) + u'-' + good.mid(9), badChar},          // in "+".."z", not Base64
        {&ecb, good.left(8) + u'[' + good.mid(9), badChar},
        {&ecb, good.left(8) + QChar(0xE9) + good.mid(9), badChar},   // above "z"
        {&ecb, good + QStringLiteral("A"), badChar},                 // not a multiple of four
        {&ecb, QStringLiteral("=AAA") + good.mid(4), badChar},       // padding in first place
        {&ecb, good.left(22) + QStringLiteral("=A"), badChar},       // "=" then a character
        {&ecb, QStringLiteral("AA==") + good, badChar},              // padding before the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // c.lb points to const, so DecryptText must be callable on a const object.
        EXPECT_EQ(ErrorText([&] { c.lb->DecryptText(c.text); }), c.error);
    }
}

// ---- streams and files ----------------------------------------------------------------------

class StreamFormat : public ::testing::TestWithParam<std::tuple<TLbCipherMode, std::size_t>> {};

TEST_P(StreamFormat, StreamsWriteWhatTheBytesFormWritesAndReadItBack)
{
    const auto [mode, size] = GetParam();
    // Two sources share seed 3: one feeds the stream, and the other replays the same values for
    // EncryptBytes.
    SeededRandomSource seeded(3), again(3);
    TLbRijndael lb(mode, ks256);
    lb.SetRandomSource(seeded);
    lb.KeyFromPassphrase(AsBytes(std::string_view("stream")));
    const Bytes plain = Pattern(size);
    const QByteArray prefix("skip me");

    QBuffer in, coded, out;
    in.setData(prefix + QByteArray(reinterpret_cast<const char*>(plain.data()), static_cast<qsizetype>(size)));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly) && coded.open(QIODevice::WriteOnly) && out.open(QIODevice::WriteOnly));
    in.seek(prefix.size()); // starts at the current position
    lb.EncryptStreamTo(in, coded);
    lb.SetRandomSource(again);
    const Bytes expect = ToBytes(lb.EncryptBytes(View(plain)));
    // ECB output has no seed block, so the stream must match EncryptBytes byte for byte.
    if (mode == cmECB) {
        EXPECT_EQ(ToHex(coded.data()), ToHex(expect));
    } else {
        // Seed bytes 0 and 1 come from the clock, and every later block depends on them.
        ASSERT_EQ(static_cast<std::size_t>(coded.data().size()), expect.size());
        EXPECT_EQ(ToBytes(lb.DecryptBytes(AsBytes(coded.data()))), plain);
    }

    // Reopening the buffer read-only starts reading at position 0, so decryption sees the whole
    // ciphertext.
    coded.close();
    ASSERT_TRUE(coded.open(QIODevice::ReadOnly));
    lb.DecryptStreamTo(coded, out);
    EXPECT_EQ(out.data(), QByteArray(reinterpret_cast<const char*>(plain.data()), static_cast<qsizetype>(size)));

    // A stream cut inside a block, or with no block at all, is not a cipher stream.
    for (const qsizetype cut : {qsizetype{0}, qsizetype{15}, coded.data().size() - 1}) {
        QBuffer truncated, sink;
        truncated.setData(coded.data().left(cut));
        ASSERT_TRUE(truncated.open(QIODevice::ReadOnly) && sink.open(QIODevice::WriteOnly));
        EXPECT_EQ(ErrorText([&] { lb.DecryptStreamTo(truncated, sink); }),
                  "ECipherException: Invalid file format");
    }
}

// Sizes run from empty through single-block edges up to and past 4096, and both modes are tried
// with each size.
INSTANTIATE_TEST_SUITE_P(Sizes, StreamFormat,
                         ::testing::Combine(::testing::Values(cmECB, cmCBC),
                                            ::testing::Values(0, 15, 16, 4095, 4096, 4097, 10000)));

TEST(TLbRijndael, FilesRoundTripAndAFailedRunKeepsTheOldOutput)
{
    QTemporaryDir dir;
    const QString plainPath = dir.filePath(QStringLiteral("plain")), codedPath = dir.filePath(QStringLiteral("coded")),
                  backPath = dir.filePath(QStringLiteral("back"));
    const Bytes plain = Pattern(5000);
    {
        QFile f(plainPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(plain.data()), static_cast<qint64>(plain.size()));
    }
    TLbRijndael lb(cmCBC, ks256);
    lb.KeyFromPassphrase(AsBytes(std::string_view("file")));
    lb.EncryptFileTo(plainPath, codedPath);
    // In CBC, 5000 bytes round down to 4992, then gain one count block and one seed block: 4992 +
    // 32 = 5024.
    EXPECT_EQ(QFileInfo(codedPath).size(), 5000 / 16 * 16 + 32);
    lb.DecryptFileTo(codedPath, backPath);
    QFile back(backPath);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), QByteArray(reinterpret_cast<const char*>(plain.data()), 5000));
    back.close();

    // Decrypting a plain file (not a multiple of the block) fails and leaves "back" as it was.
    {
        QFile odd(plainPath);
        ASSERT_TRUE(odd.open(QIODevice::Append));
        // One extra byte makes the file 5001 bytes, which is not a whole number of blocks.
        odd.write("x");
    }
    EXPECT_THROW(lb.DecryptFileTo(plainPath, backPath), ECipherException);
    // back still holds its 5000 decrypted bytes: the failed run must neither replace nor truncate
    // it.
    EXPECT_EQ(QFileInfo(backPath).size(), 5000);
    // A missing input file raises CryptoError.
    EXPECT_THROW(lb.EncryptFileTo(dir.filePath(QStringLiteral("missing")), backPath), CryptoError);
}

TEST(TLbRijndael, OutputSizeForIsTheElectronicCodeBookSize)
{
    // The output size is n rounded down to a block plus one more block: 15 gives 16, 16 gives 32,
    // and 1 MiB gives 1 MiB + 16.
    for (const auto& [n, expect] : {std::pair<quint64, quint64>{0, 16}, {15, 16}, {16, 32}, {17, 32}, {1u << 20, (1u << 20) + 16}})
        EXPECT_EQ(TLbRijndael::OutputSizeFor(n), expect);
}

} // namespace
