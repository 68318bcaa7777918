/*
 * Tests the Windows-1252 codec: each of the 256 byte values decodes and encodes back unchanged,
 * sample code points map to their single bytes both ways, and characters outside the code page are
 * refused.
 */
#include "foundation/cp1252codec.h"

#include <gtest/gtest.h>

TEST(Cp1252Codec, EveryByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = Cp1252Codec::Decode(all);
    // One character per byte, so decoding neither adds nor drops anything.
    ASSERT_EQ(text.size(), 256);
    bool ok = false;
    EXPECT_EQ(Cp1252Codec::Encode(text, &ok), all);
    EXPECT_TRUE(ok);
}

TEST(Cp1252Codec, KnownCharacters)
{
    struct Case { char16_t ch; unsigned char byte; };
    for (const Case c : {Case{0x20AC, 0x80}, Case{0x2122, 0x99}, Case{0x00E9, 0xE9}, Case{0x0178, 0x9F},
                         Case{u'A', 0x41}}) {
        EXPECT_EQ(Cp1252Codec::Encode(QString(QChar(c.ch))), QByteArray(1, static_cast<char>(c.byte)));
        EXPECT_EQ(Cp1252Codec::Decode(QByteArray(1, static_cast<char>(c.byte))), QString(QChar(c.ch)));
    }
}

TEST(Cp1252Codec, RefusesCharactersOutsideTheCodePage)
{
    bool ok = true;
    // An unencodable character becomes '?' and clears ok while the rest still encode;
    // FirstUnencodable returns the first such character by position.
    EXPECT_EQ(Cp1252Codec::Encode(QStringLiteral("a\u0416b"), &ok), QByteArray("a?b"));
    EXPECT_FALSE(ok);
    EXPECT_FALSE(Cp1252Codec::CanEncode(QStringLiteral("\u4E2D")));
    EXPECT_EQ(Cp1252Codec::FirstUnencodable(QStringLiteral("ab\u0416\u4E2D")), QChar(0x0416));
    EXPECT_TRUE(Cp1252Codec::CanEncode(QStringLiteral("\u20AC\u00FF")));
}
