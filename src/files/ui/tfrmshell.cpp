/*
 * Builds and runs the modal folder picker: a heading label, a tree of folders from the file
 * system's root, and Ok and Close buttons. Choose sets the texts and runs the dialog, then returns
 * answer_. Only SbOkClick fills answer_, from the current selection, and it is reached by the Ok
 * button, a double click, or Enter caught by the event filter. Every hide rebuilds the model
 * through BuildTree, so the next Choose starts collapsed with nothing selected. Select can set a
 * selection in between.
 */
#include "files/ui/tfrmshell.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <utility>

TFrmShell::TFrmShell(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmShell"));
    setModal(true);
    setWindowFlag(Qt::Tool);
    resize(420, 480);
    auto* column = new QVBoxLayout(this);
    Lab_sel = new QLabel(this);
    Lab_sel->setObjectName(QStringLiteral("Lab_sel"));
    column->addWidget(Lab_sel);
    ShellTreeView1 = new QTreeView(this);
    ShellTreeView1->setObjectName(QStringLiteral("ShellTreeView1"));
    ShellTreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ShellTreeView1->header()->hide();
    // The tree gets its first model here, before the event filter is installed; BuildTree runs
    // again after every hide.
    BuildTree();
    ShellTreeView1->installEventFilter(this);
    column->addWidget(ShellTreeView1, 1);
    auto* row = new QHBoxLayout();
    SbOk = new QPushButton(QStringLiteral("&Ok"), this);
    SbOk->setObjectName(QStringLiteral("SbOk"));
    SbClose = new QPushButton(this);
    SbClose->setObjectName(QStringLiteral("SbClose"));
    // Neither button is auto-default, so Enter does not press one by itself; in the tree the event
    // filter turns Enter into Ok.
    SbOk->setAutoDefault(false);
    SbClose->setAutoDefault(false);
    row->addStretch(1);
    row->addWidget(SbOk);
    row->addWidget(SbClose);
    column->addLayout(row);
    connect(SbOk, &QPushButton::clicked, this, &TFrmShell::SbOkClick);
    connect(SbClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ShellTreeView1, &QTreeView::doubleClicked, this, &TFrmShell::SbOkClick);
}

void TFrmShell::BuildTree()
{
    // The old model and its selection model are deleted only after the tree has taken the new
    // ones, so the view never refers to a freed model.
    QFileSystemModel* old = model_;
    model_ = new QFileSystemModel(this);
    // Folders only, hidden ones included; "." and ".." are left out.
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    model_->setRootPath(QDir::rootPath());
    QItemSelectionModel* oldSelection = ShellTreeView1->selectionModel();
    ShellTreeView1->setModel(model_);   // a new selection model too: nothing selected, no current item
    // Only column 0, the name, stays visible; the model's other columns are hidden.
    for (int c = 1; c < model_->columnCount(); ++c)
        ShellTreeView1->hideColumn(c);
    ShellTreeView1->scrollToTop();
    delete oldSelection;
    delete old;
}

void TFrmShell::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    BuildTree();
}

QString TFrmShell::Selected() const
{
    // Only what is selected counts: the tree's current item alone is no choice (a tree that
    // gets the focus makes its first item current without selecting it).
    const QModelIndexList rows = ShellTreeView1->selectionModel()->selectedRows();
    return rows.isEmpty() ? QString() : model_->filePath(rows.first());
}

void TFrmShell::Select(const QString& folder)
{
    QItemSelectionModel* selection = ShellTreeView1->selectionModel();
    selection->clearSelection();
    // A path that is empty or is not an existing folder selects nothing, clears the current item
    // and leaves the tree at its top.
    const QModelIndex index = folder.isEmpty() || !QFileInfo(folder).isDir() ? QModelIndex() : model_->index(folder);
    if (!index.isValid()) {
        selection->clearCurrentIndex();
        ShellTreeView1->scrollToTop();
        return;
    }
    // The folder becomes both current and selected, so Selected() answers it.
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ShellTreeView1->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

QString TFrmShell::Choose(const QString& heading, const QString& okText, const QString& closeText)
{
    Lab_sel->setText(heading);
    SbOk->setToolTip(okText);
    SbClose->setText(QLatin1Char('&') + closeText);
    SbClose->setToolTip(closeText);
    // Cleared first, so Close, Escape or closing the window answers empty.
    answer_.clear();
    ShellTreeView1->setFocus();
    exec();
    // Hands the answer over and leaves answer_ empty for the next use.
    return std::exchange(answer_, QString());
}

void TFrmShell::SbOkClick()
{
    answer_ = Selected();
    if (!answer_.isEmpty())
        lastChosen_ = answer_;
    // With no folder selected the picker closes and answers none.
    accept();
}

bool TFrmShell::eventFilter(QObject* watched, QEvent* event)
{
    // Return and Enter in the tree act as Ok. Returning true consumes the key, so the tree does
    // not handle it too.
    if (watched == ShellTreeView1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SbOkClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
