#pragma once

#include <QList>
#include <QString>

class RandomSource;

// The five character grids of the virtual-character page: which characters each holds, its
// shape, and a fresh random placement of them. Cells are filled column by column; empty
// entries of a list land in random cells and stay empty.
class GridLayout {
public:
    enum Grid { Digits, Lower, Upper, Special, Extended, GridCount };

    struct Shape {
        int columns;
        int rows;
    };
    static Shape ShapeOf(Grid grid);
    // The grid's list: one character per entry, some entries empty; as many entries as cells.
    static const QList<QString>& Characters(Grid grid);

    // A random placement: entry i is the text of cell i, counted column by column
    // (cell = column * rows + row).
    static QList<QString> Fill(Grid grid, RandomSource& random);
};
