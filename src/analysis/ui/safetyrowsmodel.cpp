/*
 * Presents a SafetyStatistics object it does not own as a four-column table, asking the statistics
 * for the row count and building every cell only when a view asks for it. The owning window calls
 * SetStatistics when it swaps the statistics, Reset after it reorders them and TextsChanged after
 * it reveals or hides passwords.
 */
#include "analysis/ui/safetyrowsmodel.h"

#include "analysis/safetystatistics.h"

#include <QColor>

SafetyRowsModel::SafetyRowsModel(QObject* parent) : QAbstractTableModel(parent) {}

void SafetyRowsModel::SetStatistics(SafetyStatistics* statistics)
{
    // The reset wraps the pointer swap so that views drop every index into the old statistics
    // before they ask for rows from the new ones.
    beginResetModel();
    statistics_ = statistics;
    endResetModel();
}

void SafetyRowsModel::Reset()
{
    beginResetModel();
    endResetModel();
}

void SafetyRowsModel::TextsChanged()
{
    // Only the display text of the password column is reported as changed. The guard keeps
    // index(-1, …) from being formed when there are no rows.
    if (rowCount() > 0)
        emit dataChanged(index(0, PasswordColumn), index(rowCount() - 1, PasswordColumn), {Qt::DisplayRole});
}

int SafetyRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !statistics_ ? 0 : statistics_->Count();
}

int SafetyRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SafetyRowsModel::data(const QModelIndex& index, int role) const
{
    // With null statistics or a row past Count, the result is an empty QVariant, so a view holding
    // an index that no longer fits paints an empty cell.
    if (!statistics_ || !index.isValid() || index.row() >= statistics_->Count())
        return {};
    const SafetyRow& row = statistics_->Rows()[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Dna: return QStringLiteral(" ");
        case PasswordColumn: return statistics_->ShownText(index.row());
        case Val: return QString::number(row.strength);
        case Chr: return QString::number(row.length);
        default: return {};
        }
    case Qt::DecorationRole:
        // The picture comes from the iconOf function set by the owner. Without one, the DNA cell
        // shows only its single blank.
        return index.column() == Dna && iconOf ? QVariant(iconOf(row.icon)) : QVariant();
    case Qt::BackgroundRole:
        // Odd rows light blue (0xFFECEC as Windows writes it, BGR).
        return index.row() % 2 == 1 ? QVariant(QColor(0xEC, 0xEC, 0xFF)) : QVariant();
    case Qt::TextAlignmentRole:
        // Only VAL and CHR (columns 2 and 3) are centred. DNA and the password keep the view's
        // default alignment.
        return index.column() >= Val ? QVariant(Qt::AlignCenter) : QVariant();
    default:
        return {};
    }
}

QVariant SafetyRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Dna: return QStringLiteral("DNA");
    case PasswordColumn: return passwordHeader;
    case Val: return QStringLiteral("VAL");
    case Chr: return QStringLiteral("CHR");
    default: return {};
    }
}
