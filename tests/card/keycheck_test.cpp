// The session-key check as the open dialog meets it: sound cards of every shape open without a
// word, every card this program writes among them, and another writer's card at most until the
// program has saved it; any byte of a password is read, kept and written back, a damaged or
// garbled password is named but written as it was read, and a damaged key line is refused (or,
// rarely, told) but never taken.
#include "cardfixture.h"
#include "passworddraws.h"

#include "card/cardcontainer.h"
#include "card/keyevidence.h"
#include "crypto/randomsource.h"
#include "support/testrandomsources.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

const std::string_view kKey = "Chiave di prova";

QByteArray Bytes(const SecureBytes& s) { return QByteArray(reinterpret_cast<const char*>(s.data()), qsizetype(s.size())); }

// A password of `length` characters a user types or a generator makes (printable ASCII).
QByteArray TypedPassword(RandomSource& random, int length)
{
    QByteArray out;
    for (int i = 0; i < length; ++i)
        out += static_cast<char>(0x20 + random.Below(95));
    return out;
}

class KeyCheckTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    CardComponents c;
    QString Path(const QString& name) const { return dir.filePath(name); }

    // A card of passwords.size() entries holding these clear passwords under a fresh session
    // key, written with the cipher given; its path.
    QString WriteCard(const QList<QByteArray>& passwords, int cipher, const QString& name)
    {
        EXPECT_TRUE(c.keys.MakeSessionKey());
        CardModel card = MakeCard(c.keys, 2, static_cast<int>(passwords.size()), false);
        c.keys.LoadSessionKey();
        for (int i = 0; i < passwords.size(); ++i)
            card.records[i].SetField(Password, c.keys.Lbrd().EncryptText(AsBytes(passwords[i])));
        SecureBytes bytes;
        EXPECT_TRUE(CardFile::SealCard(card, c.keys.WrappedSessionKey, CardContainer::MasterPassphrase(AsBytes(kKey)),
                                       cipher, c.ciphers, 1, bytes).ok());
        const QString path = Path(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())), qint64(bytes.size()));
        return path;
    }

    // The same card as this program writes it: a new card whose entries get their passwords as
    // the entry editor gives them, saved under a new name with the cipher given; its path.
    QString SaveCardOfThisProgram(const QList<QByteArray>& passwords, int cipher, const QString& name)
    {
        c.session.New(GroupModel());
        CardModel card = MakeCard(c.keys, 2, static_cast<int>(passwords.size()), false);
        for (int i = 0; i < passwords.size(); ++i)
            card.records[i].SetField(Password, c.keys.EncryptPassword(AsBytes(passwords[i])));
        c.session.Card() = std::move(card);
        const QString path = Path(name);
        const CardOutcome o = c.session.SaveAs(path, AsBytes(kKey), CardCipherFromNumber(cipher));
        EXPECT_TRUE(o.ok()) << o.detail.toStdString();
        return path;
    }

    // Opens the card as the open dialog does and says what the user would meet: "" when it
    // opens without a word and shows every password as written, else what went wrong. A card
    // that opens (warned or not) is left open, as once the user has agreed.
    QString OpenAndCompare(const QString& path, const QList<QByteArray>& passwords)
    {
        StagedCard staged;
        const CardOutcome o = c.session.Read(path, AsBytes(kKey), staged);
        if (!o.ok())
            return QStringLiteral("refused: ") + o.detail;
        c.session.Commit(std::move(staged));
        QString wrong;
        for (int i = 0; i < passwords.size(); ++i) {
            const std::optional<SecureBytes> clear = c.session.ClearPassword(i);
            if (!clear || Bytes(*clear) != passwords[i])
                wrong += QStringLiteral(" password %1 read wrong;").arg(i);
        }
        if (o.damage.Found())
            return QStringLiteral("warned: ") + o.damage.Describe() + wrong;
        return wrong;
    }

    // The records and key line as the file holds them (no check applied, no mark set).
    CardModel Stored(const QString& path, QString& keyLine)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray file = f.readAll();
        CardModel card;
        int cipher = -1;
        EXPECT_TRUE(CardFile::UnsealCard(AsBytes(file), AsBytes(kKey), c.ciphers, 1, card, keyLine, cipher).ok());
        return card;
    }
};

// The stored form of a password with one bit of its cipher bytes flipped.
QString FlipBit(const QString& stored, int byte, std::uint8_t bit)
{
    QByteArray raw = QByteArray::fromBase64(stored.toLatin1());
    raw[byte] = static_cast<char>(raw[byte] ^ bit);
    return QString::fromLatin1(raw.toBase64());
}

} // namespace

// Cards of 1, 2, 3 and 16 typed passwords, all of one length from 0 to 40, with each cipher:
// every one opens without a warning, no password marked, every password read as it was written.
// A card of one password of 14 or 15 characters (or two of 15) bears few zeros in its final
// blocks; its clear text bears the key out.
TEST_F(KeyCheckTest, EverySoundCardOfTheTableOpensWithoutAWord)
{
    SeededRandomSource random(49);
    QStringList warned;
    for (int cipher = 0; cipher < 3; ++cipher) {
        for (const int count : {1, 2, 3, 16}) {
            for (int length = 0; length <= 40; ++length) {
                QList<QByteArray> passwords;
                for (int i = 0; i < count; ++i)
                    passwords.append(TypedPassword(random, length));
                const QString path = WriteCard(passwords, cipher, QStringLiteral("table.tlq"));
                StagedCard staged;
                const CardOutcome o = c.session.Read(path, AsBytes(kKey), staged);
                const QString card = QStringLiteral("cipher %1, %2 x %3").arg(cipher).arg(count).arg(length);
                if (!o.ok() || o.damage.Found()) {
                    warned << card + QStringLiteral(": ") + (o.ok() ? o.damage.Describe() : o.detail);
                    continue;
                }
                c.session.Commit(std::move(staged));
                for (int i = 0; i < count; ++i) {
                    const std::optional<SecureBytes> clear = c.session.ClearPassword(i);
                    if (!clear || Bytes(*clear) != passwords[i])
                        warned << card + QStringLiteral(": password %1 read wrong").arg(i);
                }
            }
        }
    }
    EXPECT_TRUE(warned.isEmpty()) << warned.size() << " cards:\n" << warned.join(QLatin1Char('\n')).toStdString();
}

// The table of cards this program writes: 1, 2, 3 and 16 passwords of every length from 0 to
// 40, typed (ASCII or on an Italian keyboard), of any Windows-1252 character or of random bytes,
// with each cipher, written as a new card saved under a name. Every one opens without a word and
// shows every password as written: the tags its writer keeps in the passwords' seed blocks bear
// the key out where a short password's own bytes cannot (one of 15 characters drawn from most
// of Windows-1252 bears about as much under a wrong key as under the sound one).
TEST_F(KeyCheckTest, EveryCardThisProgramWritesOpensWithoutAWord)
{
    SeededRandomSource random(61);
    QStringList warned;
    qint64 cards = 0;
    ForEachTableCard(random, [&](PasswordKind, int cipher, const QList<QByteArray>& passwords, const QString& card) {
        const QString path = SaveCardOfThisProgram(passwords, cipher, QStringLiteral("own.tlq"));
        ++cards;
        const QString met = OpenAndCompare(path, passwords);
        if (!met.isEmpty())
            warned << card + QStringLiteral(": ") + met;
    });
    EXPECT_EQ(cards, kTableCards);
    EXPECT_TRUE(warned.isEmpty()) << warned.size() << " cards:\n" << warned.join(QLatin1Char('\n')).toStdString();
}

// A card a user met: master key "Abcde", one entry whose password is 15 characters typed on an
// Italian keyboard, written as a new card, saved under a name and saved again, 30 times over:
// every save opens without a word.
TEST_F(KeyCheckTest, TheCardAUserMetOpensWithoutAWordAfterEverySave)
{
    const std::string_view key = "Abcde";
    const QByteArray password = "=-*n\xe9" "B\xe0-IKpi9\xe0" "9";
    ASSERT_EQ(password.size(), 15);
    const QString path = Path(QStringLiteral("abcde.tlq"));
    QStringList warned;
    auto open = [&](const char* after, int round) {
        StagedCard staged;
        const CardOutcome o = c.session.Read(path, AsBytes(key), staged);
        if (!o.ok() || o.damage.Found()) {
            warned << QStringLiteral("round %1 after %2: %3").arg(round).arg(QLatin1String(after))
                          .arg(o.ok() ? o.damage.Describe() : o.detail);
            return;
        }
        c.session.Commit(std::move(staged));
        const std::optional<SecureBytes> clear = c.session.ClearPassword(0);
        if (!clear || Bytes(*clear) != password)
            warned << QStringLiteral("round %1 after %2: the password read wrong").arg(round).arg(QLatin1String(after));
    };
    for (int round = 0; round < 30; ++round) {
        c.session.New(GroupModel());
        CardModel card = MakeCard(c.keys, 2, 1, false);
        card.records[0].SetField(Password, c.keys.EncryptPassword(AsBytes(password)));
        c.session.Card() = std::move(card);
        ASSERT_TRUE(c.session.SaveAs(path, AsBytes(key), CardCipher::Rijndael).ok());
        open("Save As", round);
        c.session.MarkModified();
        ASSERT_TRUE(c.session.Save().ok());
        open("Save", round);
    }
    EXPECT_TRUE(warned.isEmpty()) << warned.size() << " of 60 opens:\n" << warned.join(QLatin1Char('\n')).toStdString();
}

// The same table written by another writer (random bytes past the counter readings of every
// seed block, no tag). Such a card is judged as it was before tags were read, and the one the
// dialog warns of (or, with random bytes only, refuses) is warned of at most until the program
// has saved it: opened (the user agreeing), saved, and opened again, it opens without a word
// and with every password as written, and so does a card that opened without a word at first.
TEST_F(KeyCheckTest, AnotherWritersCardIsWarnedOfAtMostUntilTheProgramSavesIt)
{
    SeededRandomSource random(67);
    QStringList after;
    qint64 cards = 0;
    ForEachTableCard(random, [&](PasswordKind kind, int cipher, const QList<QByteArray>& passwords, const QString& card) {
        const QString path = WriteCard(passwords, cipher, QStringLiteral("other.tlq"));
        ++cards;
        // Judged as without tags: none of its passwords carries one.
        QString keyLine;
        const CardModel stored = Stored(path, keyLine);
        const SessionKeys::KeyCheck check = c.keys.CheckSessionKey(keyLine, stored.records);
        EXPECT_FALSE(check.tagged) << card.toStdString();
        EXPECT_NEAR(check.evidenceBits, check.otherWriterBits, 1e-4) << card.toStdString();
        EXPECT_EQ(KeyEvidence::Judge(check.tried, check.evidenceBits),
                  KeyEvidence::Judge(check.tried, check.otherWriterBits))
            << card.toStdString();

        const QString first = OpenAndCompare(path, passwords);
        if (first.startsWith(QStringLiteral("refused"))) {
            // Refused only where a wrong key and the sound one look alike: a card
            // whose passwords are random bytes.
            EXPECT_EQ(kind, PasswordKind::AnyBytes) << card.toStdString() << ": " << first.toStdString();
            return;
        }
        if (first.contains(QStringLiteral("read wrong")))
            after << card + QStringLiteral(" at first: ") + first;
        const CardOutcome saved = c.session.Save();
        ASSERT_TRUE(saved.ok()) << saved.detail.toStdString();
        const QString again = OpenAndCompare(path, passwords);
        if (!again.isEmpty())
            after << card + QStringLiteral(" once saved: ") + again;
    });
    EXPECT_EQ(cards, kTableCards);
    EXPECT_TRUE(after.isEmpty()) << after.size() << " cards:\n" << after.join(QLatin1Char('\n')).toStdString();
}

// A password of this program's card whose cipher bytes a damaged card body changed, so that it
// still decrypts to a sound final block: its seed and clear bytes are no longer those its tag
// was made over. Beside passwords whose tags hold it is named and shown as damaged, never as
// another password, and written back as it was read; the card still opens.
TEST_F(KeyCheckTest, AGarbledPasswordOfThisProgramsCardIsNamedDamaged)
{
    // Record 2: 40 characters (the seed block, two blocks of 16 clear bytes, a final block of 8
    // clear bytes, the zeros and the count); record 3: 6 characters (the seed and the final block).
    const QList<QByteArray> passwords = {"Primo-1", "due-22", "Terza.password-di-quaranta-caratteri-40!", "quarta"};
    const struct {
        const char* name;
        int record;
        int byte; // of the cipher bytes: a flip garbles its block and flips a bit in the next
    } flips[] = {
        {"the seed block (a bit of the first clear block)", 2, 5},
        {"the first clear block (a bit of the second)", 2, 20},
        {"the second clear block (a clear byte of the final block)", 2, 35},
        {"the seed block of a short password (a clear byte of its final block)", 3, 3},
    };
    for (int cipher = 0; cipher < 3; ++cipher) {
        for (const auto& flip : flips) {
            SCOPED_TRACE(std::string(flip.name) + ", cipher " + std::to_string(cipher));
            const QString path = SaveCardOfThisProgram(passwords, cipher, QStringLiteral("garbled.tlq"));
            QString keyLine;
            CardModel card = Stored(path, keyLine);
            const QString garbled = FlipBit(card.records[flip.record].Field(Password), flip.byte, 0x04);
            card.records[flip.record].SetField(Password, garbled);
            SecureBytes bytes;
            ASSERT_TRUE(CardFile::SealCard(card, keyLine, CardContainer::MasterPassphrase(AsBytes(kKey)), cipher,
                                           c.ciphers, 1, bytes).ok());
            ASSERT_TRUE(CardFile::WriteFileAtomically(path, bytes));

            const CardOutcome o = c.session.Open(path, AsBytes(kKey));
            ASSERT_TRUE(o.ok()) << o.detail.toStdString();
            EXPECT_EQ(o.damage.check, CardDamage::Check::PasswordKey) << o.damage.Describe().toStdString();
            ASSERT_EQ(o.damage.places.size(), 1);
            EXPECT_EQ(o.damage.places[0].record, flip.record);
            EXPECT_TRUE(o.damage.places[0].password);
            for (int i = 0; i < passwords.size(); ++i) {
                const std::optional<SecureBytes> clear = c.session.ClearPassword(i);
                if (i == flip.record) {
                    EXPECT_FALSE(clear.has_value());
                } else {
                    ASSERT_TRUE(clear.has_value()) << i;
                    EXPECT_EQ(Bytes(*clear), passwords[i]) << i;
                }
            }
            c.session.MarkModified();
            (void)c.session.Save();
            QString written;
            EXPECT_EQ(Stored(path, written).records[flip.record].Field(Password), garbled);
        }
    }
}

// Another writer's passwords may hold any byte: a control byte or one Windows-1252 leaves
// undefined is read as it is, alone on a card or beside other passwords, no password is marked,
// and a save writes every one back unchanged. A card whose passwords hold all 256 byte values
// opens too.
TEST_F(KeyCheckTest, EveryByteValueOfAPasswordIsReadKeptAndWrittenBack)
{
    auto odd = [](int b) { return QByteArray("abc") + char(b) + QByteArray("defgh"); };
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const QString path = WriteCard({odd(b)}, b % 3, QStringLiteral("alone.tlq"));
        StagedCard staged;
        const CardOutcome o = c.session.Read(path, AsBytes(kKey), staged);
        ASSERT_TRUE(o.ok()) << o.detail.toStdString();
        EXPECT_FALSE(o.damage.Found()) << o.damage.Describe().toStdString();
        c.session.Commit(std::move(staged));
        EXPECT_EQ(Bytes(*c.session.ClearPassword(0)), odd(b));
    }

    QList<QByteArray> passwords = {"Primo-1"};
    for (int b = 0; b < 256; ++b)
        passwords.append(odd(b));
    for (int p = 0; p < 16; ++p) {
        QByteArray bytes;
        for (int b = 0; b < 16; ++b)
            bytes += char(p * 16 + b);
        passwords.append(bytes);
    }
    const QString path = WriteCard(passwords, 0, QStringLiteral("beside.tlq"));
    const CardOutcome opened = c.session.Open(path, AsBytes(kKey));
    ASSERT_TRUE(opened.ok()) << opened.detail.toStdString();
    EXPECT_FALSE(opened.damage.Found()) << opened.damage.Describe().toStdString();
    ASSERT_TRUE(c.session.Save().ok());
    QString keyLine;
    const CardModel stored = Stored(path, keyLine);
    CardComponents reader;
    const CardOutcome reopened = reader.session.Open(path, AsBytes(kKey));
    ASSERT_TRUE(reopened.ok());
    EXPECT_FALSE(reopened.damage.Found());
    for (int i = 0; i < passwords.size(); ++i) {
        EXPECT_FALSE(stored.records[i].Field(Password).startsWith(QLatin1Char(CardText::kDamagedPasswordMark))) << i;
        EXPECT_EQ(Bytes(*c.session.ClearPassword(i)), passwords[i]) << i;
        const std::optional<SecureBytes> again = reader.session.ClearPassword(i);
        ASSERT_TRUE(again.has_value()) << i;
        EXPECT_EQ(Bytes(*again), passwords[i]) << i;
    }
}

// A password that does fail under the card's sound key is named and shown as damaged, but the
// mark stays in memory: a save writes the field as it was read, beside the key line it belongs
// to, so any reader reads the card as before (and finds the same password damaged).
TEST_F(KeyCheckTest, ADamagedPasswordIsWrittenBackAsItWasRead)
{
    const QList<QByteArray> passwords = {"uno-1", "due-22", "tre-333", "quattro-4444"};
    QString path = WriteCard(passwords, 1, QStringLiteral("damaged.tlq"));
    QString keyLine;
    CardModel card = Stored(path, keyLine);
    // The final block's count, through the block before it.
    const QString damaged = FlipBit(card.records[2].Field(Password), 15, 0x10);
    card.records[2].SetField(Password, damaged);
    SecureBytes bytes;
    ASSERT_TRUE(CardFile::SealCard(card, keyLine, CardContainer::MasterPassphrase(AsBytes(kKey)), 1, c.ciphers, 1,
                                   bytes).ok());
    ASSERT_TRUE(CardFile::WriteFileAtomically(path, bytes));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const CardOutcome o = c.session.Open(path, AsBytes(kKey));
        ASSERT_TRUE(o.ok());
        EXPECT_EQ(o.damage.check, CardDamage::Check::PasswordKey);
        ASSERT_EQ(o.damage.places.size(), 1);
        EXPECT_EQ(o.damage.places[0].record, 2);
        EXPECT_FALSE(c.session.ClearPassword(2).has_value());
        for (const int i : {0, 1, 3})
            EXPECT_EQ(Bytes(*c.session.ClearPassword(i)), passwords[i]) << i;
        c.session.MarkModified();
        (void)c.session.Save();
        QString written;
        const CardModel stored = Stored(path, written);
        EXPECT_EQ(stored.records[2].Field(Password), damaged);
        EXPECT_EQ(written, keyLine);
    }
}

// One-character changes of the session-key line of cards of 1, 2, 3 and 16 passwords of the
// lengths that bear the fewest zeros and others, written by another writer and by this program
// (whose tags a wrong key matches as seldom as random bytes): a change that leaves the key's
// bytes as they were opens as before; every other one is refused or told, never taken silently,
// and told at most once in 10,000 changes.
TEST_F(KeyCheckTest, ADamagedKeyLineIsRefusedAndNeverTakenSilently)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
    SeededRandomSource random(7);
    qint64 changes = 0, told = 0;
    for (const bool tagged : {false, true}) {
        for (const int count : {1, 2, 3, 16}) {
            for (const int length : {0, 5, 12, 13, 14, 15, 16, 30, 31, 40}) {
                SCOPED_TRACE(QStringLiteral("%1 x %2, %3").arg(count).arg(length).arg(tagged ? "this program" : "another writer").toStdString());
                ASSERT_TRUE(c.keys.MakeSessionKey());
                const QString line = c.keys.WrappedSessionKey;
                CardModel card = MakeCard(c.keys, 2, count, false);
                c.keys.LoadSessionKey();
                for (int i = 0; i < count; ++i) {
                    const QByteArray password = TypedPassword(random, length);
                    card.records[i].SetField(Password, tagged ? c.keys.EncryptPassword(AsBytes(password))
                                                              : c.keys.Lbrd().EncryptText(AsBytes(password)));
                }
                const SessionKeys::KeyCheck sound = c.keys.CheckSessionKey(line, card.records);
                ASSERT_EQ(sound.keyLength, SessionKeys::kSessionKeyLength);
                ASSERT_FALSE(sound.unproven);
                EXPECT_EQ(sound.tagged, tagged);
                // One typed password of 15 characters: 7 bits of final block, about 18 of text and
                // 6.9 of the seed's counter readings; its tag 32 more.
                if (count == 1 && length == 15) {
                    EXPECT_GT(sound.evidenceBits, tagged ? 60 : 28);
                }
                const QByteArray bytes = QByteArray::fromBase64(line.toLatin1());
                for (int at = 0; at < line.size(); ++at) {
                    for (const char replacement : std::string_view(alphabet, 65)) {
                        if (line.at(at) == QLatin1Char(replacement))
                            continue;
                        QString damaged = line;
                        damaged[at] = QLatin1Char(replacement);
                        const SessionKeys::KeyCheck check = c.keys.CheckSessionKey(damaged, card.records);
                        if (QByteArray::fromBase64(damaged.toLatin1()) == bytes) {
                            EXPECT_EQ(check.keyLength, SessionKeys::kSessionKeyLength);
                            continue;
                        }
                        ++changes;
                        if (check.keyLength < 0)
                            continue;
                        ASSERT_TRUE(check.unproven || !check.damaged.isEmpty()
                                    || check.keyLength != SessionKeys::kSessionKeyLength)
                            << "character " << at << " made " << replacement;
                        ++told;
                    }
                }
            }
        }
    }
    EXPECT_GE(changes, 200000);
    EXPECT_LE(told * 10000, changes) << told << " of " << changes;
}

// The weights: a password's final block bears 8 bits for each zero and its count, less what
// its count's share of the lengths costs; its clear bytes bear more the fewer kinds of
// characters they draw from, and never refuse a byte; a damaged field costs 8 bits; a tag that
// holds bears 48 bits on a tagging writer's card.
TEST(KeyEvidence, WeighsCountsAndTextAndRefusesNoByte)
{
    EXPECT_DOUBLE_EQ(KeyEvidence::CountBits(15), 7.0);
    EXPECT_DOUBLE_EQ(KeyEvidence::CountBits(14), 14.0);
    EXPECT_DOUBLE_EQ(KeyEvidence::CountBits(13), 21.0);
    EXPECT_NEAR(KeyEvidence::CountBits(0), 128 - std::log2(104.0), 1e-9);
    auto text = [](std::string_view s) { return KeyEvidence::TextBits(AsBytes(s)); };
    // Fifteen characters: digits bear most, printable ASCII less, random bytes about nothing.
    EXPECT_GT(text("123456789012345"), 60);
    EXPECT_GT(text("abcdefghijklmno"), 40);
    EXPECT_GT(text("P4ss w0rd!#;Q_z"), 16);
    EXPECT_GT(text("Passw0rd!Citt\xe0" "1"), 13);
    EXPECT_LT(text("\x8f\x01\xfe\x12\x9d\x7f\x00\x81\x1b\xc4\x05\xee\x90\x02\x8d"), 0);
    // One odd byte costs a password at most 4 bits (the chance 1/16 of any byte); it is never a
    // reason to refuse it.
    for (int b = 0; b < 256; ++b) {
        const std::string odd = std::string("abcdefghijklm") + char(b);
        EXPECT_GE(text(odd), text("abcdefghijklm") - 4 - 1e-9) << b;
    }
    // The seed block's first two bytes, readings of a millisecond counter one after the other.
    EXPECT_NEAR(KeyEvidence::SeedBits(7, 7), std::log2(120.0625), 1e-9);
    EXPECT_NEAR(KeyEvidence::SeedBits(255, 0), std::log2(120.0625), 1e-9);
    EXPECT_DOUBLE_EQ(KeyEvidence::SeedBits(7, 9), -4.0);
    EXPECT_DOUBLE_EQ(KeyEvidence::SeedBits(8, 7), -4.0);
    EXPECT_NEAR(KeyEvidence::SoundShare(100), 100 + std::log2(1 - 1.0 / 256), 1e-9);
    EXPECT_NEAR(KeyEvidence::SoundShare(-100), -8, 1e-9);
    // A tagging writer's share: the tag's 48 bits when it holds; when it fails, the chance that
    // only the seed or clear bytes of the field were garbled; a final block not sound, half the
    // chance of a damaged field.
    EXPECT_NEAR(KeyEvidence::TaggedShare(10, true), 58 + std::log2(1 - 1.0 / 256), 1e-6);
    EXPECT_NEAR(KeyEvidence::TaggedShare(10, false), -9 + std::log2(1 + 1024.0), 1e-9);
    EXPECT_DOUBLE_EQ(KeyEvidence::TaggedDamagedShare(), -9.0);
    // The card: one password of few bits gains the tag less what a tagging writer's card is
    // given beforehand; another writer's card bears what it bore without tags, less 0.00002
    // bits; a failed tag beside holding ones makes the card a tagging writer's, whose password
    // with the failed tag is damaged.
    KeyEvidence::Sum one;
    one.AddSound(7, true);
    EXPECT_NEAR(one.Bits(), 7 + 48 - 16, 0.01);
    EXPECT_TRUE(one.Tagged());
    KeyEvidence::Sum other;
    other.AddSound(15, false);
    other.AddSound(12, false);
    EXPECT_NEAR(other.OtherWriterBits(), KeyEvidence::SoundShare(15) + KeyEvidence::SoundShare(12), 1e-12);
    EXPECT_NEAR(other.Bits(), other.OtherWriterBits(), 1e-4);
    EXPECT_LT(other.Bits(), other.OtherWriterBits());
    EXPECT_FALSE(other.Tagged());
    KeyEvidence::Sum mixed;
    mixed.AddSound(30, true);
    mixed.AddSound(30, false);
    EXPECT_TRUE(mixed.Tagged());
    mixed.Add(other);
    EXPECT_TRUE(mixed.Tagged());
    EXPECT_EQ(KeyEvidence::Judge(0, 0), KeyEvidence::Verdict::Sound);
    EXPECT_EQ(KeyEvidence::Judge(1, 20), KeyEvidence::Verdict::Sound);
    EXPECT_EQ(KeyEvidence::Judge(1, 19.9), KeyEvidence::Verdict::Unproven);
    EXPECT_EQ(KeyEvidence::Judge(1, 8), KeyEvidence::Verdict::Unproven);
    EXPECT_EQ(KeyEvidence::Judge(1, 7.9), KeyEvidence::Verdict::Refused);
    EXPECT_EQ(KeyEvidence::Judge(3, -24), KeyEvidence::Verdict::Refused);
}
