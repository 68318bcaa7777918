/*
 * Checks two SHA-1 components and the HexDigest helper against FIPS 180 known answers. TDCP_sha1
 * streams: StartDigest, then Feed calls, then FinishDigest, which ends the session. TLbSHA1
 * digests a whole text, buffer, stream or file in one call. Results are compared as upper-case hex
 * and with each other. Feeding or finishing outside a session must raise CryptoError with a fixed
 * message.
 */
#include "cryptotesthelpers.h"

#include "foundation/cp1252codec.h"
#include "crypto/cryptoerror.h"
#include "crypto/tdcp_sha1.h"
#include "crypto/tlbsha1.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One known-answer vector: the message text and its expected digest as upper-case hex.
struct DigestCase {
    std::string message;
    const char* hex;
};

class Sha1KnownAnswer : public ::testing::TestWithParam<DigestCase> {};

// FIPS 180 examples and the padding boundaries: 55 bytes fit one final block, 56 and 64 need two.
TEST_P(Sha1KnownAnswer, BothComponentsAndHexDigestAgree)
{
    const auto& v = GetParam();
    const ByteView text = AsBytes(v.message);

    TDCP_sha1 streaming;
    streaming.StartDigest();
    // Feeding two halves checks that state carries across calls. "abc" splits into 1 and 2 bytes,
    // and the empty message feeds two empty spans.
    streaming.FeedText(text.first(text.size() / 2));
    streaming.FeedText(text.subspan(text.size() / 2));
    Sha1Digest a{};
    streaming.FinishDigest(a.data());
    // FinishDigest closes the session, so the next message needs StartDigest again.
    EXPECT_FALSE(streaming.Started());

    TLbSHA1 oneShot;
    oneShot.DigestText(text);
    Sha1Digest b{};
    oneShot.CopyDigest(b.data());

    EXPECT_EQ(ToHex(a), v.hex);
    EXPECT_EQ(b, a);
    EXPECT_EQ(HexDigest(text).toStdString(), v.hex);
}

INSTANTIATE_TEST_SUITE_P(
    Fips180, Sha1KnownAnswer,
    ::testing::Values(DigestCase{"abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
                      DigestCase{"", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
                      DigestCase{"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                                 "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
                      DigestCase{std::string(55, 'a'), "C1C8BBDC22796E28C0E15163D20899B65621D65A"},
                      DigestCase{std::string(56, 'a'), "C2DB330F6083854C99D4B5BFB6E8F29F201BE699"},
                      DigestCase{std::string(64, 'a'), "0098BA824B5C16427BD7A1122A5A442A25EC644D"}));

TEST(Sha1, HexDigestTakesWindows1252Bytes)
{
    // Cp1252Codec maps U+20AC to the single byte 0x80, so the digest covers one byte, not a
    // multi-byte UTF-8 sequence.
    const QByteArray euro = Cp1252Codec::Encode(QString(QChar(0x20AC)));
    ASSERT_EQ(euro, QByteArray("\x80"));
    EXPECT_EQ(HexDigest(AsBytes(euro)), QStringLiteral("C78EBD3C85A39A596D9F5CFD2B8D240BC1B9C125"));
    // An empty span gives an empty string.
    EXPECT_EQ(HexOfBytes({}), QString());
    const std::uint8_t bytes[] = {0x00, 0x0A, 0xF0, 0xFF};
    // Each byte becomes two upper-case digits with leading zeros kept, so 0x0A is "0A".
    EXPECT_EQ(HexOfBytes(bytes), QStringLiteral("000AF0FF"));
}

TEST(Sha1, FeedingOrFinishingWithoutStartRaises)
{
    TDCP_sha1 sha;
    // Passes only on CryptoError with exactly this text. A normal return records a failure, and
    // any other exception type propagates to gtest.
    const auto expectNotInitialized = [](auto&& f) {
        try {
            f();
            ADD_FAILURE() << "no error";
        } catch (const CryptoError& e) {
            EXPECT_STREQ(e.what(), "SHA1: Not initialized");
        }
    };
    std::uint8_t out[20];
    expectNotInitialized([&] { sha.FeedBytes("x", 1); });
    expectNotInitialized([&] { sha.FeedText({}); });
    expectNotInitialized([&] { sha.FinishDigest(out); });

    sha.StartDigest();
    sha.FeedText(AsBytes(std::string_view("abc")));
    sha.FinishDigest(out);
    // A second FinishDigest without a fresh StartDigest must fail just as the first misuse did.
    expectNotInitialized([&] { sha.FinishDigest(out); });

    // WipeState drops a message half fed.
    sha.StartDigest();
    sha.FeedText(AsBytes(std::string_view("junk")));
    // Restarting while "junk" is pending must discard it, so the result equals the plain "abc"
    // answer.
    sha.StartDigest();
    sha.FeedText(AsBytes(std::string_view("abc")));
    sha.FinishDigest(out);
    EXPECT_EQ(ToHex(out, 20), "A9993E364706816ABA3E25717850C26C9CD0D89D");
}

TEST(Sha1, StreamDigestStartsAtThePositionAndFileDigestReadsTheFile)
{
    const QByteArray data = QByteArray("xyz") + QByteArray(3000, 'q');
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    // DigestStream begins at the device's current position, so after seeking past "xyz" it must
    // equal DigestBuffer over bytes 3 onward.
    buffer.seek(3);
    TLbSHA1 sha;
    sha.DigestStream(buffer);
    const Sha1Digest fromStream = sha.Digest();
    sha.DigestBuffer(data.constData() + 3, static_cast<std::size_t>(data.size() - 3));
    EXPECT_EQ(sha.Digest(), fromStream);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.bin"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    f.close();
    sha.DigestFile(path);
    // The file digest must equal HexDigest of the same 3003 bytes held in memory.
    EXPECT_EQ(HexOfBytes(sha.Digest()), HexDigest(AsBytes(data)));
    // A path that cannot be opened raises CryptoError instead of yielding a digest.
    EXPECT_THROW(sha.DigestFile(dir.filePath(QStringLiteral("missing"))), CryptoError);
}

} // namespace
