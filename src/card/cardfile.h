#pragma once

#include "card/cardcontainer.h"
#include "card/cardmodel.h"
#include "card/sessionkeys.h"

#include <QString>

// What a card write or read ended with; the window shows the matching message.
enum class CardResult {
    Ok,
    CannotOpenFile,        // MsgCannotOpenFile: missing or unreadable card (damaged, truncated, malformed)
    CannotPerform,         // MsgCannotPerform: the card could not be written
    CannotOpenDestination, // MsgCannotOpenDestination: kept for the window's table; not produced in memory
    PasswordMismatch,      // MsgPasswordMismatch: wrong master key (or not a card)
};

struct CardOutcome {
    CardResult result = CardResult::Ok;
    QString detail;         // what went wrong, for diagnostics
    int damagedRecord = -1; // a record whose password did not decrypt when the key was renewed
    bool ok() const { return result == CardResult::Ok; }
};

// Card files over a path. The card text is built, scrambled and encrypted in memory and
// written with QSaveFile (beside the old file, then renamed over it, mode 0600), so a failed
// save leaves the previous card as it was. Reading parses into a staging model and replaces
// the model, the session key and the card state only when everything checked out.
class CardFile {
public:
    // No card comes near this size; a larger file is refused before it is read.
    static constexpr qint64 kMaxCardBytes = qint64(256) << 20;

    // Writes the card under a new name with the master key held wrapped in keys. Does not
    // renew the session key. On success: Lab_path = Percorso = path, Lab_Opcl off, Lab_mod 2,
    // Lab_salvico off, Lista_alfa = the alphabet.
    static CardOutcome SaveCardAs(const CardModel& card, CardState& state, SessionKeys& keys,
                                  const CardCiphers& ciphers, const QString& path, int keyRounds);

    // Renews the session key (all or nothing; a damaged password keeps the old key and is
    // reported in damagedRecord, the card is still written), then writes the card over
    // Percorso (Lab_path when empty). On success: Lab_mod 2, Lab_salvico off,
    // Lista_alfa = the alphabet, Percorso = Lab_path.
    static CardOutcome SaveCard(CardModel& card, CardState& state, SessionKeys& keys, const CardCiphers& ciphers,
                                int keyRounds);

    // Reads the card at path with master key P (Windows-1252 bytes). On success the model,
    // keys.WrappedSessionKey, keys.WrappedMasterPassphrase (wrapped from P), lab_cripta (2)
    // and the state (Lab_path, Percorso, Lab_Alg, Lab_mod 2, Lab_Opcl and Lab_salvico off,
    // Lista_alfa) are replaced. On failure nothing is changed.
    static CardOutcome OpenCard(const QString& path, ByteView masterKey, CardModel& card, CardState& state,
                                SessionKeys& keys, const CardCiphers& ciphers, int keyRounds);

    // Empties the model and forgets the wrapped master passphrase.
    static void CloseCard(CardModel& card, CardState& state, SessionKeys& keys);

    // The bytes of a card file (check block + encrypted body) for the given model and keys.
    static CardOutcome SealCard(const CardModel& card, int cipherNumber, SessionKeys& keys,
                                const CardCiphers& ciphers, int keyRounds, SecureBytes& out);
    // Writes bytes atomically with mode 0600.
    static bool WriteFileAtomically(const QString& path, ByteView bytes, QString* error = nullptr);
    // Decrypts and parses a card file's bytes into out / wrappedSessionKey (staging only).
    static CardOutcome UnsealCard(ByteView file, ByteView masterKey, const CardCiphers& ciphers, int keyRounds,
                                  CardModel& out, QString& wrappedSessionKey, int& cipherNumber);
    // The same, decrypting the body where it lies: afterwards `file` holds the card text
    // after the check block (the caller's buffer must be wiped memory).
    static CardOutcome UnsealCardInPlace(std::span<std::uint8_t> file, ByteView masterKey, const CardCiphers& ciphers,
                                         int keyRounds, CardModel& out, QString& wrappedSessionKey, int& cipherNumber);
};
