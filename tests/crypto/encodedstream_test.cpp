/*
 * Tests TEncodedStream, a file device that stores each byte shifted by twice its key and shifts it
 * back when reading. Each test writes through one stream inside its own scope, so that stream is
 * destroyed before a second stream or RawFile reads the file. The raw file is checked against a
 * per-byte offset and against the static Scramble and Unscramble helpers. Reading is checked
 * through buffered lines, an unbuffered short read, a zero-length write and a wrong key.
 */
#include "cryptotesthelpers.h"

#include "crypto/tencodedstream.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Holds all 256 byte values, then CR, LF, NUL and 0xFF, for 260 bytes. The explicit length 4 keeps
// the embedded NUL, where a plain C-string constructor would stop.
QByteArray AllByteValues()
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    return all + QByteArray("\r\n\0\xFF", 4);
}

QByteArray RawFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array, which then fails the size assertion
    // instead of indexing past the end.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets a fresh temporary directory, so the file starts absent. path can use dir because
// members are initialised in declaration order.
class EncodedStream : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("data.txt"));
};

TEST_F(EncodedStream, EveryByteRoundTripsAndTheFileHoldsEachPlusTwiceTheKey)
{
    const QByteArray data = AllByteValues();
    {
        TEncodedStream out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        EXPECT_EQ(out.write(data), data.size());
    }
    EXPECT_EQ(data, AllByteValues()); // the caller's bytes are not changed

    const QByteArray raw = RawFile(path);
    ASSERT_EQ(raw.size(), data.size());
    // The sum is taken in 8 bits, so stored bytes wrap past 0xFF back toward zero.
    const auto offset = static_cast<std::uint8_t>(2 * TEncodedStream::kDefaultKey);
    for (qsizetype i = 0; i < data.size(); ++i)
        ASSERT_EQ(static_cast<std::uint8_t>(raw[i]), static_cast<std::uint8_t>(static_cast<std::uint8_t>(data[i]) + offset));
    // The static helpers must give exactly the file's bytes, so the in-memory and on-disk forms
    // are interchangeable.
    EXPECT_EQ(raw, TEncodedStream::Scramble(data));
    EXPECT_EQ(TEncodedStream::Unscramble(raw), data);

    TEncodedStream in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), data);
}

TEST_F(EncodedStream, LinesReadBackThroughTheBufferedDevice)
{
    {
        TEncodedStream out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // Byte 0x80 checks that a high-bit byte survives the shift. Lines split correctly only if
        // readLine sees the decoded LF.
        out.write("first\r\nsecond \x80\r\n");
    }
    TEncodedStream in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readLine(), QByteArray("first\r\n"));
    EXPECT_EQ(in.readLine(), QByteArray("second \x80\r\n"));
    EXPECT_TRUE(in.atEnd());
}

TEST_F(EncodedStream, ShortReadUnscramblesOnlyWhatItRead)
{
    {
        TEncodedStream out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("0123456789");
    }
    TEncodedStream in(path);
    // Unbuffered makes each read reach the device directly, so the count below is what a single
    // decoding read returned.
    ASSERT_TRUE(in.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    ASSERT_TRUE(in.seek(6));
    char buf[8];
    std::fill(std::begin(buf), std::end(buf), '#');
    // From position 6 only four of the ten bytes remain, so read returns 4 and the last four '#'
    // must stay untouched.
    EXPECT_EQ(in.read(buf, sizeof buf), 4);
    EXPECT_EQ(QByteArray(buf, 8), QByteArray("6789####"));
    // At the end of the file read returns 0, not -1.
    EXPECT_EQ(in.read(buf, sizeof buf), 0);
}

TEST_F(EncodedStream, ZeroByteWriteLeavesTheFileAndAnotherKeyReadsGarbage)
{
    {
        TEncodedStream out(path, 0x10);
        EXPECT_EQ(out.Key(), 0x10);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("abc");
    }
    {
        TEncodedStream again(path);
        ASSERT_TRUE(again.open(QIODevice::ReadWrite));
        // Opening ReadWrite and writing zero bytes must leave the stored bytes as they were, as
        // the raw check below confirms.
        EXPECT_EQ(again.write("", 0), 0);
    }
    // A key of 0x10 shifts by 0x20, so 'a' (0x61) is stored as 0x81 and "abc" as 81 82 83.
    EXPECT_EQ(RawFile(path), QByteArray("\x81\x82\x83"));

    TEncodedStream other(path); // default key
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    // The test relies on the default key differing from 0x10, so the default-key decode cannot
    // give the text back.
    EXPECT_NE(other.readAll(), QByteArray("abc"));
    EXPECT_EQ(TEncodedStream::Unscramble(RawFile(path), 0x10), QByteArray("abc"));
}

TEST_F(EncodedStream, InMemoryHelpersMatchTheStream)
{
    const QByteArray data = AllByteValues();
    Bytes bytes(data.begin(), data.end());
    // The in-place forms on a std::vector must match the QByteArray form byte for byte. Comparing
    // as hex gives readable failure output.
    TEncodedStream::ScrambleInPlace(bytes);
    EXPECT_EQ(ToHex(bytes), ToHex(TEncodedStream::Scramble(data)));
    TEncodedStream::UnscrambleInPlace(bytes);
    EXPECT_EQ(ToHex(bytes), ToHex(data));
    // Opening for writing inside a directory that does not exist must report false.
    EXPECT_FALSE(TEncodedStream(dir.filePath(QStringLiteral("none/x"))).open(QIODevice::WriteOnly));
}

} // namespace
