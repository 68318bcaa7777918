#pragma once

#include "card/cardmodel.h"

#include <QList>
#include <QString>

// Which records the record grid shows, as record indexes (a row leads to its record by
// index, never by its stamp), and which row is selected after a fill.
class GridRows {
public:
    // The records filed under group, in record order.
    static QList<int> OfGroup(const CardModel& card, int group);
    // Every record, in record order.
    static QList<int> All(const CardModel& card);

    // The row selected after a fill for the editor's routing value Lab_Inser: "1" (insert)
    // the last row when the card gained a record since the editor opened (labRecord is the count
    // then), otherwise row 0; "0" row 0; "2" (modify) row labRig when it exists. -1: none.
    static int SelectionAfterFill(const QString& labInser, int labRecord, int recordCount, int rowCount, int labRig);
};
