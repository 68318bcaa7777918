#include "workspace/ui/recordgridview.h"

#include "crypto/securebytes.h"
#include "workspace/ui/qtclipboardaccess.h"
#include "workspace/ui/recordgridmodel.h"

#include <QDrag>
#include <QHash>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Paints a cell as the grid needs it (row colour or selection, an icon, one line of text cut
// with an ellipsis) and measures it the same way: a fraction of the style's general cell
// painting, which lays every cell's text out before drawing it.
class GridCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect cell = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette::ColorGroup group = option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
        if (selected) {
            painter->fillRect(cell, option.palette.brush(group, QPalette::Highlight));
        } else {
            const QVariant background = index.data(Qt::BackgroundRole);
            if (background.canConvert<QBrush>())
                painter->fillRect(cell, qvariant_cast<QBrush>(background));
        }
        int x = cell.left() + kMargin;
        const QVariant decoration = index.data(Qt::DecorationRole);
        if (decoration.canConvert<QIcon>()) {
            const QSize size = option.decorationSize;
            qvariant_cast<QIcon>(decoration).paint(
                painter, QRect(QPoint(x, cell.top() + (cell.height() - size.height()) / 2), size));
            x += size.width() + kMargin;
        }
        const QString text = index.data(Qt::DisplayRole).toString();
        const int room = cell.right() - kMargin - x + 1;
        if (text.isEmpty() || room <= 0)
            return;
        painter->setFont(option.font);
        painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(QRect(x, cell.top(), room, cell.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          TextWidth(option, index, text) <= room
                              ? text
                              : option.fontMetrics.elidedText(text, Qt::ElideRight, room));
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        int width = 2 * kMargin + TextWidth(option, index, index.data(Qt::DisplayRole).toString());
        if (index.data(Qt::DecorationRole).canConvert<QIcon>())
            width += option.decorationSize.width() + kMargin;
        return QSize(width, option.fontMetrics.height() + 4);
    }

private:
    static constexpr int kMargin = 4;
    static constexpr int kCachedWidths = 8192;

    // Measuring a text lays it out; the same texts are measured and painted at every fill, so
    // their widths are kept (a bounded number, for one font). A decoded password is measured
    // every time and never kept.
    int TextWidth(const QStyleOptionViewItem& option, const QModelIndex& index, const QString& text) const
    {
        if (index.column() == RecordGridModel::ColPassword)
            return option.fontMetrics.horizontalAdvance(text);
        if (option.font != widthsFont_ || widths_.size() >= kCachedWidths) {
            widths_.clear();
            widthsFont_ = option.font;
        }
        auto it = widths_.constFind(text);
        if (it == widths_.constEnd())
            it = widths_.insert(text, option.fontMetrics.horizontalAdvance(text));
        return it.value();
    }

    mutable QHash<QString, int> widths_;
    mutable QFont widthsFont_;
};

} // namespace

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
    setItemDelegate(new GridCellDelegate(this));
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    // One height for every row: no row is measured, whatever the card's size.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setResizeContentsPrecision(kFitRows);
    userWidths_ = QList<int>(RecordGridModel::ColumnCount, 0);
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
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    const QModelIndex i = model()->index(row, 0);
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void RecordGridView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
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
    if ((pressColumn_ == RecordGridModel::ColUserName || pressColumn_ == RecordGridModel::ColPassword) && dragText) {
        bool secret = false;
        QString text = dragText(pressRow_, pressColumn_, &secret);
        if (text.isNull())
            return;
        auto* drag = new QDrag(this);
        drag->setMimeData(QtClipboardAccess::MakeMimeData(text, secret));
        SecureWipe(text);
        drag->exec(Qt::CopyAction, Qt::CopyAction);
        return;
    }
    QTableView::startDrag(supportedActions & Qt::MoveAction ? Qt::MoveAction : supportedActions);
}
