#pragma once

#include "card/backgroundreencryption.h"
#include "card/cardfile.h"
#include "card/cardmodel.h"
#include "card/sessionkeys.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// A card read from its file and checked, not yet the open card: what an open hands over.
struct StagedCard {
    CardModel card;
    QString path;
    int cipherNumber = 0; // as the file stores it
    QString wrappedSessionKey;
    QString wrappedMasterPassphrase; // the typed key's master passphrase under the session passphrase
    StagedCard() = default;
    StagedCard(StagedCard&&) = default;
    StagedCard& operator=(StagedCard&&) = default;
    ~StagedCard() { SecureWipe(wrappedMasterPassphrase); }
};

// The open card: its groups, records and alphabet (Card), its path, cipher and save state
// (State), its keys (Keys, on the data module's wrapping components), whether it is locked and
// whether it holds unsaved changes. Every change of the card as a whole goes through here and
// is announced once by `changed`; the windows observe it and keep no card state of their own.
//
// Key rounds run on a worker thread (std::thread, joined) that only turns bytes into bytes with
// cipher instances of its own: a save seals a copy of the card, an open unseals into a staging
// card (the calling thread reads the card file meanwhile). The open card, its records and its
// keys are changed only on the calling thread, after the worker is done. While the worker runs, the wait hook is called (a window keeps painting
// there); nothing here may be called from it.
class CardSession : public QObject {
    Q_OBJECT
public:
    // What a notification says changed (bits of `changed`).
    enum Change : unsigned {
        Content = 1,   // groups, records or alphabet
        Saved = 2,     // written to its file; the unsaved-changes flag is off
        Modified = 4,  // the unsaved-changes flag went on
        Opened = 8,    // a new card or a card from a file is the open card now
        Closed = 16,   // no card any more
        Locked = 32,   // locked or unlocked
        MasterKey = 64, // the master key or the cipher changed
        Reencrypted = 128, // the passwords are under a fresh session key (nothing to redraw)
    };

    // Waits for the worker: called on the calling thread with a test that turns true once the
    // worker is done; it returns when it likes (the session joins the worker after it).
    using WorkerWait = std::function<void(const std::function<bool()>& finished)>;

    CardSession(SessionComponents components, ByteView sessionKeySecret, QObject* parent = nullptr);
    ~CardSession() override;

    const CardModel& Card() const { return card_; }
    // The windows edit groups, records and alphabet in place and then call MarkModified (or
    // ContentChanged for a change that is no edit of the user's).
    CardModel& Card() { return card_; }
    const CardState& State() const { return state_; }
    // Path bookkeeping of the card dialogs (Lab_path, Percorso).
    CardState& State() { return state_; }
    SessionKeys& Keys() { return keys_; }

    bool HasCard() const { return !card_.groups.nodes.isEmpty(); }
    bool HasRecords() const { return card_.HasRecords(); }
    bool IsLocked() const { return locked_; }
    // Unsaved changes (Lab_salvico).
    bool IsModified() const { return modified_; }
    // True while the card holds changes a close would lose: unsaved edits, or a new card that
    // was never saved and holds more than the groups every new card starts with.
    bool HasUnsavedWork(const GroupModel& newCardGroups) const;
    // True while the worker runs (a timer tick must not touch the card then).
    bool Busy() const { return busy_; }

    void SetKeyRounds(int rounds) { keyRounds_ = rounds; }
    int KeyRounds() const { return keyRounds_; }
    void SetWorkerWait(WorkerWait wait) { wait_ = std::move(wait); }

    // The run's session passphrase and a first session key; false when either could not be made.
    [[nodiscard]] bool MakeSessionKeys();

    // A new card with the given groups, never saved (CardMode::New).
    void New(GroupModel groups);
    // Reads the card at path with master key P (Windows-1252 bytes) into a staging card; the
    // open card is not touched.
    CardOutcome Read(const QString& path, ByteView masterKey, StagedCard& out);
    // The staging card becomes the open card: the one hand-over of the keys after an open.
    void Commit(StagedCard&& staged);
    // Read, then Commit on success.
    CardOutcome Open(const QString& path, ByteView masterKey);
    // Writes the card over Percorso (Lab_path when empty) under a fresh session key. The key is
    // renewed by the background re-encryption: the one running is joined (when it still fits
    // the card; else another one is started), or one is started, and waited for through the
    // wait hook; the file gets exactly the records it made, and they and their key take the
    // card's place once the file is written (a run a trigger asked for takes it in any case).
    // A password that does not decrypt keeps the old key (reported in damagedRecord) and the
    // card is still written.
    CardOutcome Save();
    // Writes the card to path under master key P with the cipher; P becomes the card's key and
    // path its file only once it is written. The cipher stays chosen either way. The session
    // key is renewed as Save renews it, so that every password of the file carries this
    // writer's tag, also on a card another writer wrote.
    CardOutcome SaveAs(const QString& path, ByteView masterKey, CardCipher cipher);
    // A new master key and cipher for the next save: an unsaved change of the card.
    CardOutcome ChangeMasterKey(ByteView masterKey, CardCipher cipher);
    // Locks the card: its content stays in memory, the windows hide it.
    void Lock();
    // Ok with the right key (the card unlocked), PasswordMismatch with a wrong one,
    // CannotPerform when the held master passphrase cannot be checked.
    CardOutcome Unlock(ByteView masterKey);
    // No card any more: content and master key gone.
    void Close();
    // The user changed the card: unsaved changes.
    void MarkModified();
    // The content changed without being an edit (views refill).
    void ContentChanged() { Notify(Content); }
    // Every password under a fresh session key (counted, chart stamped); nothing happens while
    // the worker runs. A re-encryption running in the background is settled first.
    ReencryptResult Reencrypt();
    // The same on a worker thread, for every trigger of a card with entries (clicks, dialogs,
    // the clock, the save command): the card and its keys stay as they are (every password
    // readable under the present key) until the result is put in place, at once, on this
    // thread (announced as Reencrypted). A result that no longer fits (a record changed, added
    // or removed meanwhile, or the key renewed) is dropped, and the next trigger tries again; a
    // result that failed (a password that does not decrypt) changes nothing and is said by
    // reencryptionFailed. A save joins it; a lock, a close or another card cancels it. False
    // when it was not started: no records, key rounds or a save running, the card locked, one
    // already running, or the session key does not unwrap. With `followRunning`, a call while
    // one runs asks for one more run once that one is settled (several such calls ask for one
    // run).
    bool ReencryptInBackground(bool followRunning = false);
    bool ReencryptionRunning() const { return background_.Running(); }
    // True once a running re-encryption has made its result (or when none runs).
    bool ReencryptionFinished() const { return background_.Finished(); }
    // Waits for a background re-encryption and puts its result in place when it still fits.
    // Nothing while the session waits for its worker (a save settles the run itself; otherwise
    // it is settled once the wait is over).
    Q_INVOKABLE void FinishReencryption();
    // One record's clear password; nothing when it does not decrypt.
    std::optional<SecureBytes> ClearPassword(int record);
    // Every record's clear password at once (the session key unwrapped once; see SessionKeys).
    void VisitClearPasswords(const SessionKeys::ClearVisitor& visit) { keys_.VisitClearPasswords(card_.records, visit); }

signals:
    void changed(unsigned what);
    // A re-encryption asked for by a trigger changed nothing: a password did not decrypt
    // (damagedRecord, -1 when it was not a password) or the key could not be made.
    void reencryptionFailed(int damagedRecord, const QString& error);

private:
    void Notify(unsigned what) { emit changed(what); }
    // Runs job on a worker thread; meanwhile, when given, runs on this thread once the worker has
    // started, before the wait for it.
    void RunOnWorker(const std::function<void()>& job, const std::function<void()>& meanwhile = {});
    // Busy until the worker is done: the wait hook with the test given (or at once, without a
    // hook). A re-encryption that finished meanwhile is settled from the event loop afterwards.
    void WaitBusy(const std::function<bool()>& finished);
    static CardOutcome WriteSealed(const QString& path, const SecureBytes& bytes);
    // Seals card with the keys given and writes it to path atomically (on the worker).
    CardOutcome SealAndWrite(const CardModel& card, const QString& wrappedSessionKey, const SecureBytes& master,
                             int cipherNumber, const QString& path);
    void CancelReencryption()
    {
        reencryptAgain_ = false;
        background_.Cancel();
    }

    // A background re-encryption from the records as they are; `counted` when a trigger asked
    // for it (a save's own renewal is neither counted nor announced). False when the session
    // key does not unwrap.
    bool StartReencryption(bool counted);
    enum class RunFit { Fits, Failed, Stale };
    // Waits for the run (joining the worker) and takes its result; whether it fits the card.
    RunFit TakeReencryption(BackgroundReencryption::Outcome& o);
    // A fitting result in place of the records and the key; counted and announced when counted.
    void PutInPlace(BackgroundReencryption::Outcome&& o, bool counted);
    // A result let go without holding this thread for its records.
    void Drop(BackgroundReencryption::Outcome&& o);
    // Takes a run's result and puts it in place when it fits (said when it failed).
    void SettleReencryption();
    // The renewal of a save: the fitting result of a run (joined or started), or why there is
    // none (the card is then written under its present key).
    struct SaveRenewal {
        ReencryptResult result;
        BackgroundReencryption::Outcome run;
        bool fits = false;
        bool counted = false;
    };
    SaveRenewal RenewForSave();
    // The renewal of a save, the card sealed with its result and written to path, the result
    // put in place (Save and SaveAs).
    CardOutcome WriteRenewed(const QString& path, const SecureBytes& master, int cipherNumber);

    SessionKeys keys_;
    CardModel card_;
    CardState state_;
    bool modified_ = false;
    bool locked_ = false;
    bool busy_ = false;
    int keyRounds_ = 1;
    WorkerWait wait_;
    BackgroundReencryption background_;
    bool reencryptAgain_ = false; // one more background run once the running one is settled
    bool runCounted_ = true;      // the running one was asked for by a trigger
};
