/*
 * A read-only table view for the record grid model that fits column widths to content, remembers
 * widths the user set, and reports clicks and key releases as signals. FitColumns runs at every
 * model reset, resize, grid-line change and width setting. The fitting_ flag lets the
 * sectionResized handler tell the user's resizes from its own. mousePressEvent stores the pressed
 * cell, and startDrag then uses it to choose between a text drag through dragText and the base
 * view's record drag.
 */
#include "workspace/ui/recordgridview.h"

#include "common/ui/plaincelldelegate.h"
#include "crypto/securebytes.h"
#include "workspace/ui/qtclipboardaccess.h"
#include "workspace/ui/recordgridmodel.h"

#include <QDrag>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>

#include <algorithm>

RecordGridView::RecordGridView(QWidget* parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("Lv_pas"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setAcceptDrops(false);
    setFocusPolicy(Qt::ClickFocus);
    setWordWrap(false);
    // The password column is listed as secret for the delegate.
    setItemDelegate(new PlainCellDelegate({.secretColumns = {RecordGridModel::ColPassword}}, this));
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    // One height for every row: no row is measured, whatever the card's size.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // sizeHintForColumn measures at most kFitRows rows, so fitting costs the same for large cards.
    horizontalHeader()->setResizeContentsPrecision(kFitRows);
    userWidths_ = QList<int>(RecordGridModel::ColumnCount, 0);
    // FitColumns raises fitting_ while it sets widths, so only widths dragged by the user are
    // stored here. A stored width above 0 then overrides fitting.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (!fitting_ && column >= 0 && column < userWidths_.size())
            userWidths_[column] = width;
    });
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void RecordGridView::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    // Each fill resets the model, so columns are fitted again for the new rows.
    if (model)
        connect(model, &QAbstractItemModel::modelReset, this, &RecordGridView::FitColumns);
    FitColumns();
}

void RecordGridView::SetUserWidths(const QList<int>& widths)
{
    for (int c = 0; c < userWidths_.size(); ++c)
        userWidths_[c] = std::clamp(widths.value(c), 0, 2000);
    FitColumns();
}

int RecordGridView::FittedWidth(int column) const
{
    // The site column stays within the width the window gives it; no column takes over the grid.
    const int cap = column == RecordGridModel::ColSite ? (width() < 780 ? 162 : 180) : 280;
    const int content = std::max(sizeHintForColumn(column), horizontalHeader()->sectionSizeHint(column));
    return std::clamp(content, 24, cap);
}

void RecordGridView::FitColumns()
{
    if (!model())
        return;
    fitting_ = true;
    for (int c = 0; c < model()->columnCount() && c < userWidths_.size(); ++c)
        setColumnWidth(c, userWidths_.at(c) > 0 ? userWidths_.at(c) : FittedWidth(c));
    fitting_ = false;
}

void RecordGridView::SetGridLines(bool on)
{
    setShowGrid(on);
    FitColumns();
}

void RecordGridView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // The site column's room depends on the grid's width; the rows in view may be others now.
    FitColumns();
}

RecordGridModel* RecordGridView::GridModel() const { return qobject_cast<RecordGridModel*>(model()); }

QList<int> RecordGridView::SelectedRows() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        rows.append(i.row());
    // selectedRows() lists rows in selection order, not row order, so they are sorted ascending
    // here.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int RecordGridView::FirstSelectedRow() const
{
    const QList<int> rows = SelectedRows();
    return rows.isEmpty() ? -1 : rows.first();
}

void RecordGridView::SelectOnly(int row)
{
    if (!selectionModel())
        return;
    selectionModel()->clearSelection();
    // The selection is cleared first, so an out-of-range row or a missing model leaves nothing
    // selected.
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    const QModelIndex i = model()->index(row, 0);
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void RecordGridView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    // The pressed cell is recorded before any drag begins, since startDrag receives no position
    // and must know which column the drag came from.
    pressColumn_ = at.isValid() ? at.column() : -1;
    pressRow_ = at.isValid() ? at.row() : -1;
    if (event->button() == Qt::RightButton) {
        // The right button selects the row under it when that row is not already selected.
        if (at.isValid() && !selectionModel()->isRowSelected(at.row(), QModelIndex()))
            SelectOnly(at.row());
        emit rightButtonPressed();
        return;
    }
    QTableView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        emit rowClicked();
}

void RecordGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        emit rowDoubleClicked();
}

void RecordGridView::keyReleaseEvent(QKeyEvent* event)
{
    QTableView::keyReleaseEvent(event);
    emit rowKeyReleased();
}

void RecordGridView::startDrag(Qt::DropActions supportedActions)
{
    // Text drags come only from the user-name and password columns and only when dragText is set.
    // Any other press column, including -1 for no cell, falls through to the record drag.
    if ((pressColumn_ == RecordGridModel::ColUserName || pressColumn_ == RecordGridModel::ColPassword) && dragText) {
        bool secret = false;
        QString text = dragText(pressRow_, pressColumn_, &secret);
        if (text.isNull())
            return;
        auto* drag = new QDrag(this);
        drag->setMimeData(QtClipboardAccess::MakeMimeData(text, secret));
        // The local string is wiped once the mime data has been built from it. The drag can only
        // be copied.
        SecureWipe(text);
        drag->exec(Qt::CopyAction, Qt::CopyAction);
        return;
    }
    // The record drag is offered as a move when the model supports one. The group tree accepts the
    // move and then reports IgnoreAction, so no rows are removed here.
    QTableView::startDrag(supportedActions & Qt::MoveAction ? Qt::MoveAction : supportedActions);
}
