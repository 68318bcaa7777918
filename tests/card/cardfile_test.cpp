#include "cardfixture.h"

#include "card/cardtext.h"
#include "crypto/randomsource.h"
#include "crypto/tencodedstream.h"
#include "support/testrandomsources.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

const std::string_view kKey = "Abcde";

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray Bytes(const SecureBytes& s) { return QByteArray(reinterpret_cast<const char*>(s.data()), qsizetype(s.size())); }

void ExpectPasswords(SessionKeys& keys, const CardModel& card)
{
    for (int i = 0; i < card.records.size(); ++i)
        ASSERT_EQ(Bytes(keys.DecryptPassword(card.records[i].Field(Password))), ClearPassword(i).toLatin1()) << i;
}

class CardFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    CardComponents c;
    QString Path(const QString& name) const { return dir.filePath(name); }

    // Saves a new card under the master key "Abcde" with the given cipher; the card as saved.
    CardModel SaveNew(const QString& path, int entries, int cipher)
    {
        c.session.New(GroupModel());
        c.session.Card() = MakeCard(c.keys, 4, entries);
        const CardOutcome o = c.session.SaveAs(path, AsBytes(kKey), CardCipherFromNumber(cipher));
        EXPECT_TRUE(o.ok()) << o.detail.toStdString();
        return c.session.Card();
    }
};

} // namespace

TEST_F(CardFileTest, RoundTripForEveryCipherAcrossTheChunkBoundary)
{
    for (int cipher = 0; cipher < 3; ++cipher) {
        for (int entries : {0, 1, 30, 70}) {
            SCOPED_TRACE(testing::Message() << "cipher " << cipher << ", entries " << entries);
            const QString path = Path(QStringLiteral("card%1-%2.tlq").arg(cipher).arg(entries));
            const CardModel card = SaveNew(path, entries, cipher);
            const CardState& saved = c.session.State();
            EXPECT_EQ(saved.Lab_path, path);
            EXPECT_FALSE(saved.Lab_Opcl);
            EXPECT_EQ(saved.Lab_mod, CardMode::FromFile);
            EXPECT_EQ(saved.Lista_alfa, card.Listalfa);

            SecureBytes text;
            ASSERT_TRUE(CardText::BuildCardPlaintext(card, c.keys.WrappedSessionKey, text));
            const QByteArray file = ReadAll(path);
            EXPECT_EQ(file.size(), qsizetype(text.size() + 32));
            if (entries == 70) {
                EXPECT_GT(text.size(), 2 * CardContainer::kChunkSize);
            }
            namespace fs = std::filesystem;
            EXPECT_EQ(fs::status(path.toStdString()).permissions(), fs::perms::owner_read | fs::perms::owner_write);

            // Another key round setting when opening does not matter.
            CardComponents other;
            other.session.SetKeyRounds(1);
            const CardOutcome o = other.session.Open(path, AsBytes(kKey));
            ASSERT_TRUE(o.ok()) << o.detail.toStdString();
            const CardModel& opened = other.session.Card();
            const CardState& state = other.session.State();
            EXPECT_EQ(opened, card);
            EXPECT_EQ(CardCipherNumber(state.Lab_Alg), cipher);
            EXPECT_EQ(state.Lab_path, path);
            EXPECT_EQ(state.Lab_mod, CardMode::FromFile);
            EXPECT_EQ(other.keys.WrappedSessionKey, c.keys.WrappedSessionKey);
            EXPECT_EQ(other.keys.reencryptionCount, 2);
            EXPECT_TRUE(other.keys.MatchMasterPassphrase(AsBytes(kKey)));
            ExpectPasswords(other.keys, opened);
        }
    }
}

TEST_F(CardFileTest, ContainerBodyAtExactChunkSizes)
{
    const SecureBytes keyBlock = CardContainer::DeriveCardKey(c.Lbr1, CardContainer::MasterPassphrase(AsBytes(kKey)), 2);
    for (int cipher = 0; cipher < 3; ++cipher) {
        for (std::size_t size : {std::size_t{0}, std::size_t{5}, std::size_t{8192}, std::size_t{8193}, std::size_t{16384 + 13}}) {
            SecureBytes text(size);
            for (std::size_t i = 0; i < size; ++i)
                text[i] = static_cast<std::uint8_t>(i * 7);
            const SecureBytes sealed = CardContainer::Seal(c.ciphers, cipher, keyBlock, text);
            ASSERT_EQ(sealed.size(), size + 32);
            EXPECT_EQ(CardContainer::DetectCardCipher(c.ciphers, AsBytes(kKey), sealed, 1), cipher);
            SecureBytes body(sealed.begin() + 32, sealed.end());
            CardContainer::DecryptCardBody(c.ciphers.ByNumber(cipher), body);
            TEncodedStream::UnscrambleInPlace(body);
            EXPECT_EQ(body, text) << cipher << " " << size;
            EXPECT_FALSE(c.ciphers.ByNumber(cipher).Initialized());
        }
    }
}

TEST_F(CardFileTest, CheckBlockAndKeyBlockRules)
{
    auto keyBlock = [&](std::string_view key, int rounds) {
        return CardContainer::DeriveCardKey(c.Lbr1, CardContainer::MasterPassphrase(AsBytes(key)), rounds);
    };
    const SecureBytes k = keyBlock("Abcde", 1);
    ASSERT_EQ(k.size(), 32u);
    EXPECT_EQ(SecureBytes(k.begin() + 20, k.end()), SecureBytes(12, 0xFF));
    EXPECT_EQ(keyBlock("Abcde", 50), k); // the rounds are a delay only
    EXPECT_NE(keyBlock("abcde", 1), k);

    const auto rijndael = CardContainer::MakeCheckBlock(c.rijndael1, k);
    EXPECT_EQ(CardContainer::MakeCheckBlock(c.rijndael1, k), rijndael);
    EXPECT_NE(CardContainer::MakeCheckBlock(c.twofish1, k), rijndael);
    EXPECT_NE(CardContainer::MakeCheckBlock(c.blowfish1, k), CardContainer::MakeCheckBlock(c.twofish1, k));

    // Two saves with the same key and cipher share the check block.
    SaveNew(Path("a.tlq"), 3, 1);
    SaveNew(Path("b.tlq"), 3, 1);
    EXPECT_EQ(ReadAll(Path("a.tlq")).left(32), ReadAll(Path("b.tlq")).left(32));
}

TEST_F(CardFileTest, TwoSavesOfAnUnchangedCardDifferButOpenToTheSamePasswords)
{
    SaveNew(Path("c.tlq"), 12, 0);
    c.session.MarkModified();
    ASSERT_TRUE(c.session.Save().ok());
    EXPECT_FALSE(c.session.IsModified());
    const QByteArray first = ReadAll(Path("c.tlq"));
    ASSERT_TRUE(c.session.Save().ok());
    const QByteArray second = ReadAll(Path("c.tlq"));
    EXPECT_NE(first, second);
    EXPECT_EQ(first.left(32), second.left(32));

    for (const QByteArray& bytes : {first, second}) {
        WriteAll(Path("copy.tlq"), bytes);
        ASSERT_TRUE(c.session.Open(Path("copy.tlq"), AsBytes(kKey)).ok());
        ExpectPasswords(c.keys, c.session.Card());
    }
}

TEST_F(CardFileTest, WrongKeyAndBadFilesChangeNothing)
{
    SaveNew(Path("good.tlq"), 30, 2);
    const QByteArray good = ReadAll(Path("good.tlq"));

    QByteArray random(2000, '\0');
    SeededRandomSource(9).Fill(reinterpret_cast<std::uint8_t*>(random.data()), std::size_t(random.size()));
    QByteArray flippedCheck = good;
    flippedCheck[5] = char(flippedCheck[5] ^ 0x10);

    struct Case {
        const char* name;
        QByteArray bytes;
        std::string_view key;
        CardResult expected;
    };
    const Case cases[] = {
        {"wrong key", good, "abcde", CardResult::PasswordMismatch},
        {"empty file", QByteArray(), kKey, CardResult::CannotOpenFile},
        {"31 bytes", good.left(31), kKey, CardResult::CannotOpenFile},
        {"32 bytes", good.left(32), kKey, CardResult::CannotOpenFile},
        {"random bytes", random, kKey, CardResult::PasswordMismatch},
        {"check block bit flipped", flippedCheck, kKey, CardResult::PasswordMismatch},
        {"body cut in the middle", good.left(good.size() / 2), kKey, CardResult::CannotOpenFile},
        {"random body", good.left(32) + random, kKey, CardResult::CannotOpenFile},
    };
    for (const Case& k : cases) {
        WriteAll(Path("bad.tlq"), k.bytes);
        c.session.Card() = MakeCard(c.keys, 2, 3);
        const CardModel before = c.session.Card();
        c.session.State().Lab_path = "previous";
        const QString sessionKey = c.keys.WrappedSessionKey;
        const QString master = c.keys.WrappedMasterPassphrase;
        const CardOutcome o = c.session.Open(Path("bad.tlq"), AsBytes(k.key));
        EXPECT_EQ(o.result, k.expected) << k.name << ": " << o.detail.toStdString();
        EXPECT_EQ(c.session.Card(), before) << k.name;
        EXPECT_EQ(c.session.State().Lab_path, "previous") << k.name;
        EXPECT_EQ(c.keys.WrappedSessionKey, sessionKey) << k.name;
        EXPECT_EQ(c.keys.WrappedMasterPassphrase, master) << k.name;
    }

    EXPECT_EQ(c.session.Open(Path("missing.tlq"), AsBytes(kKey)).result, CardResult::CannotOpenFile);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).filter("tmp").size(), 0);
}

TEST_F(CardFileTest, EveryBitFlipOfTheBodyOpensOrIsRejectedWhole)
{
    SaveNew(Path("flip.tlq"), 2, 0);
    const QByteArray good = ReadAll(Path("flip.tlq"));
    int rejected = 0;
    for (qsizetype at = 32; at < good.size(); at += 7) {
        QByteArray bytes = good;
        bytes[at] = char(bytes[at] ^ (1 << (at % 8)));
        CardModel model = MakeCard(c.keys, 1, 1);
        const CardModel before = model;
        QString wrappedSessionKey;
        int cipherNumber = 0;
        const CardOutcome o = CardFile::UnsealCard(AsBytes(bytes), AsBytes(kKey), c.ciphers, 1, model,
                                                   wrappedSessionKey, cipherNumber);
        if (!o.ok()) {
            ++rejected;
            EXPECT_EQ(o.result, CardResult::CannotOpenFile);
            EXPECT_EQ(model, before);
        }
    }
    EXPECT_GT(rejected, 0);
}

TEST_F(CardFileTest, OldFourteenFieldCardOpensUpgraded)
{
    QByteArray text = "2\r\n30\r\n0\r\n1\r\n2\r\nRoot\r\n\tBanca\r\n";
    QStringList clear;
    c.keys.LoadSessionKey();
    for (int r = 0; r < 2; ++r) {
        text += "Banca\r\n";
        const QByteArray fields[14] = {"Bank " + QByteArray::number(r), "www.bank.example", "me",
                                       c.Lbrd.EncryptText(AsBytes(ClearPassword(r).toLatin1())).toLatin1(),
                                       "Word", "1", "Banca", "01/02/09 10.11.12", "60", "1", "MEDIA",
                                       "Italiano", "5.00", "0"};
        for (const QByteArray& f : fields)
            text += "\t" + f + "\r\n";
    }
    text += c.keys.WrappedSessionKey.toLatin1() + "\r\n97\r\n9\r\n";
    const SecureBytes keyBlock = CardContainer::DeriveCardKey(c.Lbr1, CardContainer::MasterPassphrase(AsBytes(kKey)), 1);
    WriteAll(Path("old.tlq"), Bytes(CardContainer::Seal(c.ciphers, 0, keyBlock, ToSecure(AsBytes(text)))));

    const CardOutcome o = c.session.Open(Path("old.tlq"), AsBytes(kKey));
    ASSERT_TRUE(o.ok()) << o.detail.toStdString();
    const CardModel& card = c.session.Card();
    ASSERT_EQ(card.records.size(), 2);
    for (const EntryRecord& r : card.records) {
        ASSERT_EQ(r.FieldCount(), 20);
        EXPECT_EQ(r.Field(EntryStamp), "01/02/2009 10.11.12");
        EXPECT_EQ(r.Field(ExpiryStamp), "----");
        EXPECT_EQ(r.Field(Reserved5), "----");
    }
    ExpectPasswords(c.keys, card);
    EXPECT_EQ(card.groups.ListIndex, (QList<int>{1, 1}));
}

TEST_F(CardFileTest, AFailedSaveLeavesTheOldFileByteIdentical)
{
    SaveNew(Path("keep.tlq"), 5, 0);
    const QByteArray before = ReadAll(Path("keep.tlq"));
    c.session.Card() = MakeCard(c.keys, 4, 200); // much larger than the file-size limit below
    c.session.MarkModified();
    const CardModel cardBefore = c.session.Card();
    const QString keyBefore = c.keys.WrappedSessionKey;

    // Writes beyond 4 KiB fail (EFBIG) while the limit is in force.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const CardOutcome o = c.session.Save();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(o.result, CardResult::CannotPerform);
    EXPECT_EQ(ReadAll(Path("keep.tlq")), before);
    // The open card keeps its changes, its passwords and its session key.
    EXPECT_TRUE(c.session.IsModified());
    EXPECT_EQ(c.session.Card(), cardBefore);
    EXPECT_EQ(c.keys.WrappedSessionKey, keyBefore);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.tlq"});

    // An unwritable target and a card with no name are reported too.
    EXPECT_EQ(c.session.SaveAs(Path("no/such/dir/x.tlq"), AsBytes(kKey), CardCipher::Rijndael).result, CardResult::CannotPerform);
    EXPECT_EQ(c.session.State().Lab_path, Path("keep.tlq"));
    const QString named = c.session.State().Lab_path;
    c.session.State().Lab_path.clear();
    c.session.State().Percorso.clear();
    EXPECT_EQ(c.session.Save().result, CardResult::CannotPerform);
    c.session.State().Lab_path = named;
    // Nothing the writer cannot store in Windows-1252 reaches the disk.
    c.session.Card().records[0].SetField(Site, QString::fromUtf8("\u4e2d"));
    const CardOutcome bad = c.session.Save();
    EXPECT_EQ(bad.result, CardResult::CannotPerform);
    EXPECT_EQ(ReadAll(Path("keep.tlq")), before);
}

TEST_F(CardFileTest, SaveWithADamagedPasswordKeepsTheOldKeyAndStillWrites)
{
    SaveNew(Path("d.tlq"), 4, 0);
    c.session.Card().records[2].SetField(Password, "@@@");
    const QString key = c.keys.WrappedSessionKey;
    const CardOutcome o = c.session.Save();
    EXPECT_TRUE(o.ok());
    EXPECT_EQ(o.damagedRecord, 2);
    EXPECT_EQ(c.keys.WrappedSessionKey, key);
    ASSERT_TRUE(c.session.Open(Path("d.tlq"), AsBytes(kKey)).ok());
    EXPECT_EQ(c.session.Card().records[2].Field(Password), "@@@");
}

TEST_F(CardFileTest, ACardFromAnotherSessionSecretIsRefusedAndCloseForgetsTheKey)
{
    SaveNew(Path("s.tlq"), 8, 0);
    TLbRijndael rin1{cmCBC, ks256}, rinpas{cmCBC, ks256}, lbrd{cmCBC, ks256};
    CardSession otherSecret({rin1, rinpas, lbrd}, AsBytes(std::string_view("another secret")));
    ASSERT_TRUE(otherSecret.MakeSessionKeys());
    EXPECT_EQ(otherSecret.Open(Path("s.tlq"), AsBytes(kKey)).result, CardResult::CannotOpenFile);
    EXPECT_FALSE(otherSecret.HasCard());
    // Under a wrong secret the key line's padding looks sound about once in 16 tries: none of
    // those may pass for a key of another length.
    for (int i = 0; i < 3000; ++i) {
        const std::string secret = "secret " + std::to_string(i);
        SessionKeys other({rin1, rinpas, lbrd}, AsBytes(std::string_view(secret)));
        ASSERT_EQ(other.CheckSessionKey(c.keys.WrappedSessionKey, c.session.Card().records).keyLength, -1) << secret;
    }

    c.session.Close();
    EXPECT_TRUE(c.session.Card().records.isEmpty());
    EXPECT_TRUE(c.keys.WrappedMasterPassphrase.isEmpty());
    EXPECT_EQ(c.session.State().Lab_mod, CardMode::None);
    EXPECT_TRUE(c.session.State().Lab_path.isEmpty());
}

TEST_F(CardFileTest, WhatCannotBeACardIsRefusedBeforeItIsRead)
{
    const QString fifo = Path("pipe.tlq");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = Path("huge.tlq");
    {
        // Sparse: the size without the disk space.
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(CardFile::kMaxCardBytes + 1));
    }
    ASSERT_TRUE(QDir().mkpath(Path("folder.tlq")));

    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"a FIFO (reading would wait for a writer for ever)", fifo},
        {"a device that never ends", QStringLiteral("/dev/zero")},
        {"a folder", Path("folder.tlq")},
        {"a file over the bound", huge},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        FilledBytes bytes;
        const CardOutcome o = CardFile::ReadFile(k.path, bytes);
        EXPECT_EQ(o.result, CardResult::CannotOpenFile);
        EXPECT_FALSE(o.detail.isEmpty());
        EXPECT_TRUE(bytes.empty());
    }
}

// Damage inside the container: a bit flipped in each section of the body, the last bytes cut,
// bytes appended. Every case is refused or opens with the damage named, never as a sound card.
// The card's text is fixed (fixed passwords and key line) so every flip lands the same way.
TEST_F(CardFileTest, DamagedCardsNeverOpenAsSound)
{
    CardModel card = MakeCard(c.keys, 4, 12);
    for (EntryRecord& r : card.records)
        r.SetField(Password, "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWY=");
    const QString keyLine = "S0VZS0VZS0VZS0VZS0VZS0VZS0VZS0VZS0VZS0VZS0VZ";
    SecureBytes text;
    ASSERT_TRUE(CardText::BuildCardPlaintext(card, keyLine, text));
    const QByteArray plain = Bytes(text);
    const SecureBytes keyBlock =
        CardContainer::DeriveCardKey(c.Lbr1, CardContainer::MasterPassphrase(AsBytes(kKey)), 1);
    const QByteArray good = Bytes(CardContainer::Seal(c.ciphers, 0, keyBlock, text));

    auto open = [&](const QByteArray& bytes) {
        CardModel model;
        QString key;
        int cipher = -1;
        return CardFile::UnsealCard(AsBytes(bytes), AsBytes(kKey), c.ciphers, 1, model, key, cipher);
    };
    const CardOutcome sound = open(good);
    ASSERT_TRUE(sound.ok()) << sound.detail.toStdString();
    ASSERT_FALSE(sound.damage.Found()) << sound.damage.Describe().toStdString();

    // A flip in the cipher block that starts a whole 16-byte block of each section's text.
    auto blockIn = [&](const QByteArray& from, const QByteArray& to) {
        const qsizetype start = plain.indexOf(from), end = to.isEmpty() ? plain.size() : plain.indexOf(to);
        const qsizetype block = (start + 15) / 16 * 16;
        EXPECT_LE(block + 16, end) << from.toStdString();
        return 32 + block;
    };
    struct Case {
        std::string name;
        QByteArray bytes;
    };
    std::vector<Case> cases;
    const std::pair<const char*, qsizetype> sections[] = {
        {"header", 32},
        {"tree", blockIn("Root", " \r\n")},
        {"entries", blockIn("\tEntry 3\r\n", "\tEntry 4\r\n")},
        {"alphabet", blockIn("A \xe0", "01/02/2024\r\n30")},
        {"key line", blockIn("S0VZ", "\r\n97\r\n")},
        {"images", blockIn("\r\n97\r\n", "")},
    };
    for (const auto& [name, at] : sections)
        for (int bit = 0; bit < 8; ++bit) {
            QByteArray bytes = good;
            bytes[at] = char(bytes[at] ^ (1 << bit));
            cases.push_back({std::string(name) + " bit " + std::to_string(bit), bytes});
        }
    for (int cut = 1; cut <= 13; ++cut)
        cases.push_back({"last " + std::to_string(cut) + " bytes cut", good.left(good.size() - cut)});
    for (int more = 1; more <= 16; ++more)
        cases.push_back({std::to_string(more) + " bytes appended", good + QByteArray(more, char(0x41 + more))});
    cases.push_back({"CR LF appended", good + "\r\n"});

    for (const Case& k : cases) {
        const CardOutcome o = open(k.bytes);
        EXPECT_TRUE(!o.ok() || o.damage.Found()) << k.name << " opened as sound";
    }
}

// One flipped bit garbles its cipher block and flips the same bit in the next one. Wherever it
// lands among the records, with each cipher, the card opens through the session's read (what
// the open dialog runs) with every record the two blocks do not fall in as it was saved, only
// those records and the ones beside them named, and no password shown as another password: the
// ones within reach no longer decrypt. What the garbled bytes hold follows the card's random
// keys and seeds, so what is checked is what holds for any bytes there: the two blocks (32
// bytes at most) touch at most two records, a garbled line end splits or joins records only
// there, and a record is named only when a sign of damage lies in it or beside it. Garbled
// bytes that keep every line's form (printable, the line ends where they were) leave no sign:
// the format has no checksum, so such a flip changes the records it falls in without a word.
TEST_F(CardFileTest, AFlippedBitInARecordOpensWithTheOtherEntriesIntact)
{
    SeededRandomSource seeded(5);
    for (TLbRijndael* component : {&c.Lbr1, &c.Rin1, &c.Rinpas, &c.Lbrd})
        component->SetRandomSource(seeded);
    struct Place {
        const char* name;
        QByteArray line; // the flip lands in the cipher block that holds this line's end
    };
    const Place places[] = {
        {"an entry in the middle", "\tEntry 150\r\n"},
        {"a password line", "\tuser20@example.org\r\n"},
        {"an entry's first field", "\tEntry 7\r\n"},
        {"the last entry's last field", "\t----\r\n"},
    };
    // A record as saved: the damage mark of its password lives only in memory.
    auto unmarked = [](EntryRecord r) {
        const QString stored = r.Field(Password);
        if (stored.startsWith(QLatin1Char(CardText::kDamagedPasswordMark)))
            r.SetField(Password, stored.mid(1));
        return r;
    };
    const char* const ciphers[] = {"AES", "Twofish", "Blowfish"};
    for (int cipher = 0; cipher < 3; ++cipher) {
        const QString path = Path(QStringLiteral("flip%1.tlq").arg(cipher));
        const CardModel saved = SaveNew(path, 300, cipher);
        SecureBytes built;
        ASSERT_TRUE(CardText::BuildCardPlaintext(saved, c.keys.WrappedSessionKey, built));
        const QByteArray text = Bytes(built);
        const QByteArray good = ReadAll(path);
        // Where each record's lines begin in the text (its caption line, " "), and where the
        // entries end.
        QList<qsizetype> starts;
        for (int i = 0; i < saved.records.size(); ++i) {
            const qsizetype at = text.indexOf(Latin1(QStringLiteral("\tEntry %1\r\n").arg(i)), starts.isEmpty() ? 0 : starts.last());
            ASSERT_GT(at, 3);
            starts.append(at - 3);
        }
        const qsizetype entriesEnd = text.lastIndexOf("\t----\r\n") + 7;
        auto recordAt = [&](qsizetype offset) {
            return static_cast<int>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin()) - 1;
        };
        const qsizetype block = cipher == 2 ? 8 : 16;
        for (const Place& place : places) {
            const qsizetype lineAt = QByteArray(place.line) == "\t----\r\n" ? text.lastIndexOf(place.line)
                                                                            : text.indexOf(place.line);
            ASSERT_GE(lineAt, 0) << place.name;
            const qsizetype end = lineAt + place.line.size() - 2;
            const qsizetype from = end / block * block;
            // The records the two blocks touch: those they fall in, and those whose lines begin
            // or end at their edges (a garbled line end joins the line after it; a garbled first
            // byte of a line may make it part of the record before). One, or two beside each
            // other, where the flips land here.
            const int first = recordAt(from - 1);
            const int last = recordAt(std::min(from + 2 * block, entriesEnd - 1));
            ASSERT_LE(last - first, 1) << place.name;
            ASSERT_LE(from + 2 * block, text.indexOf(Latin1(c.keys.WrappedSessionKey))) << place.name;
            for (int bit : {0, 5}) {
                SCOPED_TRACE(std::string(ciphers[cipher]) + ", " + place.name + ", bit " + std::to_string(bit));
                QByteArray bytes = good;
                const qsizetype at = 32 + from;
                bytes[at] = char(bytes[at] ^ (1 << bit));
                WriteAll(path, bytes);
                StagedCard staged;
                const CardOutcome o = c.session.Read(path, AsBytes(kKey), staged);
                ASSERT_TRUE(o.ok()) << o.detail.toStdString();
                QSet<int> named;
                for (const CardDamage::Place& p : o.damage.places)
                    named.insert(p.record);
                c.session.Commit(std::move(staged));
                const CardModel& read = c.session.Card();
                // The records before the blocks read as saved, where they were; those after them
                // too, counted from the end (a split or joined line shifts them).
                const qsizetype later = saved.records.size() - 1 - last;
                ASSERT_GE(read.records.size(), first + later);
                for (int i = 0; i < first; ++i)
                    EXPECT_EQ(unmarked(read.records[i]), saved.records[i]) << "record " << i;
                for (qsizetype k = 1; k <= later; ++k)
                    EXPECT_EQ(unmarked(read.records[read.records.size() - k]), saved.records[saved.records.size() - k])
                        << "record " << saved.records.size() - k;
                // Named: the records the blocks fall in (and what a garbled line end split off
                // them) and the one on either side, none farther.
                for (const int i : named)
                    EXPECT_TRUE(i >= first - 1 && i <= read.records.size() - later) << "record " << i << " named";
                // A sign of damage names the records around it.
                if (o.damage.Found()) {
                    EXPECT_FALSE(named.isEmpty()) << o.damage.Describe().toStdString();
                }
                for (int i = 0; i < read.records.size(); ++i) {
                    const EntryRecord& r = read.records[i];
                    const std::optional<SecureBytes> clear = c.session.ClearPassword(i);
                    // Identifiers name the records: "Entry <n>".
                    const int n = r.Field(Identifier).mid(6).toInt();
                    if (clear && r.Field(Identifier) == QStringLiteral("Entry %1").arg(n)) {
                        EXPECT_EQ(Bytes(*clear), ClearPassword(n).toLatin1()) << "record " << i;
                    }
                }
            }
        }
        WriteAll(path, good);
    }
}

// One bound for reading and for saving: a card the reader would refuse is never written, and
// the refusal names the cause (too large). A file past the bound is refused before it is read.
TEST_F(CardFileTest, TheReadBoundIsCheckedBeforeASaveWrites)
{
    const struct {
        qint64 bytes;
        bool fits;
    } sizes[] = {{0, true}, {CardFile::kMaxCardBytes, true}, {CardFile::kMaxCardBytes + 1, false}};
    for (const auto& k : sizes) {
        for (const CardResult refusal : {CardResult::CannotOpenFile, CardResult::CannotPerform}) {
            const CardOutcome o = CardFile::CheckSize(k.bytes, refusal);
            EXPECT_EQ(o.ok(), k.fits) << k.bytes;
            EXPECT_EQ(o.result, k.fits ? CardResult::Ok : refusal) << k.bytes;
            EXPECT_EQ(o.cause, k.fits ? FileCause::None : FileCause::TooLarge) << k.bytes;
        }
    }
    // A sparse file one byte past the bound: refused as too large, its bytes never read.
    const QString big = Path("big.tlq");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(CardFile::kMaxCardBytes + 1));
    }
    StagedCard staged;
    const CardOutcome read = c.session.Read(big, AsBytes(kKey), staged);
    EXPECT_EQ(read.result, CardResult::CannotOpenFile);
    EXPECT_EQ(read.cause, FileCause::TooLarge);
    EXPECT_EQ(read.file, big);
}

// A save over a card file its owner made read-only is refused with that cause and leaves the
// file as it was; a save keeps the mode of the card it replaces.
TEST_F(CardFileTest, ASaveKeepsTheCardsModeAndRefusesAReadOnlyCard)
{
    const QString path = Path("mode.tlq");
    SaveNew(path, 3, 0);
    const QByteArray encoded = QFile::encodeName(path);
    ASSERT_EQ(::chmod(encoded.constData(), 0400), 0);
    const QByteArray before = ReadAll(path);
    c.session.MarkModified();
    const CardOutcome refused = c.session.Save();
    EXPECT_EQ(refused.result, CardResult::CannotPerform);
    EXPECT_EQ(refused.cause, FileCause::ReadOnly);
    EXPECT_EQ(refused.file, path);
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_TRUE(c.session.IsModified());

    ASSERT_EQ(::chmod(encoded.constData(), 0640), 0);
    ASSERT_TRUE(c.session.Save().ok());
    struct stat info {};
    ASSERT_EQ(::stat(encoded.constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}
