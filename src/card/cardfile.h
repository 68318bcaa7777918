#pragma once

#include "card/cardcontainer.h"
#include "card/cardmodel.h"
#include "card/cardtext.h"
#include "card/sessionkeys.h"
#include "foundation/filecause.h"

#include <QString>

// What a card write or read ended with; the window shows the matching message.
enum class CardResult {
    Ok,
    CannotOpenFile,        // MsgCannotOpenFile: missing or unreadable card (damaged, truncated, malformed)
    CannotPerform,         // MsgCannotPerform: the card could not be written
    CannotOpenDestination, // MsgCannotOpenDestination: kept for the window's table; not produced in memory
    PasswordMismatch,      // MsgPasswordMismatch: wrong master key (or not a card)
};

struct [[nodiscard]] CardOutcome {
    CardResult result = CardResult::Ok;
    QString detail;         // what went wrong, for diagnostics
    QString file;           // the file read or written, when the failure concerns it
    FileCause cause = FileCause::None; // why, for the message that names the file
    int damagedRecord = -1; // a record whose password did not decrypt when the key was renewed
    // A card that read but breaks what every writer guarantees (Ok all the same): the caller
    // asks the user before it uses the card, and writes nothing back unless the user saves.
    CardDamage damage;
    bool ok() const { return result == CardResult::Ok; }
};

// The card file's bytes: the card text built, scrambled and encrypted in memory (sealing), the
// reverse into a staging model (unsealing), and the atomic write of a file (beside the old file,
// then renamed over it, mode 0600), so a failed save leaves the previous card as it was. The
// open card itself is CardSession's.
class CardFile {
public:
    // No card comes near this size; a larger file is refused before it is read, and a card
    // that would be larger is refused before it is written (a save never writes what the
    // reader would refuse).
    static constexpr qint64 kMaxCardBytes = qint64(256) << 20;
    // Ok when a card file of this many bytes can be read back; else the refusal (TooLarge).
    static CardOutcome CheckSize(qint64 fileBytes, CardResult refusal);

    // The bytes of the card file at path, in wiped memory. Anything but a plain file (a FIFO, a
    // device, a folder) and a file over kMaxCardBytes are refused before a byte is read.
    static CardOutcome ReadFile(const QString& path, FilledBytes& out);
    // The bytes of a card file (check block + encrypted body) for the given model and keys.
    static CardOutcome SealCard(const CardModel& card, int cipherNumber, SessionKeys& keys,
                                const CardCiphers& ciphers, int keyRounds, SecureBytes& out);
    // The same from the clear master passphrase, touching nothing but the ciphers given: what
    // the key-rounds worker runs with cipher instances of its own.
    static CardOutcome SealCard(const CardModel& card, const QString& wrappedSessionKey, ByteView masterPassphrase,
                                int cipherNumber, const CardCiphers& ciphers, int keyRounds, SecureBytes& out);
    // Writes bytes atomically with mode 0600 (an existing card keeps its mode; a read-only one
    // is refused).
    static bool WriteFileAtomically(const QString& path, ByteView bytes, QString* error = nullptr,
                                    FileCause* cause = nullptr);
    // Decrypts and parses a card file's bytes into out / wrappedSessionKey (staging only).
    static CardOutcome UnsealCard(ByteView file, ByteView masterKey, const CardCiphers& ciphers, int keyRounds,
                                  CardModel& out, QString& wrappedSessionKey, int& cipherNumber);
    // The key block of master key P, the key rounds spent here (before the file need be at hand).
    static CardOutcome DeriveKeyBlock(ByteView masterKey, const CardCiphers& ciphers, int keyRounds,
                                      SecureBytes& keyBlock);
    // As UnsealCard, from the master key's key block (DeriveKeyBlock), decrypting the body where
    // it lies: afterwards `file` holds the card text after the check block (the caller's buffer
    // must be wiped memory).
    static CardOutcome UnsealCardInPlace(std::span<std::uint8_t> file, ByteView keyBlock, const CardCiphers& ciphers,
                                         CardModel& out, QString& wrappedSessionKey, int& cipherNumber);
};
