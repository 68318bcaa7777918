#include "cardfixture.h"

#include "card/cardcontainer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <thread>

namespace {

const std::string_view kKey = "Abcde";

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

QByteArray Bytes(const SecureBytes& s) { return QByteArray(reinterpret_cast<const char*>(s.data()), qsizetype(s.size())); }

// Every notification of a session, in order.
struct Notifications {
    explicit Notifications(CardSession& session)
    {
        QObject::connect(&session, &CardSession::changed, [this](unsigned what) { seen.append(what); });
    }
    QList<unsigned> Take() { return std::exchange(seen, {}); }
    QList<unsigned> seen;
};

class CardSessionTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    CardComponents c;
    QString Path(const QString& name) const { return dir.filePath(name); }

    void SaveNew(const QString& path, int entries)
    {
        c.session.New(GroupModel());
        c.session.Card() = MakeCard(c.keys, 4, entries);
        ASSERT_TRUE(c.session.SaveAs(path, AsBytes(kKey), CardCipher::Rijndael).ok());
    }
};

} // namespace

// Cards written before the session existed (fixtures made by the card writer of that time from a
// card of fixed bytes): the worker's sealing writes the same bytes, and a save writes what the
// writer on the shared components makes of the card as it stands afterwards.
TEST_F(CardSessionTest, ACardWrittenStaysByteForByteTheSame)
{
    for (int cipher = 0; cipher < 3; ++cipher) {
        SCOPED_TRACE(cipher);
        c.session.Card() = FixedCard(c.keys);
        const QString path = Path(QStringLiteral("golden%1.tlq").arg(cipher));
        ASSERT_TRUE(c.session.SaveAs(path, AsBytes(kKey), CardCipherFromNumber(cipher)).ok());
        EXPECT_EQ(ReadAll(path), ReadAll(QStringLiteral(NORVELLA_TEST_DATA "/data/sealed-%1.tlq").arg(cipher)));

        ASSERT_TRUE(c.keys.MakeSessionKey());
        c.session.Card() = MakeCard(c.keys, 2, 5);
        ASSERT_TRUE(c.session.Save().ok());
        SecureBytes expected;
        ASSERT_TRUE(CardFile::SealCard(c.session.Card(), cipher, c.keys, c.ciphers, 3, expected).ok());
        EXPECT_EQ(ReadAll(path), Bytes(expected));
    }
}

TEST_F(CardSessionTest, TheWorkerLeavesTheOpenCardAndTheSharedCiphersAlone)
{
    SaveNew(Path("w.tlq"), 40);
    c.session.MarkModified();
    const CardModel before = c.session.Card();
    const QString keyBefore = c.keys.WrappedSessionKey;
    const std::thread::id caller = std::this_thread::get_id();
    int waits = 0;
    QList<bool> renewing; // whether each wait was for the renewal of the key
    c.session.SetWorkerWait([&](const std::function<bool()>& finished) {
        ++waits;
        renewing << c.session.ReencryptionRunning();
        EXPECT_EQ(std::this_thread::get_id(), caller);
        EXPECT_TRUE(c.session.Busy());
        // While the rounds run, the open card is the card as it was.
        EXPECT_EQ(c.session.Card(), before);
        EXPECT_EQ(c.keys.WrappedSessionKey, keyBefore);
        EXPECT_FALSE(c.session.Reencrypt().ok);
        while (!finished())
            std::this_thread::yield();
    });
    Notifications note(c.session);
    ASSERT_TRUE(c.session.Save().ok());
    // The new key is made on the worker too, then the card sealed: this thread only waits.
    EXPECT_EQ(waits, 2);
    EXPECT_EQ(renewing, (QList<bool>{true, false}));
    EXPECT_FALSE(c.session.Busy());
    EXPECT_EQ(note.Take(), QList<unsigned>{CardSession::Saved});
    EXPECT_FALSE(c.session.IsModified());
    // Afterwards every password is under the new key, and the shared ciphers were never keyed.
    EXPECT_NE(c.keys.WrappedSessionKey, keyBefore);
    for (int i = 0; i < before.records.size(); ++i)
        ASSERT_EQ(Bytes(*c.session.ClearPassword(i)), ClearPassword(i).toLatin1()) << i;
    EXPECT_FALSE(c.rijndael1.Initialized());
    EXPECT_FALSE(c.twofish1.Initialized());
    EXPECT_FALSE(c.blowfish1.Initialized());
}

TEST_F(CardSessionTest, AReadIsStagedAndOnlyACommitReplacesTheOpenCard)
{
    SaveNew(Path("a.tlq"), 3);
    SaveNew(Path("b.tlq"), 5);
    const CardModel open = c.session.Card();
    Notifications note(c.session);
    StagedCard staged;
    ASSERT_TRUE(c.session.Read(Path("a.tlq"), AsBytes(kKey), staged).ok());
    EXPECT_EQ(c.session.Card(), open);
    EXPECT_EQ(c.session.State().Lab_path, Path("b.tlq"));
    EXPECT_TRUE(note.Take().isEmpty());
    // A wrong key for another card leaves the open one and its key as they were.
    StagedCard refused;
    EXPECT_EQ(c.session.Read(Path("a.tlq"), AsBytes(std::string_view("abcde")), refused).result,
              CardResult::PasswordMismatch);
    EXPECT_TRUE(c.keys.MatchMasterPassphrase(AsBytes(kKey)));
    // A file that cannot be read is reported as such whatever the key (the key rounds run while
    // it is read), and the worker is done with it.
    for (const std::string_view key : {kKey, std::string_view("abcde")}) {
        StagedCard missing;
        EXPECT_EQ(c.session.Read(Path("none.tlq"), AsBytes(key), missing).result, CardResult::CannotOpenFile);
        EXPECT_FALSE(c.session.Busy());
    }
    EXPECT_EQ(c.session.Card(), open);

    c.session.Lock();
    c.session.MarkModified();
    note.Take();
    c.session.Commit(std::move(staged));
    EXPECT_EQ(note.Take(), QList<unsigned>{CardSession::Opened | CardSession::Content});
    EXPECT_EQ(c.session.Card().records.size(), 3);
    EXPECT_EQ(c.session.State().Lab_path, Path("a.tlq"));
    EXPECT_EQ(c.session.State().Percorso, Path("a.tlq"));
    EXPECT_EQ(c.session.State().Lab_mod, CardMode::FromFile);
    EXPECT_FALSE(c.session.IsLocked());
    EXPECT_FALSE(c.session.IsModified());
    EXPECT_EQ(c.keys.reencryptionCount, 2);
    EXPECT_TRUE(c.keys.MatchMasterPassphrase(AsBytes(kKey)));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Bytes(*c.session.ClearPassword(i)), ClearPassword(i).toLatin1());
}

TEST_F(CardSessionTest, UnsavedChangesAreTheSessionsAndAnnouncedOnce)
{
    Notifications note(c.session);
    GroupModel groups;
    groups.nodes = {{QStringLiteral("Root"), 0}, {QStringLiteral("Banca"), 1}};
    groups.ListBox11 = {97, 0};
    c.session.New(groups);
    EXPECT_EQ(note.Take(), QList<unsigned>{CardSession::Opened | CardSession::Content});
    EXPECT_EQ(c.session.State().Lab_mod, CardMode::New);
    EXPECT_TRUE(c.session.State().Lab_Opcl);
    // An untouched new card loses nothing; one with an entry or other groups does.
    EXPECT_FALSE(c.session.HasUnsavedWork(groups));
    c.session.Card().groups.nodes[1].text = QStringLiteral("Posta");
    EXPECT_TRUE(c.session.HasUnsavedWork(groups));
    c.session.New(groups);
    c.session.Card() = MakeCard(c.keys, 1, 1);
    EXPECT_TRUE(c.session.HasUnsavedWork(groups));

    ASSERT_TRUE(c.session.SaveAs(Path("n.tlq"), AsBytes(kKey), CardCipher::Blowfish).ok());
    EXPECT_FALSE(c.session.HasUnsavedWork(groups));
    EXPECT_EQ(c.session.State().Lab_Alg, CardCipher::Blowfish);
    note.Take();
    c.session.MarkModified();
    EXPECT_EQ(note.Take(), QList<unsigned>{CardSession::Modified | CardSession::Content});
    EXPECT_TRUE(c.session.HasUnsavedWork(groups));
    ASSERT_TRUE(c.session.Save().ok());
    EXPECT_FALSE(c.session.IsModified());

    // A new master key is an unsaved change; the next save writes the card under it.
    ASSERT_TRUE(c.session.ChangeMasterKey(AsBytes(std::string_view("nuova")), CardCipher::Twofish).ok());
    EXPECT_EQ(note.Take(), (QList<unsigned>{CardSession::Saved, CardSession::MasterKey | CardSession::Modified}));
    EXPECT_TRUE(c.session.IsModified());
    ASSERT_TRUE(c.session.Save().ok());
    CardComponents other;
    EXPECT_EQ(other.session.Open(Path("n.tlq"), AsBytes(kKey)).result, CardResult::PasswordMismatch);
    ASSERT_TRUE(other.session.Open(Path("n.tlq"), AsBytes(std::string_view("nuova"))).ok());
    EXPECT_EQ(other.session.State().Lab_Alg, CardCipher::Twofish);

    c.session.Close();
    EXPECT_EQ(note.Take().last(), CardSession::Closed | CardSession::Content);
    EXPECT_FALSE(c.session.HasCard());
    EXPECT_FALSE(c.session.IsModified());
}

TEST_F(CardSessionTest, UnlockTellsAWrongKeyFromAnUncheckableOne)
{
    SaveNew(Path("l.tlq"), 2);
    c.session.Lock();
    ASSERT_TRUE(c.session.IsLocked());
    struct Case {
        const char* name;
        std::string_view key;
        bool damageHeld;
        CardResult expected;
    };
    const Case cases[] = {
        {"wrong key", "abcde", false, CardResult::PasswordMismatch},
        {"held passphrase damaged", kKey, true, CardResult::CannotPerform},
        {"right key", kKey, false, CardResult::Ok},
    };
    for (const Case& k : cases) {
        const QString held = c.keys.WrappedMasterPassphrase;
        if (k.damageHeld)
            c.keys.WrappedMasterPassphrase = QStringLiteral("AAAAdanneggiata==");
        EXPECT_EQ(c.session.Unlock(AsBytes(k.key)).result, k.expected) << k.name;
        EXPECT_EQ(c.session.IsLocked(), k.expected != CardResult::Ok) << k.name;
        c.keys.WrappedMasterPassphrase = held;
    }
}

namespace {

// Waits for a background re-encryption to be put in place by the event loop, as the program's
// loop would do it.
void SettleByEvents(CardSession& session)
{
    for (int i = 0; i < 1000000 && session.ReencryptionRunning(); ++i) {
        QCoreApplication::processEvents();
        std::this_thread::yield();
    }
    ASSERT_FALSE(session.ReencryptionRunning());
}

void ExpectEveryPassword(CardSession& session, const QList<QString>& clear)
{
    ASSERT_EQ(session.Card().records.size(), clear.size());
    for (int i = 0; i < clear.size(); ++i) {
        const auto p = session.ClearPassword(i);
        ASSERT_TRUE(p) << i;
        ASSERT_EQ(Bytes(*p), clear.at(i).toLatin1()) << i;
    }
}

QList<QString> ClearPasswords(int entries)
{
    QList<QString> clear;
    for (int i = 0; i < entries; ++i)
        clear << ClearPassword(i);
    return clear;
}

} // namespace

// A re-encryption on the worker leaves the card as it was (every password readable under the
// present key) until its result is put in place on this thread, all at once: then every
// password is under the new key, the other fields are as they were, and it is counted and
// announced once.
TEST_F(CardSessionTest, ABackgroundReencryptionChangesEveryPasswordAtOnce)
{
    constexpr int kEntries = 3000;
    SaveNew(Path("bg.tlq"), kEntries);
    const CardModel before = c.session.Card();
    const QString keyBefore = c.keys.WrappedSessionKey;
    const int countBefore = c.keys.reencryptionCount;
    Notifications note(c.session);

    ASSERT_TRUE(c.session.ReencryptInBackground());
    EXPECT_FALSE(c.session.ReencryptInBackground()) << "one at a time";
    // Nothing changes until this thread takes the result, however far the worker is.
    EXPECT_EQ(c.keys.WrappedSessionKey, keyBefore);
    ExpectEveryPassword(c.session, ClearPasswords(kEntries));
    EXPECT_EQ(c.session.Card(), before);

    SettleByEvents(c.session);
    EXPECT_EQ(note.Take(), QList<unsigned>{CardSession::Reencrypted});
    EXPECT_NE(c.keys.WrappedSessionKey, keyBefore);
    EXPECT_EQ(c.keys.reencryptionCount, countBefore + 1);
    EXPECT_FALSE(c.session.IsModified());
    ExpectEveryPassword(c.session, ClearPasswords(kEntries));
    for (int i = 0; i < kEntries; ++i) {
        const EntryRecord& now = c.session.Card().records.at(i);
        const EntryRecord& was = before.records.at(i);
        ASSERT_NE(now.Field(Password), was.Field(Password)) << i;
        for (int f = 0; f < EntryRecord::kFieldCount; ++f) {
            if (f != Password) {
                ASSERT_EQ(now.Field(f), was.Field(f)) << i << " field " << f;
            }
        }
        ASSERT_EQ(now.GroupTag, was.GroupTag);
    }
}

// The card changed while the worker ran: its result no longer fits and is dropped whole; the
// card keeps its key and every password, the changed ones included, stays readable. The
// changes are made while the worker reads its copy of the records (the thread checker's case).
TEST_F(CardSessionTest, ABackgroundResultThatNoLongerFitsIsDropped)
{
    constexpr int kEntries = 20000;
    SaveNew(Path("drop.tlq"), kEntries);
    struct Change {
        const char* what;
        std::function<void(CardSession&, QList<QString>&)> make;
    };
    const Change changes[] = {
        {"a password edited",
         [](CardSession& s, QList<QString>& clear) {
             clear[7] = QStringLiteral("edited");
             s.Card().records[7].SetField(Password, s.Keys().EncryptPassword(AsBytes(std::string_view("edited"))));
         }},
        {"another field edited",
         [](CardSession& s, QList<QString>&) { s.Card().records[kEntries - 1].SetField(Identifier, QStringLiteral("x")); }},
        {"a record added",
         [](CardSession& s, QList<QString>& clear) {
             EntryRecord r = s.Card().records.at(0);
             s.Card().records.append(r);
             clear << clear.at(0);
         }},
        {"a record removed",
         [](CardSession& s, QList<QString>& clear) {
             s.Card().records.removeAt(3);
             clear.removeAt(3);
         }},
        {"the key renewed", [](CardSession& s, QList<QString>&) { ASSERT_TRUE(s.Reencrypt().ok); }},
    };
    QList<QString> clear = ClearPasswords(kEntries);
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        ASSERT_TRUE(c.session.ReencryptInBackground());
        change.make(c.session, clear);
        const QString keyAfterChange = c.keys.WrappedSessionKey;
        const int countAfterChange = c.keys.reencryptionCount;
        SettleByEvents(c.session);
        EXPECT_EQ(c.keys.WrappedSessionKey, keyAfterChange);
        EXPECT_EQ(c.keys.reencryptionCount, countAfterChange);
        ExpectEveryPassword(c.session, clear);
    }
}

// A save during a re-encryption waits for it and writes the card under the new key; a lock, a
// close or another card cancels it: nothing is put in place afterwards.
TEST_F(CardSessionTest, SaveWaitsForABackgroundReencryptionLockAndCloseCancelIt)
{
    constexpr int kEntries = 5000;
    const QString path = Path("save.tlq");
    SaveNew(path, kEntries);
    Notifications note(c.session);

    const int countBefore = c.keys.reencryptionCount;
    ASSERT_TRUE(c.session.ReencryptInBackground());
    ASSERT_TRUE(c.session.Save().ok());
    EXPECT_FALSE(c.session.ReencryptionRunning());
    EXPECT_EQ(c.keys.reencryptionCount, countBefore + 1);
    EXPECT_EQ(note.Take(), (QList<unsigned>{CardSession::Reencrypted, CardSession::Saved}));
    CardComponents reader;
    ASSERT_TRUE(reader.session.Open(path, AsBytes(kKey)).ok());
    ExpectEveryPassword(reader.session, ClearPasswords(kEntries));

    // Stopped while it runs, or once its result is made and posted but not yet taken.
    for (const auto& [close, finishedFirst] : {std::pair{false, false}, {false, true}, {true, true}}) {
        SCOPED_TRACE(close ? "close" : "lock");
        SCOPED_TRACE(finishedFirst ? "finished" : "running");
        const QString keyBefore = c.keys.WrappedSessionKey;
        ASSERT_TRUE(c.session.ReencryptInBackground());
        while (finishedFirst && !c.session.ReencryptionFinished())
            std::this_thread::yield();
        if (close)
            c.session.Close();
        else
            c.session.Lock();
        EXPECT_FALSE(c.session.ReencryptionRunning());
        EXPECT_FALSE(c.session.ReencryptInBackground()) << "nothing starts on a locked or closed card";
        QCoreApplication::processEvents();
        EXPECT_EQ(c.keys.WrappedSessionKey, keyBefore);
        const QList<unsigned> seen = note.Take();
        EXPECT_FALSE(seen.contains(CardSession::Reencrypted));
        if (!close) {
            ASSERT_TRUE(c.session.Unlock(AsBytes(kKey)).ok());
            ExpectEveryPassword(c.session, ClearPasswords(kEntries));
        }
    }
}

// A save while a re-encryption runs: the save waits for it (through the wait hook, as for the key
// rounds) and writes exactly the records it puts in place, so the file reopens with every
// password under the key the card holds. A run that no longer fits the card (changed since it
// started) is dropped and followed by one of the save's own; nothing is counted for it.
TEST_F(CardSessionTest, ASaveDuringARunWritesTheRecordsTheRunPutsInPlace)
{
    constexpr int kEntries = 3000;
    struct Case {
        const char* what;
        std::function<void(CardSession&, QList<QString>&)> change; // made after the run started
        int waits;        // the run, the save's own run when that one no longer fits, the sealing
        int counted;
    };
    const Case cases[] = {
        {"the card unchanged", {}, 2, 1},
        {"a password edited",
         [](CardSession& s, QList<QString>& clear) {
             clear[5] = QStringLiteral("cambiata");
             s.Card().records[5].SetField(Password, s.Keys().EncryptPassword(AsBytes(std::string_view("cambiata"))));
         },
         3, 0},
        {"a record added",
         [](CardSession& s, QList<QString>& clear) {
             s.Card().records.append(s.Card().records.at(1));
             clear << clear.at(1);
         },
         3, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const QString path = Path("during.tlq");
        SaveNew(path, kEntries);
        QList<QString> clear = ClearPasswords(kEntries);
        int waits = 0;
        c.session.SetWorkerWait([&](const std::function<bool()>& finished) {
            ++waits;
            EXPECT_TRUE(c.session.Busy());
            EXPECT_FALSE(c.session.ReencryptInBackground(true)) << "nothing starts while a save waits";
            while (!finished())
                std::this_thread::yield();
        });
        const int countBefore = c.keys.reencryptionCount;
        const QString keyBefore = c.keys.WrappedSessionKey;
        ASSERT_TRUE(c.session.ReencryptInBackground());
        if (k.change)
            k.change(c.session, clear);
        ASSERT_TRUE(c.session.Save().ok());
        c.session.SetWorkerWait({});
        EXPECT_EQ(waits, k.waits);
        EXPECT_EQ(c.keys.reencryptionCount - countBefore, k.counted);
        EXPECT_FALSE(c.session.ReencryptionRunning());
        EXPECT_NE(c.keys.WrappedSessionKey, keyBefore);
        ExpectEveryPassword(c.session, clear);

        CardComponents reader;
        ASSERT_TRUE(reader.session.Open(path, AsBytes(kKey)).ok());
        EXPECT_EQ(reader.keys.WrappedSessionKey, c.keys.WrappedSessionKey);
        EXPECT_EQ(reader.session.Card().records, c.session.Card().records);
        ExpectEveryPassword(reader.session, clear);
    }
}

// A card whose stored session key has another length than the writer's still opens, with the
// damage warning naming the key, and its passwords read under that key; its next save gives it
// a key of the usual length. A key line that does not unwrap at all is refused.
TEST_F(CardSessionTest, ASessionKeyOfAnotherLengthOpensWithAWarning)
{
    struct Case {
        int length; // 0: a key line that does not unwrap
        bool opens;
        CardDamage::Check check;
    };
    const Case cases[] = {
        {41, true, CardDamage::Check::None},
        {20, true, CardDamage::Check::SessionKeyLength},
        {64, true, CardDamage::Check::SessionKeyLength},
        {0, false, CardDamage::Check::None},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.length);
        c.Rinpas.KeyFromPassphrase(AsBytes(std::string_view("test session secret")));
        const QString wrapped = k.length > 0 ? c.Rinpas.EncryptText(AsBytes(std::string(std::size_t(k.length), 'k')))
                                             : QStringLiteral("bm90IGEga2V5");
        if (k.length > 0)
            c.keys.WrappedSessionKey = wrapped;
        const CardModel card = MakeCard(c.keys, 2, 4);
        SecureBytes bytes;
        ASSERT_TRUE(CardFile::SealCard(card, wrapped, CardContainer::MasterPassphrase(AsBytes(kKey)), 1, c.ciphers, 3,
                                       bytes).ok());
        const QString path = Path(QStringLiteral("key%1.tlq").arg(k.length));
        ASSERT_TRUE(CardFile::WriteFileAtomically(path, bytes));

        StagedCard staged;
        const CardOutcome o = c.session.Read(path, AsBytes(kKey), staged);
        ASSERT_EQ(o.ok(), k.opens) << o.detail.toStdString();
        if (!k.opens) {
            EXPECT_EQ(o.result, CardResult::CannotOpenFile);
            continue;
        }
        EXPECT_EQ(o.damage.check, k.check);
        c.session.Commit(std::move(staged));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Bytes(*c.session.ClearPassword(i)), ClearPassword(i).toLatin1()) << i;
        ASSERT_TRUE(c.session.Save().ok());
        EXPECT_EQ(c.keys.CheckSessionKey(c.keys.WrappedSessionKey, {}).keyLength, SessionKeys::kSessionKeyLength);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Bytes(*c.session.ClearPassword(i)), ClearPassword(i).toLatin1()) << i;
    }
}

// Another writer may draw its session keys from a wider pool: a key holding any byte a card
// line can hold opens the card, and its passwords decrypt. A key holding a byte no line holds,
// or one under which the passwords fail their cipher text's check, is damaged.
TEST_F(CardSessionTest, ASessionKeyFromAnotherWritersPoolOpens)
{
    const QByteArray base = SessionKeys::List_mia().left(40);
    struct Case {
        QByteArray key;
        bool opens;
    };
    QList<Case> cases;
    for (const char b : {'\xA8', '\xB4', '\xAD', '\x80', '\xA0', ' ', '\t', '\x9F'}) {
        cases.append({QByteArray(1, b) + base, true});
        cases.append({base.left(20) + QByteArray(1, b) + base.mid(20), true});
        cases.append({base + QByteArray(1, b), true});
    }
    cases.append({QByteArray("\xA8\xB4\xAD\x80\xA0 \xA8\xB4\xAD\x80\xA0 ").repeated(3) + "abcde", true});
    for (const char b : {'\x01', '\x81', '\r', '\n', '\x7F', '\0'})
        cases.append({base + QByteArray(1, b), false});
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.key.toHex().toStdString());
        c.Rinpas.KeyFromPassphrase(AsBytes(std::string_view("test session secret")));
        const QString wrapped = c.Rinpas.EncryptText(AsBytes(std::string_view(k.key.constData(), k.key.size())));
        c.keys.WrappedSessionKey = wrapped;
        const CardModel card = MakeCard(c.keys, 2, 4);
        SecureBytes bytes;
        ASSERT_TRUE(CardFile::SealCard(card, wrapped, CardContainer::MasterPassphrase(AsBytes(kKey)), 1, c.ciphers, 3,
                                       bytes).ok());
        const QString path = Path(QStringLiteral("pool%1.tlq").arg(n++));
        ASSERT_TRUE(CardFile::WriteFileAtomically(path, bytes));

        StagedCard staged;
        const CardOutcome o = c.session.Read(path, AsBytes(kKey), staged);
        ASSERT_EQ(o.ok(), k.opens) << o.detail.toStdString();
        if (!k.opens) {
            EXPECT_EQ(o.result, CardResult::CannotOpenFile);
            continue;
        }
        EXPECT_EQ(o.damage.check, k.key.size() == SessionKeys::kSessionKeyLength ? CardDamage::Check::None
                                                                                  : CardDamage::Check::SessionKeyLength);
        c.session.Commit(std::move(staged));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Bytes(*c.session.ClearPassword(i)), ClearPassword(i).toLatin1()) << i;
    }
}

namespace {

// What an open made of a card: refused, opened without a word, or opened once the user was told.
enum class Opened { Refused, Silently, Named };

Opened HowItOpened(const CardOutcome& o)
{
    if (!o.ok()) {
        EXPECT_EQ(o.result, CardResult::CannotOpenFile);
        return Opened::Refused;
    }
    return o.damage.Found() ? Opened::Named : Opened::Silently;
}

// The stored form of a password with one bit of its cipher bytes flipped.
QString FlipBit(const QString& stored, int byte, std::uint8_t bit)
{
    QByteArray raw = QByteArray::fromBase64(stored.toLatin1());
    raw[byte] = static_cast<char>(raw[byte] ^ bit);
    return QString::fromLatin1(raw.toBase64());
}

} // namespace

// A change of one character among the first 21 of the session-key line changes the first block
// of the key it unwraps to: every password is then read under a wrong key. However few passwords
// the card holds, such a card is refused or opened only after the user has been told, never
// silently with wrong passwords. Every change is put to the key check; one change at each place
// goes through the whole open.
TEST_F(CardSessionTest, ADamagedSessionKeyLineNeverOpensSilently)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (const int entries : {1, 2, 3, 16}) {
        SCOPED_TRACE(entries);
        ASSERT_TRUE(c.keys.MakeSessionKey());
        const QString line = c.keys.WrappedSessionKey;
        const CardModel card = MakeCard(c.keys, 2, entries);
        const QString path = Path(QStringLiteral("line%1.tlq").arg(entries));
        auto open = [&](const QString& keyLine) {
            SecureBytes bytes;
            EXPECT_TRUE(CardFile::SealCard(card, keyLine, CardContainer::MasterPassphrase(AsBytes(kKey)), 0,
                                           c.ciphers, 3, bytes).ok());
            EXPECT_TRUE(CardFile::WriteFileAtomically(path, bytes));
            StagedCard staged;
            return HowItOpened(c.session.Read(path, AsBytes(kKey), staged));
        };
        ASSERT_EQ(open(line), Opened::Silently);
        int refused = 0;
        for (int at = 0; at < 21; ++at) {
            bool opened = false;
            for (const char replacement : std::string_view(alphabet, 64)) {
                if (line.at(at) == QLatin1Char(replacement))
                    continue;
                QString damaged = line;
                damaged[at] = QLatin1Char(replacement);
                const SessionKeys::KeyCheck check = c.keys.CheckSessionKey(damaged, card.records);
                const bool refusedHere = check.keyLength < 0;
                ASSERT_TRUE(refusedHere || check.unproven || !check.damaged.isEmpty())
                    << "character " << at << " made " << replacement;
                refused += refusedHere;
                if (!opened) {
                    ASSERT_EQ(open(damaged), refusedHere ? Opened::Refused : Opened::Named);
                    opened = true;
                }
            }
        }
        // With passwords to try, a wrong key is refused nearly always.
        EXPECT_GE(refused, 21 * 63 * 9 / 10);
    }
}

// A large card's passwords are tried on several threads: the damaged ones are found in every
// stretch and named in record order.
TEST_F(CardSessionTest, ALargeCardsDamagedPasswordsAreFoundInOrder)
{
    CardModel card = MakeCard(c.keys, 4, 20000, false);
    const QList<int> damaged = {3, 7000, 12001, 19999};
    for (const int i : damaged)
        card.records[i].SetField(Password, FlipBit(card.records[i].Field(Password), 15, 0x10));
    const SessionKeys::KeyCheck check = c.keys.CheckSessionKey(c.keys.WrappedSessionKey, card.records);
    EXPECT_EQ(check.keyLength, SessionKeys::kSessionKeyLength);
    EXPECT_FALSE(check.unproven);
    EXPECT_EQ(check.damaged, damaged);
}

// The passwords speak for the key line. Under a sound key a damaged password (its final block's
// count or a pad byte flipped) is marked and named, however many of them there are, as long as
// the passwords that decrypt bear enough to tell the key from a wrong one; with none that
// decrypts the key is refused. A card of one or two passwords with hardly any zeros (14 or 15
// characters) opens without a word: their text bears the key out. An empty field does not count
// as a password that decrypts.
TEST_F(CardSessionTest, PasswordsThatFailUnderASoundKeyAreMarkedAndNamed)
{
    struct Case {
        const char* name;
        QList<int> lengths; // clear password lengths; -1 for an empty stored field
        QList<int> damaged;
        Opened opened;
    };
    const Case cases[] = {
        {"one", {5}, {}, Opened::Silently},
        {"one of 13", {13}, {}, Opened::Silently},
        {"one of 14", {14}, {}, Opened::Silently},
        {"one of 15", {15}, {}, Opened::Silently},
        {"two of 15", {15, 15}, {}, Opened::Silently},
        {"three of 15", {15, 15, 15}, {}, Opened::Silently},
        {"an empty clear password", {0}, {}, Opened::Silently},
        {"one damaged", {8}, {0}, Opened::Refused},
        {"one damaged beside empty fields", {-1, 8, -1}, {1}, Opened::Refused},
        {"one of two damaged", {8, 9}, {1}, Opened::Named},
        {"two of three damaged", {8, 9, 10}, {0, 2}, Opened::Named},
        {"two of three damaged, the sound one of 15", {8, 15, 10}, {0, 2}, Opened::Named},
        {"twelve of sixteen damaged", {5, 6, 7, 8, 9, 10, 11, 12, 5, 6, 7, 8, 9, 10, 11, 12},
         {0, 1, 2, 3, 5, 6, 8, 9, 10, 12, 13, 15}, Opened::Named},
        {"all sixteen damaged", QList<int>(16, 9), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
         Opened::Refused},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(c.keys.MakeSessionKey());
        CardModel card = MakeCard(c.keys, 2, static_cast<int>(k.lengths.size()));
        c.keys.LoadSessionKey();
        for (int i = 0; i < k.lengths.size(); ++i) {
            const QByteArray clear(std::max(0, k.lengths[i]), char('a' + i));
            QString stored = k.lengths[i] < 0 ? QString() : c.keys.Lbrd().EncryptText(AsBytes(clear));
            // The count (byte 15) or a pad byte (14) of the final block, through the block before.
            if (k.damaged.contains(i))
                stored = FlipBit(stored, i % 2 ? 15 : 14, 0x10);
            card.records[i].SetField(Password, stored);
        }
        SecureBytes bytes;
        ASSERT_TRUE(CardFile::SealCard(card, c.keys.WrappedSessionKey, CardContainer::MasterPassphrase(AsBytes(kKey)),
                                       0, c.ciphers, 3, bytes).ok());
        const QString path = Path(QStringLiteral("marked.tlq"));
        ASSERT_TRUE(CardFile::WriteFileAtomically(path, bytes));
        StagedCard staged;
        const CardOutcome o = c.session.Read(path, AsBytes(kKey), staged);
        ASSERT_EQ(HowItOpened(o), k.opened) << o.damage.Describe().toStdString();
        if (k.opened == Opened::Refused)
            continue;
        QList<int> named;
        for (const CardDamage::Place& place : o.damage.places) {
            EXPECT_TRUE(place.password);
            named.append(place.record);
        }
        EXPECT_EQ(named, k.damaged);
        EXPECT_EQ(o.damage.check, k.damaged.isEmpty() ? (k.opened == Opened::Named ? CardDamage::Check::SessionKeyUnproven
                                                                                    : CardDamage::Check::None)
                                                      : CardDamage::Check::PasswordKey);
        c.session.Commit(std::move(staged));
        for (int i = 0; i < k.lengths.size(); ++i) {
            const std::optional<SecureBytes> clear = c.session.ClearPassword(i);
            if (k.damaged.contains(i) || k.lengths[i] < 0) {
                EXPECT_FALSE(clear.has_value()) << i;
                continue;
            }
            ASSERT_TRUE(clear.has_value()) << i;
            EXPECT_EQ(Bytes(*clear), QByteArray(k.lengths[i], char('a' + i))) << i;
        }
    }
}
