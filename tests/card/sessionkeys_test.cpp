#include "cardfixture.h"

#include "crypto/cryptoerror.h"
#include "crypto/randomsource.h"
#include "crypto/tlbsha1.h"
#include "support/testrandomsources.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

QByteArray Bytes(const SecureBytes& s) { return QByteArray(reinterpret_cast<const char*>(s.data()), qsizetype(s.size())); }

} // namespace

TEST(SessionKeys, PoolHas187SingleByteEntriesWithTheApostropheTwice)
{
    const QByteArray& pool = SessionKeys::List_mia();
    ASSERT_EQ(pool.size(), 187);
    EXPECT_TRUE(pool.startsWith("1234567890abc"));
    EXPECT_EQ(pool.count('\''), 2);
    QSet<char> distinct(pool.begin(), pool.end());
    EXPECT_EQ(distinct.size(), 186);
    EXPECT_FALSE(pool.contains(' '));
}

TEST(SessionKeys, MadeValuesHaveTheirSizesAndDifferEachTime)
{
    CardComponents c;
    EXPECT_EQ(c.keys.WrappedSessionKey.size(), 88); // 41 bytes under cmCBC
    EXPECT_EQ(c.keys.WrappedSessionPassphrase.size(), 152); // 91 bytes under cmCBC
    const QString first = c.keys.WrappedSessionKey;
    ASSERT_TRUE(c.keys.MakeSessionKey());
    EXPECT_NE(c.keys.WrappedSessionKey, first);
    c.Rinpas.KeyFromPassphrase(AsBytes(std::string_view("test session secret")));
    const SecureBytes clear = c.Rinpas.DecryptText(c.keys.WrappedSessionKey);
    ASSERT_EQ(clear.size(), 41u);
    for (std::uint8_t b : clear)
        EXPECT_TRUE(SessionKeys::List_mia().contains(static_cast<char>(b)));

    // A failure while making a key keeps the previous one.
    const QString kept = c.keys.WrappedSessionKey;
    FailingRandomSource failing;
    c.Rin1.SetRandomSource(failing);
    EXPECT_FALSE(c.keys.MakeSessionKey());
    c.Rin1.SetRandomSource(RandomSource::System());
    EXPECT_EQ(c.keys.WrappedSessionKey, kept);
}

TEST(SessionKeys, MasterPassphraseWrapAndMatch)
{
    CardComponents c;
    EXPECT_FALSE(c.keys.MatchMasterPassphrase(AsBytes(std::string_view("Abcde"))));
    c.keys.WrapMasterPassphrase(AsBytes(std::string_view("Abcde")));
    EXPECT_TRUE(c.keys.MatchMasterPassphrase(AsBytes(std::string_view("Abcde"))));
    EXPECT_FALSE(c.keys.MatchMasterPassphrase(AsBytes(std::string_view("abcde"))));
    EXPECT_FALSE(c.keys.MatchMasterPassphrase(AsBytes(std::string_view("Abcd"))));
    EXPECT_EQ(Bytes(c.keys.UnwrapMasterPassphrase()), HexDigest(AsBytes(std::string_view("Abcde"))).toLatin1() + "Abcde");

    // Re-encryptions replace the session key, never the session passphrase.
    QList<EntryRecord> none;
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(c.keys.ReencryptPasswords(none).ok);
    EXPECT_TRUE(c.keys.MatchMasterPassphrase(AsBytes(std::string_view("Abcde"))));

    c.keys.ForgetMasterPassphrase();
    EXPECT_TRUE(c.keys.WrappedMasterPassphrase.isEmpty());
    EXPECT_FALSE(c.keys.MatchMasterPassphrase(AsBytes(std::string_view("Abcde"))));
}

TEST(SessionKeys, FiftyReencryptionsKeepEveryPassword)
{
    CardComponents c;
    CardModel card = MakeCard(c.keys, 5, 30, false);
    const int counter = c.keys.reencryptionCount;
    QSet<QString> keysSeen{c.keys.WrappedSessionKey};
    for (int run = 0; run < 50; ++run) {
        const QString before = card.records[0].Field(Password);
        ASSERT_TRUE(c.keys.ReencryptPasswords(card.records).ok);
        EXPECT_NE(card.records[0].Field(Password), before);
        keysSeen.insert(c.keys.WrappedSessionKey);
    }
    EXPECT_EQ(keysSeen.size(), 51);
    EXPECT_EQ(c.keys.reencryptionCount, counter + 50);
    EXPECT_TRUE(c.keys.lastReencryption.isValid());
    for (int i = 0; i < card.records.size(); ++i)
        EXPECT_EQ(Bytes(c.keys.DecryptPassword(card.records[i].Field(Password))), ClearPassword(i).toLatin1());

    // With no records a new key is still made and counted.
    QList<EntryRecord> none;
    const QString key = c.keys.WrappedSessionKey;
    ASSERT_TRUE(c.keys.ReencryptPasswords(none).ok);
    EXPECT_NE(c.keys.WrappedSessionKey, key);
    EXPECT_EQ(c.keys.reencryptionCount, counter + 51);
}

TEST(SessionKeys, AFailedReencryptionChangesNothing)
{
    CardComponents c;
    CardModel card = MakeCard(c.keys, 3, 12, false);
    card.records[7].SetField(Password, "not base64!");
    const auto records = card.records;
    const QString key = c.keys.WrappedSessionKey;
    const int counter = c.keys.reencryptionCount;

    ReencryptResult r = c.keys.ReencryptPasswords(card.records);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.damagedRecord, 7);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(card.records, records);
    EXPECT_EQ(c.keys.WrappedSessionKey, key);
    EXPECT_EQ(c.keys.reencryptionCount, counter);

    // A failure to make the new key, after every password was decrypted.
    card.records = MakeCard(c.keys, 3, 12, false).records;
    const auto good = card.records;
    FailingRandomSource failing(5);
    for (TLbRijndael* component : {&c.Rin1, &c.Rinpas, &c.Lbrd})
        component->SetRandomSource(failing);
    r = c.keys.ReencryptPasswords(card.records);
    for (TLbRijndael* component : {&c.Rin1, &c.Rinpas, &c.Lbrd})
        component->SetRandomSource(RandomSource::System());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.damagedRecord, -1);
    EXPECT_EQ(card.records, good);
    EXPECT_EQ(c.keys.WrappedSessionKey, key);
    for (int i = 0; i < card.records.size(); ++i)
        EXPECT_EQ(Bytes(c.keys.DecryptPassword(card.records[i].Field(Password))), ClearPassword(i).toLatin1());
}

TEST(SessionKeys, VisitingEveryPasswordMarksTheDamagedOnesOnly)
{
    CardComponents c;
    CardModel card = MakeCard(c.keys, 2, 6, false);
    card.records[2].SetField(Password, "not base64!");
    std::vector<QByteArray> seen;
    c.keys.VisitClearPasswords(card.records, [&](int record, const SecureBytes* clear) {
        EXPECT_EQ(record, static_cast<int>(seen.size()));
        seen.push_back(clear ? Bytes(*clear) : QByteArray("<damaged>"));
    });
    ASSERT_EQ(seen.size(), std::size_t(card.records.size()));
    for (int i = 0; i < card.records.size(); ++i)
        EXPECT_EQ(seen[std::size_t(i)], i == 2 ? QByteArray("<damaged>") : ClearPassword(i).toLatin1()) << i;

    // A session key that does not unwrap leaves every password unread, and nothing throws.
    c.keys.WrappedSessionKey = QStringLiteral("AAAA");
    int visited = 0;
    c.keys.VisitClearPasswords(card.records, [&](int, const SecureBytes* clear) {
        EXPECT_EQ(clear, nullptr);
        ++visited;
    });
    EXPECT_EQ(visited, card.records.size());
}
