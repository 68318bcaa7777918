/*
 * Lists which records the record grid shows, as record indexes, and picks the row to select after
 * the grid is refilled, using the route that the entry editor was opened for.
 */
#include "workspace/gridrows.h"

QList<int> GridRows::OfGroup(const CardModel& card, int group)
{
    QList<int> rows;
    const QList<int>& index = card.groups.ListIndex;
    // The group list is used only when it has exactly one entry per record. Otherwise each
    // record's own group field is read.
    const bool mirrored = index.size() == card.records.size();
    for (int i = 0; i < card.records.size(); ++i)
        if ((mirrored ? index.at(i) : card.records.at(i).GroupIndex()) == group)
            rows.append(i);
    return rows;
}

QList<int> GridRows::All(const CardModel& card)
{
    QList<int> rows(card.records.size());
    for (int i = 0; i < rows.size(); ++i)
        rows[i] = i;
    return rows;
}

int GridRows::SelectionAfterFill(EditorRoute route, int labRecord, int recordCount, int rowCount, int labRig)
{
    if (rowCount <= 0)
        return -1;
    switch (route) {
    case EditorRoute::Insert:
        // Example: the editor opened with 5 records and the card now has 6, so with 4 rows shown
        // the last row, 3, is selected.
        return labRecord < recordCount ? rowCount - 1 : 0;
    case EditorRoute::None:
        return 0;
    case EditorRoute::Modify:
        // A remembered row that no longer exists after the fill selects nothing.
        return labRig >= 0 && labRig < rowCount ? labRig : -1;
    }
    return -1;
}
