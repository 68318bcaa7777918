#pragma once

#include "card/cardmodel.h"

#include <QList>
#include <QString>

// What the entry editor was opened for (the hidden label `Lab_Inser`: "1", "2", "0").
enum class EditorRoute { None, Insert, Modify };

// Which records the record grid shows, as record indexes (a row leads to its record by
// index, never by its stamp), and which row is selected after a fill.
class GridRows {
public:
    // The records filed under group, in record order.
    static QList<int> OfGroup(const CardModel& card, int group);
    // Every record, in record order.
    static QList<int> All(const CardModel& card);

    // The row selected after a fill for the editor's route: Insert the last row when the card
    // gained a record since the editor opened (labRecord is the count then), otherwise row 0;
    // None row 0; Modify row labRig when it exists. -1: none.
    static int SelectionAfterFill(EditorRoute route, int labRecord, int recordCount, int rowCount, int labRig);
};
