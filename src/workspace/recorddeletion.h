#pragma once

#include "card/cardmodel.h"

#include <QList>
#include <QString>

class LanguageTable;

// Deleting the records of the selected grid rows.
class RecordDeletion {
public:
    static constexpr int kNamedInConfirmation = 10;

    // "Attenzione: cancellare 3 (Mail, Bank, Shop) ?": how many and their identifiers (the
    // first ten, then "..."), never a password or substitute word.
    static QString ConfirmText(const LanguageTable& language, const CardModel& card, const QList<int>& recordIndexes);
    // Deletes exactly those records (duplicates and indexes out of range ignored) and rebuilds
    // the records' group index list. Returns how many were deleted; the rest keep their groups.
    static int Delete(CardModel& card, const QList<int>& recordIndexes);
};
