#pragma once

#include <QString>

// One node of the group tree, in depth-first order: its text, its depth (0 = top level)
// and its image index. A group is identified by its position in that order.
struct TreeNodeItem {
    QString Text;
    int Level = 0;
    int ImageIndex = -1;
};
