#pragma once

#include "card/entryrecord.h"
#include "card/groupmodel.h"

#include <QList>
#include <QStringList>

// The open card as the program holds it in memory: the group tree with its node images and
// the records' group indexes, the records in card order and the personal alphabet lines.
// The wrapped session key that protects the records' passwords is kept by SessionKeys.
struct CardModel {
    GroupModel groups;          // Tw2, ListBox11, ListIndex
    QList<EntryRecord> records; // Lv_pas1
    QStringList Listalfa;       // 62 alphabet lines, creation date, validity days; or none

    bool HasRecords() const { return !records.isEmpty(); }
    void Clear() { *this = CardModel(); }
    bool operator==(const CardModel&) const = default;
};

// The cipher a card is written with (`Lab_Alg`).
enum class CardCipher { Rijndael, Twofish, Blowfish };

// The cipher's number, as the card file stores it and the dialogs' cipher lists order it; a
// number out of range reads as Rijndael.
inline CardCipher CardCipherFromNumber(int number)
{
    switch (number) {
    case 1:
        return CardCipher::Twofish;
    case 2:
        return CardCipher::Blowfish;
    default:
        return CardCipher::Rijndael;
    }
}
inline int CardCipherNumber(CardCipher cipher) { return static_cast<int>(cipher); }

// Where the open card comes from (`Lab_mod`).
enum class CardMode { None, New, FromFile };

// Card-level state of the open card (the unsaved-changes flag and the lock are the session's).
struct CardState {
    QString Lab_path;      // path of the card
    QString Percorso;      // path SaveCard writes to (falls back to Lab_path)
    CardCipher Lab_Alg = CardCipher::Rijndael;
    CardMode Lab_mod = CardMode::None; // no card, a new card being built, a card from a file
    bool Lab_Opcl = false; // a new card never saved
    QStringList Lista_alfa;   // the alphabet as last loaded or saved
};
