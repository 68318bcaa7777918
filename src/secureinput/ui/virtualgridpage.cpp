/*
 * Builds a page of five character grids lazily. The constructor lays out placeholder widgets of
 * each grid's size, plus a row with the refresh checkbox, the refresh button and a mouse-position
 * label. EnsureGrids swaps real tables in for the placeholders the first time the page is shown, a
 * grid is asked for or a cell is searched. Fill gives every grid a fresh GridLayout::Fill order
 * from the system random source: when the grids are made, on each later show, on the button and,
 * with the box ticked, after an insertion. Clicks emit characterChosen, and a viewport event
 * filter reports mouse moves and presses.
 */
#include "secureinput/ui/virtualgridpage.h"

#include "crypto/randomsource.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Indexed by the GridLayout::Grid value, so the order must follow that enum.
const char* const kGridNames[GridLayout::GridCount] = {"Grid_num", "Grid_min", "Grid_mai", "Grid_spe", "Grid_asci"};

// The grids' characters are bold.
QFont GridFont(const QWidget* page)
{
    QFont bold = page->font();
    bold.setBold(true);
    return bold;
}

// The side of a grid's cells: 22 pixels, more when the font's characters need it; and a grid's
// whole size (cells and frame).
constexpr int kCell = 22;
// Example: a font 16 pixels high gives max(22, 20) = 22, and one 24 pixels high gives 28.
int CellSide(const QFont& font)
{
    return std::max(kCell, QFontMetrics(font).height() + 4);
}
// The added 2 pixels per dimension cover the table's frame. For example, a 10-column, 4-row grid
// at side 22 measures 222 by 90.
QSize GridSize(GridLayout::Grid which, const QFont& font)
{
    const GridLayout::Shape shape = GridLayout::ShapeOf(which);
    const int side = CellSide(font);
    return {shape.columns * side + 2, shape.rows * side + 2};
}

QTableWidget* MakeGrid(QWidget* parent, GridLayout::Grid which)
{
    const GridLayout::Shape shape = GridLayout::ShapeOf(which);
    auto* grid = new QTableWidget(shape.rows, shape.columns, parent);
    grid->setObjectName(QString::fromLatin1(kGridNames[which]));
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    // The headers' own minimum (the widest glyph of the whole font, with margins) would widen
    // every column past the grid's fixed width and push the last columns out of sight.
    const QFont font = GridFont(parent);
    const int side = CellSide(font);
    for (QHeaderView* header : {grid->horizontalHeader(), grid->verticalHeader()}) {
        header->setMinimumSectionSize(side);
        header->setDefaultSectionSize(side);
    }
    // The table takes no edit, selection or focus, so a click only emits cellClicked and the
    // password field keeps its caret. The scroll bars are off because the fixed size leaves no
    // room for them.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setFocusPolicy(Qt::NoFocus);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setCursor(Qt::PointingHandCursor);
    // Mouse tracking delivers moves to the viewport without a button held, which the page's event
    // filter writes into the label.
    grid->setMouseTracking(true);
    grid->setFixedSize(GridSize(which, font));
    grid->setFont(font);
    return grid;
}

} // namespace

VirtualGridPage::VirtualGridPage(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    // Stand-ins of the grids' size, so the page measures the same before the grids exist.
    for (int g = 0; g < GridLayout::GridCount; ++g) {
        placeholders_[g] = new QWidget(this);
        placeholders_[g]->setFixedSize(GridSize(static_cast<GridLayout::Grid>(g), GridFont(this)));
        column->addWidget(placeholders_[g]);
    }
    auto* row = new QHBoxLayout();
    cb2_ = new QCheckBox(QStringLiteral("Refresh ad ogni inserimento"), this);
    cb2_->setObjectName(QStringLiteral("Cb2"));
    sbref_ = new QPushButton(this);
    sbref_->setObjectName(QStringLiteral("Sbref"));
    // The refresh button takes no focus, so clicking it leaves the caret in the password field.
    sbref_->setFocusPolicy(Qt::NoFocus);
    sbref_->setText(QStringLiteral("\u21bb"));
    labMou_ = new QLabel(this);
    labMou_->setObjectName(QStringLiteral("Lab_mou"));
    row->addWidget(cb2_);
    row->addWidget(sbref_);
    row->addStretch(1);
    row->addWidget(labMou_);
    column->addLayout(row);
    connect(sbref_, &QPushButton::clicked, this, &VirtualGridPage::FillVirtualGrids);
}

void VirtualGridPage::EnsureGrids() const
{
    // A set grids_[0] marks every grid as made. The method is const for Grid and FindCell, hence
    // the const_cast and the mutable grids_.
    if (grids_[0])
        return;
    auto* self = const_cast<VirtualGridPage*>(this);
    for (int g = 0; g < GridLayout::GridCount; ++g) {
        const auto which = static_cast<GridLayout::Grid>(g);
        QTableWidget* grid = MakeGrid(self, which);
        grids_[g] = grid;
        grid->viewport()->installEventFilter(self);
        // Each lambda captures its own grid, so each connection reports that grid's cell. An empty
        // cell emits an empty string.
        connect(grid, &QTableWidget::cellClicked, self, [self, grid](int row, int col) {
            QTableWidgetItem* item = grid->item(row, col);
            const QString c = item ? item->text() : QString();
            emit self->characterChosen(c);
        });
        // replaceWidget puts the grid at the placeholder's position and returns the old layout
        // item, which is deleted here, and the placeholder itself is deleted next.
        delete layout()->replaceWidget(placeholders_[g], grid);
        delete placeholders_[g];
        self->placeholders_[g] = nullptr;
        // A child created after its parent is shown stays hidden until shown explicitly.
        if (isVisible())
            grid->show();
    }
    Fill();
}

QTableWidget* VirtualGridPage::Grid(GridLayout::Grid grid) const
{
    EnsureGrids();
    return grids_[grid];
}

void VirtualGridPage::FillVirtualGrids()
{
    // Before the grids exist there is nothing to refill; their creation fills them.
    if (grids_[0])
        Fill();
}

void VirtualGridPage::Fill() const
{
    for (int g = 0; g < GridLayout::GridCount; ++g) {
        const auto which = static_cast<GridLayout::Grid>(g);
        const GridLayout::Shape shape = GridLayout::ShapeOf(which);
        const QList<QString> cells = GridLayout::Fill(which, RandomSource::System());
        QTableWidget* grid = grids_[g];
        for (int i = 0; i < cells.size(); ++i) {
            // Cells go column by column: with 4 rows, item 9 lands in column 2, row 1.
            const int col = i / shape.rows;
            const int row = i % shape.rows;
            auto* item = new QTableWidgetItem(cells.at(i));
            item->setTextAlignment(Qt::AlignCenter);
            item->setFlags(Qt::ItemIsEnabled);
            // setItem replaces and deletes the previous item. The new one is enabled but neither
            // selectable nor editable.
            grid->setItem(row, col, item);
        }
    }
}

void VirtualGridPage::AfterVirtualInsert()
{
    // The checkbox takes effect only through this call after an insertion.
    if (cb2_->isChecked())
        FillVirtualGrids();
}

void VirtualGridPage::SetRefreshHint(const QString& hint)
{
    sbref_->setToolTip(hint);
}

void VirtualGridPage::SetRefreshCaption(const QString& caption)
{
    cb2_->setText(caption);
}

QTableWidget* VirtualGridPage::FindCell(const QString& character, int* row, int* column) const
{
    EnsureGrids();
    // Grids are searched in enum order and each one row by row, so the first match wins. row and
    // column must point to storage and are written only on a match.
    for (QTableWidget* grid : grids_) {
        for (int r = 0; r < grid->rowCount(); ++r) {
            for (int c = 0; c < grid->columnCount(); ++c) {
                const QTableWidgetItem* item = grid->item(r, c);
                if (item && item->text() == character) {
                    *row = r;
                    *column = c;
                    return grid;
                }
            }
        }
    }
    return nullptr;
}

void VirtualGridPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Existing grids get a fresh order on every show. The first show creates them, which already
    // fills them. The label drops the last mouse position.
    if (grids_[0])
        Fill();
    else
        EnsureGrids();
    labMou_->clear();
}

bool VirtualGridPage::eventFilter(QObject* watched, QEvent* event)
{
    // Moves write viewport coordinates into the label. A press emits gridPressed before
    // cellClicked, which comes on release.
    if (event->type() == QEvent::MouseMove) {
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        labMou_->setText(QStringLiteral("%1, %2").arg(p.x()).arg(p.y()));
    } else if (event->type() == QEvent::MouseButtonPress) {
        emit gridPressed();
    }
    // The base filter passes the event on, so the grid still handles it.
    return QWidget::eventFilter(watched, event);
}
