#include "card/cardsession.h"

#include "card/cardcontainer.h"
#include "card/cardtext.h"
#include "crypto/cryptoerror.h"
#include "crypto/tdcp_blockcipher.h"
#include "crypto/tlbrijndael.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <new>
#include <thread>

namespace {

CardOutcome Failure(CardResult result, const QString& detail, FileCause cause = FileCause::None)
{
    CardOutcome o;
    o.result = result;
    o.detail = detail;
    o.cause = cause;
    return o;
}

// The outcome with the file it concerns named, when it is a failure.
CardOutcome& Naming(CardOutcome& o, const QString& path)
{
    if (!o.ok() && o.file.isEmpty())
        o.file = path;
    return o;
}

// Marks record i's password damaged and names the record among the places of damage (in record
// order, beside those the text's own checks found); the first sign of damage stays first.
void MarkDamagedPassword(EntryRecord& record, int i, CardDamage& damage)
{
    record.SetField(Password, CardText::MarkPasswordDamaged(record.Field(Password)));
    if (!damage.Found()) {
        damage.check = CardDamage::Check::PasswordKey;
        damage.section = CardDamage::Section::Entries;
        damage.record = i;
        damage.group = record.GroupIndex();
        damage.field = Password;
    }
    auto at = std::lower_bound(damage.places.begin(), damage.places.end(), i,
                               [](const CardDamage::Place& p, int r) { return p.record < r; });
    if (at == damage.places.end() || at->record != i) {
        CardDamage::Place place;
        place.record = i;
        place.group = record.GroupIndex();
        place.field = Password;
        at = damage.places.insert(at, place);
    }
    at->password = true;
}

} // namespace

CardSession::CardSession(SessionComponents components, ByteView sessionKeySecret, QObject* parent)
    : QObject(parent), keys_(components, sessionKeySecret)
{
}

CardSession::~CardSession()
{
    CancelReencryption();
    keys_.ForgetMasterPassphrase();
    SecureWipe(keys_.WrappedSessionPassphrase);
}

bool CardSession::MakeSessionKeys()
{
    const bool passphrase = keys_.MakeSessionPassphrase();
    const bool key = keys_.MakeSessionKey();
    return passphrase && key;
}

bool CardSession::HasUnsavedWork(const GroupModel& newCardGroups) const
{
    if (modified_)
        return true;
    if (!state_.Lab_Opcl)
        return false;
    return card_.HasRecords() || !card_.Listalfa.isEmpty() || card_.groups.nodes != newCardGroups.nodes
           || card_.groups.ListBox11 != newCardGroups.ListBox11;
}

void CardSession::RunOnWorker(const std::function<void()>& job, const std::function<void()>& meanwhile)
{
    // The worker synchronises with this thread through the atomic flag and the join, both of
    // which a thread checker sees.
    std::atomic<bool> done{false};
    busy_ = true;
    std::thread worker([&job, &done] {
        job();
        done.store(true, std::memory_order_release);
    });
    if (meanwhile)
        meanwhile();
    WaitBusy([&done] { return done.load(std::memory_order_acquire); });
    worker.join();
}

void CardSession::WaitBusy(const std::function<bool()>& finished)
{
    busy_ = true;
    if (wait_)
        wait_(finished);
    busy_ = false;
    // A re-encryption's result that came in during the wait was left for now (nothing changes
    // the card while the session waits): it is settled from the loop.
    if (background_.Running() && background_.Finished())
        QMetaObject::invokeMethod(this, "FinishReencryption", Qt::QueuedConnection);
}

// ---------------------------------------------------------------- new, open, close

void CardSession::New(GroupModel groups)
{
    CancelReencryption();
    card_.Clear();
    card_.groups = std::move(groups);
    keys_.ForgetMasterPassphrase();
    state_.Lab_mod = CardMode::New;
    state_.Lab_Opcl = true;
    state_.Lab_path.clear();
    state_.Lab_Alg = CardCipher::Rijndael;
    state_.Lista_alfa.clear();
    modified_ = false;
    locked_ = false;
    Notify(Opened | Content);
}

CardOutcome CardSession::Read(const QString& path, ByteView masterKey, StagedCard& out)
{
    // The key rounds need only the key: the worker spends them while this thread reads the file,
    // then unseals the bytes once they are read.
    FilledBytes bytes;
    CardOutcome read;
    std::atomic<bool> readDone{false};
    StagedCard staged;
    CardOutcome o;
    const int rounds = keyRounds_;
    auto job = [&] {
        OwnCardCiphers ciphers;
        SecureBytes keyBlock;
        o = CardFile::DeriveKeyBlock(masterKey, ciphers.View(), rounds, keyBlock);
        readDone.wait(false, std::memory_order_acquire);
        if (!o.ok() || !read.ok())
            return;
        o = CardFile::UnsealCardInPlace(bytes, keyBlock, ciphers.View(), staged.card, staged.wrappedSessionKey,
                                        staged.cipherNumber);
    };
    auto readFile = [&] {
        try {
            read = CardFile::ReadFile(path, bytes);
        } catch (const std::bad_alloc&) {
            read = Failure(CardResult::CannotOpenFile, QStringLiteral("Not enough memory to read the card"));
        }
        readDone.store(true, std::memory_order_release);
        readDone.notify_one();
    };
    RunOnWorker(job, readFile);
    if (!read.ok())
        return Naming(read, path);
    if (!o.ok())
        return Naming(o, path);
    const SessionKeys::KeyCheck key = keys_.CheckSessionKey(staged.wrappedSessionKey, staged.card.records);
    if (key.keyLength < 0) {
        CardOutcome damaged =
            Failure(CardResult::CannotOpenFile, QStringLiteral("The card's session key is damaged"), FileCause::Damaged);
        return Naming(damaged, path);
    }
    // A key of another length still decrypts the passwords it encrypted: the card opens once
    // the user has been told, and its next save gives it a key of the usual length.
    if ((key.keyLength != SessionKeys::kSessionKeyLength || key.unproven) && !o.damage.Found()) {
        o.damage.check = key.unproven ? CardDamage::Check::SessionKeyUnproven : CardDamage::Check::SessionKeyLength;
        o.damage.section = CardDamage::Section::Key;
    }
    // A password that fails under the sound key is damaged: it is marked, so that it is never
    // shown as another password, and the card opens once the user has been told where.
    for (const int i : key.damaged)
        MarkDamagedPassword(staged.card.records[i], i, o.damage);
    try {
        staged.wrappedMasterPassphrase = keys_.WrapMaster(masterKey);
    } catch (const CryptoError& e) {
        return Failure(CardResult::CannotPerform, QString::fromLatin1(e.what()));
    }
    staged.path = path;
    out = std::move(staged);
    return o;
}

void CardSession::Commit(StagedCard&& staged)
{
    CancelReencryption();
    card_ = std::move(staged.card);
    keys_.WrappedSessionKey = staged.wrappedSessionKey;
    keys_.ForgetMasterPassphrase();
    keys_.WrappedMasterPassphrase.swap(staged.wrappedMasterPassphrase);
    keys_.reencryptionCount = 2;
    state_.Lab_Alg = CardCipherFromNumber(staged.cipherNumber);
    state_.Lab_path = staged.path;
    state_.Percorso = staged.path;
    state_.Lab_mod = CardMode::FromFile;
    state_.Lab_Opcl = false;
    state_.Lista_alfa = card_.Listalfa;
    modified_ = false;
    locked_ = false;
    Notify(Opened | Content);
}

CardOutcome CardSession::Open(const QString& path, ByteView masterKey)
{
    StagedCard staged;
    CardOutcome o = Read(path, masterKey, staged);
    if (o.ok())
        Commit(std::move(staged));
    return o;
}

void CardSession::Close()
{
    CancelReencryption();
    card_.Clear();
    keys_.ForgetMasterPassphrase();
    keys_.reencryptionCount = 2;
    state_.Lab_path.clear();
    state_.Percorso.clear();
    state_.Lab_mod = CardMode::None;
    state_.Lab_Opcl = false;
    state_.Lista_alfa.clear();
    modified_ = false;
    locked_ = false;
    Notify(Closed | Content);
}

// ---------------------------------------------------------------- save

CardOutcome CardSession::WriteSealed(const QString& path, const SecureBytes& bytes)
{
    QString error;
    FileCause cause = FileCause::None;
    if (!CardFile::WriteFileAtomically(path, bytes, &error, &cause)) {
        CardOutcome o = Failure(CardResult::CannotPerform, error, cause);
        return Naming(o, path);
    }
    return {};
}

CardOutcome CardSession::SealAndWrite(const CardModel& card, const QString& wrappedSessionKey, const SecureBytes& master,
                                      int cipherNumber, const QString& path)
{
    // Sealing and writing a large card take long: both on the worker, the window painting.
    CardOutcome o;
    const int rounds = keyRounds_;
    RunOnWorker([&] {
        OwnCardCiphers ciphers;
        SecureBytes bytes;
        o = CardFile::SealCard(card, wrappedSessionKey, master, cipherNumber, ciphers.View(), rounds, bytes);
        if (o.ok())
            o = WriteSealed(path, bytes);
    });
    return Naming(o, path);
}

CardSession::SaveRenewal CardSession::RenewForSave()
{
    SaveRenewal r;
    if (card_.records.isEmpty()) {
        // No password to carry over: a new key alone, made here.
        CancelReencryption();
        SessionKeyRenewal renewal;
        r.result = keys_.PrepareRenewal(card_.records, renewal);
        r.fits = r.result.ok;
        if (r.fits)
            r.run.wrappedKeyAfter.swap(renewal.wrappedSessionKey);
        return r;
    }
    // The run going is joined; one that no longer fits the card (changed since it started) is
    // followed by one from the card as it is. Nothing changes the card while this waits.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!background_.Running() && !StartReencryption(false)) {
            r.result.ok = false;
            r.result.error = QStringLiteral("The session key does not unwrap");
            return r;
        }
        r.counted = runCounted_;
        WaitBusy([this] { return background_.Finished(); });
        const RunFit fit = TakeReencryption(r.run);
        r.result = r.run.result;
        if (fit == RunFit::Fits) {
            r.fits = true;
            return r;
        }
        if (fit == RunFit::Failed) {
            if (r.counted)
                emit reencryptionFailed(r.result.damagedRecord, r.result.error);
            return r;
        }
        Drop(std::move(r.run));
    }
    r.result.ok = false;
    r.result.error = QStringLiteral("The card changed while its key was renewed");
    return r;
}

CardOutcome CardSession::WriteRenewed(const QString& path, const SecureBytes& master, int cipherNumber)
{
    SaveRenewal renewal = RenewForSave();
    // The card as it stands with the run's records (shared, not copied) under the run's key.
    CardModel snapshot = card_;
    if (renewal.fits)
        snapshot.records = renewal.run.after;
    const QString& sessionKey = renewal.fits ? renewal.run.wrappedKeyAfter : keys_.WrappedSessionKey;
    CardOutcome o = SealAndWrite(snapshot, sessionKey, master, cipherNumber, path);
    snapshot.records.clear(); // the run's records are held by the run alone again
    o.damagedRecord = renewal.result.damagedRecord;
    if (renewal.fits && (o.ok() || renewal.counted))
        PutInPlace(std::move(renewal.run), renewal.counted);
    else
        Drop(std::move(renewal.run));
    if (o.ok() && !renewal.fits)
        o.detail = renewal.result.error;
    return o;
}

CardOutcome CardSession::Save()
{
    if (busy_)
        return Failure(CardResult::CannotPerform, QStringLiteral("Key rounds in progress"));
    if (state_.Percorso.isEmpty())
        state_.Percorso = state_.Lab_path;
    const QString path = state_.Percorso;
    if (path.isEmpty())
        return Failure(CardResult::CannotPerform, QStringLiteral("The card has no file name"));
    SecureBytes master;
    try {
        master = keys_.UnwrapMasterPassphrase();
    } catch (const CryptoError& e) {
        return Failure(CardResult::CannotPerform, QString::fromLatin1(e.what()));
    }

    CardOutcome o = WriteRenewed(path, master, CardCipherNumber(state_.Lab_Alg));
    if (!o.ok())
        return o;
    state_.Lista_alfa = card_.Listalfa;
    state_.Lab_mod = CardMode::FromFile;
    state_.Percorso = state_.Lab_path;
    modified_ = false;
    Notify(Saved);
    return o;
}

CardOutcome CardSession::SaveAs(const QString& path, ByteView masterKey, CardCipher cipher)
{
    if (busy_)
        return Failure(CardResult::CannotPerform, QStringLiteral("Key rounds in progress"));
    state_.Lab_Alg = cipher;
    QString wrapped;
    try {
        wrapped = keys_.WrapMaster(masterKey);
    } catch (const CryptoError& e) {
        return Failure(CardResult::CannotPerform, QString::fromLatin1(e.what()));
    }
    const SecureBytes master = CardContainer::MasterPassphrase(masterKey);
    const CardOutcome o = WriteRenewed(path, master, CardCipherNumber(cipher));
    if (!o.ok()) {
        SecureWipe(wrapped);
        return o;
    }
    keys_.ForgetMasterPassphrase();
    keys_.WrappedMasterPassphrase.swap(wrapped);
    state_.Lab_path = path;
    state_.Percorso = path;
    state_.Lab_Opcl = false;
    state_.Lab_mod = CardMode::FromFile;
    state_.Lista_alfa = card_.Listalfa;
    modified_ = false;
    Notify(Saved | MasterKey);
    return o;
}

CardOutcome CardSession::ChangeMasterKey(ByteView masterKey, CardCipher cipher)
{
    try {
        keys_.WrapMasterPassphrase(masterKey);
    } catch (const CryptoError& e) {
        return Failure(CardResult::CannotPerform, QString::fromLatin1(e.what()));
    }
    state_.Lab_Alg = cipher;
    modified_ = true;
    Notify(MasterKey | Modified);
    return {};
}

// ---------------------------------------------------------------- lock, changes

void CardSession::Lock()
{
    if (locked_)
        return;
    CancelReencryption();
    locked_ = true;
    Notify(Locked);
}

CardOutcome CardSession::Unlock(ByteView masterKey)
{
    // The held passphrase must unwrap; a failure here is reported, not taken for a wrong key.
    if (keys_.WrappedMasterPassphrase.isEmpty())
        return Failure(CardResult::CannotPerform, QStringLiteral("No master passphrase is held"));
    try {
        (void)keys_.UnwrapMasterPassphrase();
    } catch (const CryptoError& e) {
        return Failure(CardResult::CannotPerform, QString::fromLatin1(e.what()));
    }
    if (!keys_.MatchMasterPassphrase(masterKey))
        return Failure(CardResult::PasswordMismatch, QStringLiteral("The master key does not match"));
    locked_ = false;
    Notify(Locked);
    return {};
}

void CardSession::MarkModified()
{
    modified_ = true;
    Notify(Modified | Content);
}

ReencryptResult CardSession::Reencrypt()
{
    if (busy_) {
        ReencryptResult skipped;
        skipped.ok = false;
        skipped.error = QStringLiteral("Key rounds in progress");
        return skipped;
    }
    FinishReencryption();
    ReencryptResult result = keys_.ReencryptPasswords(card_.records);
    if (result.ok)
        Notify(Reencrypted);
    return result;
}

bool CardSession::ReencryptInBackground(bool followRunning)
{
    if (followRunning && background_.Running() && !busy_ && !locked_) {
        reencryptAgain_ = true;
        return true;
    }
    if (busy_ || locked_ || background_.Running() || card_.records.isEmpty())
        return false;
    return StartReencryption(true);
}

bool CardSession::StartReencryption(bool counted)
{
    SessionKeys::RenewalKeys keys;
    try {
        keys = keys_.MakeRenewalKeys();
    } catch (const CryptoError&) {
        return false;
    }
    runCounted_ = counted;
    background_.Start(card_.records, keys_.WrappedSessionKey, std::move(keys), [this] {
        // On the worker: the result is taken on this session's thread. The call goes by name, so
        // nothing the worker allocates is read outside Qt's own event queue (whose locking
        // ThreadSanitizer cannot see).
        QMetaObject::invokeMethod(this, "FinishReencryption", Qt::QueuedConnection);
    });
    return true;
}

void CardSession::FinishReencryption()
{
    if (!busy_)
        SettleReencryption();
}

void CardSession::SettleReencryption()
{
    if (!background_.Running())
        return;
    const bool counted = runCounted_;
    BackgroundReencryption::Outcome o;
    switch (TakeReencryption(o)) {
    case RunFit::Fits:
        PutInPlace(std::move(o), counted);
        return;
    case RunFit::Failed:
        if (counted)
            emit reencryptionFailed(o.result.damagedRecord, o.result.error);
        break;
    case RunFit::Stale:
        break;
    }
    Drop(std::move(o));
}

CardSession::RunFit CardSession::TakeReencryption(BackgroundReencryption::Outcome& o)
{
    o = background_.Take();
    if (reencryptAgain_) {
        // Asked for while this one ran: started once this one is settled, whether or not it
        // still fitted. Posted, so that a caller that waits for the card to be settled (a save)
        // does not start it.
        reencryptAgain_ = false;
        QMetaObject::invokeMethod(this, [this] { (void)ReencryptInBackground(); }, Qt::QueuedConnection);
    }
    if (!o.result.ok)
        return RunFit::Failed;
    if (o.wrappedKeyBefore != keys_.WrappedSessionKey)
        return RunFit::Stale;
    const QList<EntryRecord>& records = card_.records;
    const qsizetype n = records.size();
    if (o.before.size() != n || o.after.size() != n)
        return RunFit::Stale;
    // Unchanged when the list was never written since (it still shares the copy's elements);
    // else record by record (a record that was not touched still shares its text).
    if (o.before.constData() != records.constData()) {
        for (qsizetype i = 0; i < n; ++i)
            if (!(o.before.at(i) == records.at(i)))
                return RunFit::Stale;
    }
    return RunFit::Fits;
}

void CardSession::PutInPlace(BackgroundReencryption::Outcome&& o, bool counted)
{
    QList<EntryRecord>& records = card_.records;
    const qsizetype n = records.size();
    if (o.before.constData() == records.constData()) {
        // The list was not written since: the renewed list takes its place whole, and the old
        // records (with the text blocks only they hold) are let go on another thread.
        o.before.clear();
        records.swap(o.after);
        background_.Release(std::move(o.after));
    } else {
        // The copy let go first, so that the records are written where they lie (no detach).
        o.before.clear();
        for (qsizetype i = 0; i < n; ++i)
            records[i] = std::move(o.after[i]);
    }
    keys_.WrappedSessionKey.swap(o.wrappedKeyAfter);
    if (counted) {
        keys_.CountReencryption();
        Notify(Reencrypted);
    }
}

void CardSession::Drop(BackgroundReencryption::Outcome&& o)
{
    SecureWipe(o.wrappedKeyBefore);
    SecureWipe(o.wrappedKeyAfter);
    o.before.clear();
    background_.Release(std::move(o.after));
}

std::optional<SecureBytes> CardSession::ClearPassword(int record)
{
    if (record < 0 || record >= card_.records.size())
        return std::nullopt;
    return keys_.TryDecryptPassword(card_.records.at(record).Field(Password));
}
