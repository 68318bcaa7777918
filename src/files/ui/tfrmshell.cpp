#include "files/ui/tfrmshell.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

TFrmShell::TFrmShell(const QString& programFolder, QWidget* parent) : QDialog(parent), start_(programFolder)
{
    setObjectName(QStringLiteral("FrmShell"));
    setModal(true);
    resize(420, 480);
    auto* column = new QVBoxLayout(this);
    Lab_sel = new QLabel(this);
    Lab_sel->setObjectName(QStringLiteral("Lab_sel"));
    column->addWidget(Lab_sel);
    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    model_->setRootPath(QDir::rootPath());
    ShellTreeView1 = new QTreeView(this);
    ShellTreeView1->setObjectName(QStringLiteral("ShellTreeView1"));
    ShellTreeView1->setModel(model_);
    for (int c = 1; c < model_->columnCount(); ++c)
        ShellTreeView1->hideColumn(c);
    ShellTreeView1->header()->hide();
    ShellTreeView1->installEventFilter(this);
    column->addWidget(ShellTreeView1, 1);
    auto* row = new QHBoxLayout();
    SbOk = new QPushButton(QStringLiteral("&Ok"), this);
    SbOk->setObjectName(QStringLiteral("SbOk"));
    SbClose = new QPushButton(this);
    SbClose->setObjectName(QStringLiteral("SbClose"));
    SbOk->setAutoDefault(false);
    SbClose->setAutoDefault(false);
    row->addStretch(1);
    row->addWidget(SbOk);
    row->addWidget(SbClose);
    column->addLayout(row);
    connect(SbOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(SbClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ShellTreeView1, &QTreeView::doubleClicked, this, &QDialog::accept);
}

QString TFrmShell::Selected() const
{
    const QModelIndex index = ShellTreeView1->currentIndex();
    return index.isValid() ? model_->filePath(index) : QString();
}

void TFrmShell::Select(const QString& folder)
{
    const QModelIndex index = model_->index(folder);
    ShellTreeView1->setCurrentIndex(index);
    ShellTreeView1->scrollTo(index);
}

QString TFrmShell::Choose(const QString& heading, const QString& okText, const QString& closeText)
{
    Lab_sel->setText(heading);
    SbOk->setToolTip(okText);
    SbClose->setText(QLatin1Char('&') + closeText);
    SbClose->setToolTip(closeText);
    // The first use starts at the program folder, later ones at the home folder.
    Select(start_);
    start_ = QDir::homePath();
    ShellTreeView1->setFocus();
    return exec() == QDialog::Accepted ? Selected() : QString();
}

bool TFrmShell::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ShellTreeView1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
