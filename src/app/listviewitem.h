#pragma once

#include <QString>
#include <QStringList>

// One row of a hidden list view of the main window: a caption and its sub-items in column
// order (an entry record keeps its 20 fields as sub-items).
struct ListViewItem {
    QString Caption;
    QStringList SubItems;
    int ImageIndex = -1;
};
