/*
 * Shows two temporary password lists, the files and the sites, one at a time in a three-column
 * tree, and hands a chosen row's password or user name to the editor through the take callbacks.
 * shown_ picks the list that Fill draws, the two top buttons switch it, and the tree's rows follow
 * the list's rows one for one. SbInserClick records the taken row and its list; EntryStored later
 * consumes that record once and may remove the row, so a take must come before the store it
 * answers. The tree is rebuilt on each show and emptied on each hide.
 */
#include "workspace/ui/templistpage.h"

#include "app/configfile.h"
#include "app/imagelist.h"
#include "app/languagetable.h"
#include "foundation/fixedtexts.h"
#include "workspace/ui/workspaceservices.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// The icon index used for every row and for both take buttons.
constexpr int kRowIcon = 71;
constexpr int kMaskLength = 8; // the same for every password: the mask tells nothing of its length

// Object names let each button be found by name; the text sits beside the icon.
QToolButton* Button(QWidget* parent, const char* name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return b;
}

} // namespace

// Built top to bottom: the two list switches, the tree, then the right-aligned take buttons.
TempListPage::TempListPage(WorkspaceServices& services, QWidget* parent) : QWidget(parent), s_(services)
{
    setObjectName(QStringLiteral("TabSheet3"));
    auto* layout = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    SbTempore = Button(this, "SbTempore");
    SbTempoauto = Button(this, "SbTempoauto");
    lists->addWidget(SbTempore);
    lists->addWidget(SbTempoauto);
    lists->addStretch();
    layout->addLayout(lists);

    Lv_list = new QTreeWidget(this);
    Lv_list->setObjectName(QStringLiteral("Lv_list"));
    Lv_list->setColumnCount(3);
    Lv_list->setRootIsDecorated(false);
    Lv_list->setUniformRowHeights(true);
    Lv_list->setSelectionMode(QAbstractItemView::SingleSelection);
    Lv_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    Lv_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Lv_list->setContextMenuPolicy(Qt::NoContextMenu);
    // The path or site takes the room the user name and the masked password leave; a long path
    // loses its middle, never its file name (the tooltip holds it whole).
    Lv_list->setTextElideMode(Qt::ElideMiddle);
    // The last section does not stretch, so column 0 takes the spare width while the user name and
    // mask columns stay as wide as their contents.
    Lv_list->header()->setStretchLastSection(false);
    Lv_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    Lv_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    Lv_list->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    layout->addWidget(Lv_list, 1);

    auto* take = new QHBoxLayout;
    SbInsuser = Button(this, "SbInsuser");
    SbInser = Button(this, "SbInser");
    take->addStretch();
    take->addWidget(SbInsuser);
    take->addWidget(SbInser);
    layout->addLayout(take);

    const QIcon icon(s_.icons.IconFile(kRowIcon));
    for (QToolButton* b : {SbInsuser, SbInser})
        b->setIcon(icon);
    connect(SbTempore, &QToolButton::clicked, this, &TempListPage::SbTemporeClick);
    connect(SbTempoauto, &QToolButton::clicked, this, &TempListPage::SbTempoautoClick);
    connect(SbInser, &QToolButton::clicked, this, &TempListPage::SbInserClick);
    connect(SbInsuser, &QToolButton::clicked, this, &TempListPage::SbInsuserClick);
    // A double-click on a row takes its password, as SbInser does; the item and column the signal
    // carries are dropped because the slot takes no arguments.
    connect(Lv_list, &QTreeWidget::itemDoubleClicked, this, &TempListPage::SbInserClick);
    // Texts are set once here and again on every show, so a language change reaches the page the
    // next time it appears.
    ApplyFormTexts();
}

// Each list button's tooltip is a prefix row followed by the button's own text in lower case; the
// file list's tooltip also ends in an ellipsis.
void TempListPage::ApplyFormTexts()
{
    const LanguageTable& l = s_.shell.language;
    SbTempore->setText(l.Row(163));
    SbTempore->setToolTip(l.Row(558) + QLatin1Char(' ') + l.Row(163).toLower() + QStringLiteral("..."));
    SbTempoauto->setText(l.Row(305));
    SbTempoauto->setToolTip(l.Row(559) + QLatin1Char(' ') + l.Row(305).toLower());
    SbInsuser->setText(l.Row(309));
    SbInsuser->setToolTip(l.Row(309));
    SbInser->setText(l.Row(262));
    SbInser->setToolTip(l.Row(262));
}

// Null when the shell holds no temporary lists; every caller then does nothing, and Fill leaves
// the tree with only its headers.
TempPasswordList* TempListPage::List(TempPasswordList::Kind kind) const
{
    if (!s_.shell.tempLists)
        return nullptr;
    return kind == TempPasswordList::Kind::Files ? &s_.shell.tempLists->files : &s_.shell.tempLists->sites;
}

// -1 when nothing is selected. The tree index equals the list index only because Fill adds rows in
// list order, without sorting or nesting.
int TempListPage::SelectedRow() const
{
    const QList<QTreeWidgetItem*> selected = Lv_list->selectedItems();
    return selected.isEmpty() ? -1 : Lv_list->indexOfTopLevelItem(selected.first());
}

void TempListPage::showEvent(QShowEvent* event)
{
    ApplyFormTexts();
    Fill(); // refilled whenever the page comes into view
    QWidget::showEvent(event);
}

// Rows are dropped while the page is hidden; showEvent's Fill rebuilds them from the list.
void TempListPage::hideEvent(QHideEvent* event)
{
    Lv_list->clear();
    QWidget::hideEvent(event);
}

void TempListPage::SbTemporeClick()
{
    shown_ = TempPasswordList::Kind::Files;
    Fill();
}

void TempListPage::SbTempoautoClick()
{
    shown_ = TempPasswordList::Kind::Sites;
    Fill();
}

// setDown keeps the shown list's button looking pressed. The user-name button is enabled only for
// sites, and the tree is cleared before the headers are reset and the rows are added again.
void TempListPage::Fill()
{
    const bool sites = shown_ == TempPasswordList::Kind::Sites;
    SbTempore->setDown(!sites);
    SbTempoauto->setDown(sites);
    SbInsuser->setEnabled(sites);
    Lv_list->clear();
    Lv_list->setHeaderLabels({FixedTexts::Text(sites ? FixedTexts::Id::TempListSites : FixedTexts::Id::TempListFiles),
                              FixedTexts::Text(FixedTexts::Id::TempListUserName), s_.shell.language.Row(262).toUpper()});
    // File rows have no user name, so the column is hidden for them.
    Lv_list->setColumnHidden(1, !sites);
    const TempPasswordList* list = List(shown_);
    if (!list)
        return;
    const QIcon icon(s_.icons.IconFile(kRowIcon));
    // Every row shows the same eight bullets, whatever its real password.
    const QString mask(kMaskLength, QChar(0x2022));
    for (int row = 0; row < list->Count(); ++row) {
        auto* item = new QTreeWidgetItem(Lv_list, {list->Caption(row), list->UserName(row), mask});
        item->setIcon(0, icon);
        item->setToolTip(0, list->Caption(row));
    }
    // The first row becomes current, which QTreeWidget also selects, so the take buttons work
    // without a click.
    if (Lv_list->topLevelItemCount() > 0)
        Lv_list->setCurrentItem(Lv_list->topLevelItem(0));
}

// Nothing happens when there is no list, no selection or an empty password; in those cases the
// earlier taken record stays as it was.
void TempListPage::SbInserClick()
{
    TempPasswordList* list = List(shown_);
    const int row = SelectedRow();
    if (!list || row < 0)
        return;
    const SecureBytes password = list->Password(row);
    if (password.empty())
        return;
    // EntryStored reads these later. A second take overwrites them, so only the latest taken row
    // can ever be removed.
    takenRow_ = row;
    takenFrom_ = shown_;
    if (takePassword)
        takePassword(password);
}

// The guard repeats what the disabled button already ensures: user names come only from the site
// list.
void TempListPage::SbInsuserClick()
{
    const TempPasswordList* list = List(shown_);
    const int row = SelectedRow();
    if (shown_ != TempPasswordList::Kind::Sites || !list || row < 0)
        return;
    if (takeUserName)
        takeUserName(list->UserName(row));
}

// std::exchange reads the taken row and resets it to -1 in one step, so one take leads to at most
// one removal, even if this is called again.
void TempListPage::EntryStored(ByteView storedPassword)
{
    const int row = std::exchange(takenRow_, -1);
    TempPasswordList* list = List(takenFrom_);
    if (row < 0 || !list)
        return;
    // Lab_lista and Lab_rep: the editor reloaded the configuration lines when it opened.
    const IniReader ini = s_.shell.config.Reader();
    const QString section = QString::fromLatin1(ConfigFile::kSection);
    // Each list has its own option, and a missing key means remove. RemoveTaken also gets the
    // stored password, so it can leave the row when the entry holds a different one.
    const bool remove = takenFrom_ == TempPasswordList::Kind::Files
                            ? ini.ReadBool(section, QStringLiteral("NorvPasswordListTemporaryDelete"), true)
                            : ini.ReadBool(section, QStringLiteral("NorvReportDeletePassword"), true);
    // The view follows at once, so its rows keep naming the list's rows.
    if (remove && list->RemoveTaken(row, storedPassword) && isVisible())
        Fill();
}
