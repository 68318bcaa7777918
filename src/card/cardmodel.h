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

// Card-level state of the open card (the unsaved-changes flag and the lock are the session's).
struct CardState {
    QString Lab_path;      // path of the card
    QString Percorso;      // path SaveCard writes to (falls back to Lab_path)
    int Lab_Alg = 0;       // cipher: 0 Rijndael, 1 Twofish, 2 Blowfish
    int Lab_mod = 0;       // 0 no card, 1 new card being built, 2 a card from a file
    bool Lab_Opcl = false; // a new card never saved
    QStringList Lista_alfa;   // the alphabet as last loaded or saved
};
