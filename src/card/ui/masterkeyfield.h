#pragma once

#include "crypto/securebytes.h"

#include <QString>

class QLineEdit;

// The master-key fields of the card dialogs as they stand until the protected edit takes them
// over: masked line edits of at most 40 characters that take only what Windows-1252 holds
// (the card keeps its key as those bytes). Reading, emptying and the Caps Lock warning go
// through here.
class MasterKeyField {
public:
    static constexpr int kMaxLength = 40;

    static void Prepare(QLineEdit* field);
    // The typed key as Windows-1252 bytes.
    static SecureBytes Read(const QLineEdit* field);
    // Empties the field (its undo history too).
    static void Wipe(QLineEdit* field);
    // The warning shown beside the key fields while Caps Lock is on.
    static QString CapsLockWarning();
};
