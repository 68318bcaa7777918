/*
 * Confirms and performs record deletion by index. Both functions read the indexes as a set: a
 * repeated index counts once, and an index outside the records counts nothing.
 */
#include "workspace/recorddeletion.h"

#include "app/languagetable.h"

#include <algorithm>

QString RecordDeletion::ConfirmText(const LanguageTable& language, const CardModel& card, const QList<int>& recordIndexes)
{
    // Sorting and dropping repeats puts the names in record order. For example, {2, 0, 2, 7} on a
    // three-record card names records 0 and 2 and counts 2.
    QList<int> sorted = recordIndexes;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    QStringList names;
    for (int i : sorted) {
        if (i < 0 || i >= card.records.size())
            continue;
        // The eleventh valid index adds "..." instead of its name and ends the naming.
        if (names.size() == kNamedInConfirmation) {
            names.append(QStringLiteral("..."));
            break;
        }
        names.append(card.records.at(i).Field(Identifier));
    }
    int count = 0;
    for (int i : sorted)
        count += i >= 0 && i < card.records.size() ? 1 : 0;
    return language.Row(236) + QLatin1Char(' ') + QString::number(count) + QStringLiteral(" (") + names.join(QStringLiteral(", "))
         + QStringLiteral(") ?");
}

int RecordDeletion::Delete(CardModel& card, const QList<int>& recordIndexes)
{
    // Survivors move into a new list in their old order; their positions shift, which is why the
    // group index list is rebuilt.
    QList<bool> doomed(card.records.size(), false);
    for (int i : recordIndexes)
        if (i >= 0 && i < card.records.size())
            doomed[i] = true;
    QList<EntryRecord> kept;
    kept.reserve(card.records.size());
    int deleted = 0;
    for (int i = 0; i < card.records.size(); ++i) {
        if (doomed.at(i))
            ++deleted;
        else
            kept.append(std::move(card.records[i]));
    }
    card.records = std::move(kept);
    card.groups.RebuildListIndex(card.records);
    return deleted;
}
