#pragma once

#include "crypto/securebytes.h"
#include "card/entryrecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTime>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

class TLbRijndael;

// The wrapping components of the session keys (the data module's passphrase AES instances,
// all cmCBC, ks256): Rin1 wraps the session passphrase, Rinpas the session key, Lbrd is the
// shared working component every password user keys right before use.
struct SessionComponents {
    TLbRijndael& Rin1;
    TLbRijndael& Rinpas;
    TLbRijndael& Lbrd;
};

// Result of a re-encryption: on failure nothing changed; damagedRecord names the record whose
// password did not decrypt (-1 when the failure was elsewhere, e.g. making the new key).
struct [[nodiscard]] ReencryptResult {
    bool ok = true;
    int damagedRecord = -1;
    QString error;
};

// A fresh session key and every password encrypted under it, made but not yet put in place.
struct SessionKeyRenewal {
    // The records' Password fields, in record order, back to back in one string (one
    // allocation for a whole card, not one per record); password i ends at passwordEnds[i].
    QString passwordText;
    QList<qsizetype> passwordEnds;
    QString wrappedSessionKey;

    qsizetype Count() const { return passwordEnds.size(); }
    QStringView Password(qsizetype i) const
    {
        const qsizetype start = i == 0 ? 0 : passwordEnds.at(i - 1);
        return QStringView(passwordText).sliced(start, passwordEnds.at(i) - start);
    }
};

// Key material of the open card, held only wrapped:
//  - WrappedSessionPassphrase: 91 random pool characters under Rin1, whose key (41 random pool
//    characters) exists nowhere else; made once per run.
//  - WrappedSessionKey: 41 random pool characters under Rinpas keyed from SessionKeySecret;
//    the entries' passwords are encrypted under it; stored in the card.
//  - WrappedMasterPassphrase: the open card's master passphrase under the session passphrase.
// The draws come from the random source of the components (Rin1's: the data module gives its
// components one source), uniform over the pool List_mia.
class SessionKeys {
public:
    static constexpr int kSessionPassphraseLength = 91;
    static constexpr int kWrappingKeyLength = 41;
    static constexpr int kSessionKeyLength = 41;

    SessionKeys(SessionComponents components, ByteView sessionKeySecret);

    // The pool of 187 single-byte (Windows-1252) characters: digits, letters, then 125
    // punctuation marks, currency signs and accented letters (the apostrophe twice).
    static const QByteArray& List_mia();

    QString WrappedSessionPassphrase;
    QString WrappedSessionKey;
    QString WrappedMasterPassphrase;
    int reencryptionCount = 1; // re-encryptions of the session key (2 once a card is open)
    QTime lastReencryption;    // when the session key was last re-encrypted (invalid: not yet)

    // Makes the session passphrase and its wrapping; false (and an empty field) on failure.
    [[nodiscard]] bool MakeSessionPassphrase();
    // Makes a new session key; on failure the previous wrapped key stays and false is returned.
    [[nodiscard]] bool MakeSessionKey();

    // Keys Lbrd with the clear session key / session passphrase. Throw CryptoError when the
    // wrapped value does not unwrap.
    void LoadSessionKey();
    void LoadSessionPassphrase();

    // WrappedMasterPassphrase := the master passphrase of P under the session passphrase.
    void WrapMasterPassphrase(ByteView masterKey);
    // The wrapped form without storing it (throws CryptoError).
    QString WrapMaster(ByteView masterKey);
    // True when P's master passphrase equals the wrapped one (false when none is held).
    bool MatchMasterPassphrase(ByteView masterKey);
    // The clear master passphrase (throws CryptoError when none is held).
    SecureBytes UnwrapMasterPassphrase();
    // Wipes the wrapped master passphrase (card closed or replaced).
    void ForgetMasterPassphrase();

    // What the stored passwords of a card say of its session-key line, read under
    // SessionKeySecret (KeyEvidence weighs them, tags and all). The line
    //  - is refused when it does not unwrap to a sound final block, or unwraps to nothing or to
    //    a byte no line holds, or when the passwords speak against the key it holds;
    //  - is sound when no stored password is left to try (empty, no cipher text, or already
    //    marked damaged), or when the passwords bear it out; the passwords that are damaged
    //    under it are named in `damaged`: those that do not decrypt to a sound final block, and
    //    on a card of this program's writer (its passwords' tags hold) those whose tag fails;
    //  - is unproven when the passwords bear it out too little to tell it from a wrong key (on
    //    a card of another writer, one or two passwords of 14 or 15 characters drawn from most
    //    of Windows-1252): the card opens once the user has been told, and `damaged` names the
    //    passwords that fail.
    // A password's clear bytes are weighed, never refused: any byte value may stand in one.
    // Keys Lbrd when it tries the passwords.
    struct [[nodiscard]] KeyCheck {
        int keyLength = -1;      // the clear key's length; -1 when the line is refused
        bool unproven = false;   // the passwords bear the key out too little
        bool tagged = false;     // the card is likelier this program's writer's (its tags hold)
        QList<int> damaged;      // records whose password fails under the key
        qint64 tried = 0;        // stored passwords tried
        double evidenceBits = 0; // what they bear together (KeyEvidence)
        double otherWriterBits = 0; // what they bear as another writer's card (tags not read)
    };
    KeyCheck CheckSessionKey(const QString& wrapped, const QList<EntryRecord>& records) const;

    // One password field: LoadSessionKey, then Lbrd. Throw CryptoError on damaged text. The
    // stored form carries this writer's tag in its seed block (PasswordTag).
    QString EncryptPassword(ByteView clear);
    SecureBytes DecryptPassword(const QString& stored);
    // The same without throwing: nothing when the stored text or the session key is damaged.
    std::optional<SecureBytes> TryDecryptPassword(const QString& stored);
    // Every record's clear password in record order, the session key unwrapped once for all:
    // visit(i, clear) with the bytes in wiped memory valid only during the call, or
    // visit(i, nullptr) for a password that does not decrypt (all of them when the session
    // key itself does not unwrap).
    using ClearVisitor = std::function<void(int record, const SecureBytes* clear)>;
    void VisitClearPasswords(const QList<EntryRecord>& records, const ClearVisitor& visit);

    // Re-encrypts every record's password under a fresh session key, all or nothing: the
    // passwords are decrypted into wiped memory, the new key is made, all are encrypted, and
    // only then the records and the key are replaced. Counts and stamps the chart on success.
    ReencryptResult ReencryptPasswords(QList<EntryRecord>& records);
    // The same without the counter and the chart (the card writer's fresh key before a save).
    ReencryptResult RenewSessionKey(QList<EntryRecord>& records);
    // The two halves of a renewal: the new key and passwords made without touching the records
    // or the key held, then put in place. The card writer seals a copy of the card with the
    // renewal and puts it in place only once the file is written.
    ReencryptResult PrepareRenewal(const QList<EntryRecord>& records, SessionKeyRenewal& out);
    void ApplyRenewal(QList<EntryRecord>& records, SessionKeyRenewal&& renewal);

    // What a renewal made elsewhere needs: the clear present and new session keys and the new
    // one wrapped (throws CryptoError when the present one does not unwrap or the new one
    // cannot be made). The draws are made here, on the caller's thread.
    struct RenewalKeys {
        SecureBytes oldKey;
        SecureBytes newKey;
        QString wrappedNewKey;
        RenewalKeys() = default;
        RenewalKeys(RenewalKeys&&) = default;
        RenewalKeys& operator=(RenewalKeys&&) = default;
        ~RenewalKeys() { SecureWipe(wrappedNewKey); }
    };
    RenewalKeys MakeRenewalKeys();
    // Every password of records decrypted under the clear key oldKey and encrypted under newKey
    // with the cipher given (keyed here), each with this writer's tag, all or nothing: touches nothing else, so a worker may
    // run it with a cipher instance of its own. A stop asked for ends it without a result.
    static ReencryptResult RenewPasswords(const QList<EntryRecord>& records, ByteView oldKey, ByteView newKey,
                                          TLbRijndael& cipher, SessionKeyRenewal& out,
                                          const std::atomic<bool>* stop = nullptr);
    // The records again, each with its password from the renewal (made from these records),
    // their text laid in shared blocks as an opened card's is; nothing when a stop is asked for.
    static QList<EntryRecord> RecordsWithPasswords(const QList<EntryRecord>& records, const SessionKeyRenewal& renewal,
                                                   const std::atomic<bool>* stop = nullptr);
    // The counter and the chart's stamp of a re-encryption done.
    void CountReencryption();

    TLbRijndael& Lbrd() { return c_.Lbrd; }
    // The clear session key, for a cipher instance of a worker's own (throws CryptoError when
    // it does not unwrap); the caller wipes it.
    SecureBytes ClearSessionKey() const { return UnwrapSessionKey(WrappedSessionKey); }

private:
    // A new wrapped session key, not yet stored (throws on failure).
    QString NewWrappedSessionKey();
    SecureBytes UnwrapSessionKey(const QString& wrapped) const;
    SecureBytes Draw(int count) const;

    SessionComponents c_;
    SecureBytes sessionKeySecret_;
};
