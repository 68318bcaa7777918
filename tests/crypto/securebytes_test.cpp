/*
 * Tests that SecureWipe empties a QByteArray or QString, zeroes the buffer the object keeps, and
 * leaves the other holder of an implicitly shared copy unchanged.
 */
#include "crypto/securebytes.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(SecureWipe, ZeroesOwnBuffersAndLeavesSharedOnesToTheirOtherHolders)
{
    QByteArray secret("top secret");
    const char* storage = secret.constData();
    SecureWipe(secret);
    EXPECT_TRUE(secret.isEmpty());
    ASSERT_EQ(secret.constData(), storage); // the wiped buffer stays with the array
    EXPECT_TRUE(std::all_of(storage, storage + 10, [](char c) { return c == 0; }));

    QString text = QStringLiteral("passphrase");
    // detach gives the literal a writable buffer of its own, so there is private storage to zero.
    text.detach();
    const QChar* chars = text.constData();
    SecureWipe(text);
    EXPECT_TRUE(text.isEmpty());
    ASSERT_EQ(text.constData(), chars);
    EXPECT_TRUE(std::all_of(chars, chars + 10, [](QChar c) { return c.isNull(); }));

    QByteArray original("shared text");
    QByteArray copy = original;
    SecureWipe(copy);
    EXPECT_TRUE(copy.isEmpty());
    EXPECT_EQ(original, QByteArray("shared text"));
}
