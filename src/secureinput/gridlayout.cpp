/*
 * Builds each grid's fixed character list once, padded with empty entries up to its cell count,
 * and shuffles a copy of it for every placement. The cell counts given to the lists equal the
 * columns times rows that ShapeOf returns.
 */
#include "secureinput/gridlayout.h"

#include "crypto/randomsource.h"

#include <utility>

namespace {

QList<QString> Split(const QString& characters, int cells)
{
    QList<QString> list;
    // One entry per UTF-16 unit; a list longer than cells is not cut.
    for (QChar c : characters)
        list << QString(c);
    while (list.size() < cells)
        list << QString();
    return list;
}

// The extended grid: one character a cell, but for the macron, whose cell holds it with a blank.
QList<QString> ExtendedCells(const QString& characters, int cells)
{
    QList<QString> list = Split(characters, cells);
    // Only the first macron entry is widened.
    const qsizetype macron = list.indexOf(QStringLiteral("\u00af"));
    if (macron >= 0)
        list[macron] = QStringLiteral("\u00af ");
    return list;
}

QList<QString> Range(char first, char last, int cells)
{
    QString text;
    // The range is inclusive: 'A' to 'Z' gives 26 entries, which Split pads to 40.
    for (char c = first; c <= last; ++c)
        text += QLatin1Char(c);
    return Split(text, cells);
}

} // namespace

GridLayout::Shape GridLayout::ShapeOf(Grid grid)
{
    switch (grid) {
    case Digits:
        return {7, 2};
    case Lower:
        return {13, 2};
    case Upper:
    case Special:
        return {20, 2};
    // Extended falls here: 20 columns by 5 rows for its 100 entries.
    default:
        return {20, 5};
    }
}

const QList<QString>& GridLayout::Characters(Grid grid)
{
    // Built once on first use and indexed by Grid, so the order must follow the enum; GridCount is
    // not a grid.
    static const QList<QString> lists[GridCount] = {
        Split(QStringLiteral("1234567890"), 14),
        Range('a', 'z', 26),
        Range('A', 'Z', 40),
        Split(QString::fromUtf8(" |!\"\u00a3$%&/()=?^\u00e9*\u00e7\u00b0\u00a7\u20ac;:\\>,<._\u00e8+[]'\u00ec\u00f2\u00e0@#\u00f9-"), 40),
        // The first three, then a choice from the upper half of an old DOS code page, in its order.
        ExtendedCells(QString::fromUtf8("{}~\u00c7\u00fc\u00e9\u00e2\u00e4\u00e5\u00e7\u00ea\u00eb\u00e8\u00ef\u00ee\u00ec\u00c4\u00c5\u00c9"
                                "\u00e6\u00c6\u00f4\u00f6\u00f2\u00fb\u00f9\u00ff\u00d6\u00dc\u00d8\u00d7\u00e1\u00ed\u00f3\u00fa"
                                "\u00f1\u00d1\u00ba\u00bf\u00ae\u00ac\u00bd\u00bc\u00a1\u00ab\u00bb\u00c1\u00c2\u00c0\u00a9\u00a2"
                                "\u00a5\u00e3\u00a4\u00f0\u00d0\u00ca\u00cb\u00c8i\u00cd\u00ce\u00cf\u00b5\u00fe\u00de\u00db\u00d9"
                                "\u00fd\u00dd\u00af\u00b4\u00ad\u00b1\u00be\u00b6\u00f7\u00b8\u00b0\u00a8\u00b7\u00b9\u00b3\u00b2"),
              100),
    };
    return lists[grid];
}

QList<QString> GridLayout::Fill(Grid grid, RandomSource& random)
{
    // Fisher-Yates over the whole list: every placement equally likely.
    QList<QString> cells = Characters(grid);
    // From the last index down, cell i swaps with a cell j drawn from 0 to i, so a cell may stay
    // in place.
    for (qsizetype i = cells.size() - 1; i > 0; --i) {
        const auto j = static_cast<qsizetype>(random.Below(static_cast<std::uint32_t>(i + 1)));
        std::swap(cells[i], cells[j]);
    }
    return cells;
}
