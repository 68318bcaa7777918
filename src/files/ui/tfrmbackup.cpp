/*
 * A Qt dialog that gathers card files (.tlq) into a checkable list, packs the ticked ones into an
 * archive, and restores an archive into a folder. Build creates every widget once from the
 * constructors, leaving texts empty. Each non-spontaneous show then fills texts, settings, recent
 * archives and status icons, and each non-spontaneous hide saves settings and wipes the password
 * fields. Lv_pas and listed_ hold the same full paths and are changed together. Backup and restore
 * read the password from Edit1 only inside a short scope, call CardBackup, report through the
 * shell's message box, and only then may open the folder.
 */
#include "files/ui/tfrmbackup.h"

#include "app/configfile.h"
#include "app/helptopics.h"
#include "app/messages.h"
#include "app/shellservices.h"
#include "services/clipboardaccess.h"
#include "files/cardbackup.h"
#include "files/recentarchives.h"
#include "files/ui/backupservices.h"
#include "foundation/fixedtexts.h"
#include "secureinput/ui/passwordtoolkit.h"
#include "secureinput/ui/taklledit.h"
#include "common/ui/iconcache.h"
#include "common/ui/windowtitle.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Indices into the shell's icon set, passed to IconCache::Icon and recorded on the label by
// SetPicture; kIconOn and kIconOff toggle the status images Image2, Image4 and Image6.
constexpr int kIconOn = 48;
constexpr int kIconOff = 60;
constexpr int kIconCard = 124;
constexpr int kIconDelete = 19;
constexpr int kHelpContext = HelpTopics::kBackup;
// The card list's odd rows: the stored colour 0xFFECEC (0x00BBGGRR).
const QColor kOddRows(236, 236, 255);

// Texts that do not depend on the shell's language rows; Lingua serves those.
QString Fixed(FixedTexts::Id id)
{
    return FixedTexts::Text(id);
}

// Text for the settings summaries, such as Lab_fold, Lab_review and Lab_redelete.
QString YesNo(bool yes)
{
    return Fixed(yes ? FixedTexts::Id::BackupYes : FixedTexts::Id::BackupNo);
}

// With autoDefault off, a button never becomes the dialog's default on focus, so Enter in a field
// such as Edit1 does not press it.
QPushButton* Button(QWidget* parent, const char* name)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

// ApplyFormTexts finds controls by these object names, so a renamed control silently loses its
// text.
template <typename W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

// Borrows the services: the caller must keep them alive as long as the dialog.
TFrmBackup::TFrmBackup(BackupServices& services, QWidget* owner) : QDialog(owner), s_(services)
{
    Build();
}

// ownedServices_ is declared before s_, so it is already set when s_ binds to it; swapping the two
// fields would bind s_ through a null pointer.
TFrmBackup::TFrmBackup(std::unique_ptr<BackupServices> services, QWidget* owner)
    : QDialog(owner), ownedServices_(std::move(services)), s_(*ownedServices_)
{
    Build();
}

TFrmBackup::~TFrmBackup() = default;

QString TFrmBackup::Lingua(int row) const
{
    return s_.shell.Lingua(row);
}

// Controls are built without texts. ApplyFormTexts fills them on each show, so a language change
// reaches the window the next time it opens.
void TFrmBackup::Build()
{
    setObjectName(QStringLiteral("FrmBackup"));
    setWindowFlags(Qt::Tool | Qt::WindowCloseButtonHint);
    // Drops are accepted anywhere on the dialog, not only on the restore page; dropEvent routes
    // them to DropFiles.
    setAcceptDrops(true);
    resize(585, 522);
    // Without an icon set, icons_ stays null and SetPicture and AddCards skip their pixmaps.
    if (s_.shell.icons)
        icons_ = std::make_unique<IconCache>(*s_.shell.icons);

    auto* column = new QVBoxLayout(this);
    const WindowTitle title = WindowTitle::Add(this, column);
    lab_titolo = title.title;
    lab_sottotitolo = title.subtitle;
    Lab_path = Named(new QLabel(this), "Lab_path");
    column->addWidget(Lab_path);

    Lv_pas = Named(new QTreeWidget(this), "Lv_pas");
    Lv_pas->setColumnCount(3);
    // One fixed text split at '|' gives the headers, so it should hold three parts for the three
    // columns.
    Lv_pas->setHeaderLabels(Fixed(FixedTexts::Id::BackupColumns).split(QLatin1Char('|')));
    Lv_pas->setColumnWidth(0, 45);
    Lv_pas->setColumnWidth(1, 198);
    Lv_pas->setColumnWidth(2, 304);
    Lv_pas->setRootIsDecorated(false);
    Lv_pas->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Lv_pas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Lv_pas->setAlternatingRowColors(true);
    QPalette palette = Lv_pas->palette();
    palette.setColor(QPalette::AlternateBase, kOddRows);
    Lv_pas->setPalette(palette);
    // itemChanged fires when a row's box is ticked or unticked, which keeps Lab_chk current.
    // AddCards blocks it while inserting rows.
    connect(Lv_pas, &QTreeWidget::itemChanged, this, [this] { Lv_pasChange(); });
    column->addWidget(Lv_pas, 1);

    auto* listRow = new QHBoxLayout;
    SbInsert = Button(this, "SbInsert");
    Sbdirec = Button(this, "Sbdirec");
    SbClear = Button(this, "SbClear");
    Lab_rec = Named(new QLabel(this), "Lab_rec");
    Lab_chk = Named(new QLabel(this), "Lab_chk");
    Image2 = Named(new QLabel(this), "Image2");
    Image4 = Named(new QLabel(this), "Image4");
    Image6 = Named(new QLabel(this), "Image6");
    for (QWidget* w : std::initializer_list<QWidget*>{SbInsert, Sbdirec, SbClear, Lab_rec, Lab_chk})
        listRow->addWidget(w);
    listRow->addStretch();
    // The status images sit to the right of the stretch, after the buttons and counters.
    for (QWidget* w : std::initializer_list<QWidget*>{Image2, Image4, Image6})
        listRow->addWidget(w);
    column->addLayout(listRow);
    connect(SbInsert, &QPushButton::clicked, this, &TFrmBackup::SbInsertClick);
    connect(Sbdirec, &QPushButton::clicked, this, &TFrmBackup::SbdirecClick);
    connect(SbClear, &QPushButton::clicked, this, &TFrmBackup::SbClearClick);

    gb1 = Named(new QGroupBox(this), "gb1");
    auto* passwordRow = new QHBoxLayout(gb1);
    Edit1 = Named(new TAklEdit(gb1), "Edit1");
    Edit1->setMaxLength(TAklEdit::kMaxLength);
    // Routes Edit1's mouse and key events through eventFilter, for the clipboard and Escape
    // handling.
    Edit1->installEventFilter(this);
    Cb1 = Named(new QCheckBox(QStringLiteral("Norvella Umbrix Algorithm"), gb1), "Cb1");
    Lab_cont = Named(new QLabel(gb1), "Lab_cont");
    Lab_cont->setMinimumWidth(24);
    passwordRow->addWidget(Edit1, 1);
    passwordRow->addWidget(Lab_cont);
    passwordRow->addWidget(Cb1);
    column->addWidget(gb1);
    // The password field, protect box and length label are handed to PasswordToolkit, which the
    // dialog later asks to ApplyProtectBox and WipeFields.
    PasswordToolkit::Members members;
    members.password = Edit1;
    members.protectBox = Cb1;
    members.lengthLabel = Lab_cont;
    toolkit_ = new PasswordToolkit(members, this);

    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    // Tab order must match the Page enum: 0 backup, 1 restore, 2 settings. Their texts come from
    // ApplyFormTexts.
    PageControl1->addTab(BuildBackupPage(), QString());
    PageControl1->addTab(BuildRestorePage(), QString());
    PageControl1->addTab(BuildSettingsPage(), QString());
    // The corner label shows the current tab's index; PageControl1Change keeps it in step.
    Static1 = Named(new QLabel(QStringLiteral("0"), PageControl1), "Static1");
    Static1->setFrameShape(QFrame::Box);
    PageControl1->setCornerWidget(Static1);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TFrmBackup::PageControl1Change);
    column->addWidget(PageControl1);

    auto* bottom = new QHBoxLayout;
    // The fixed text's '|'-separated parts are shown on one line joined by dots. The label is
    // disabled only so it looks greyed.
    auto* features = Named(new QLabel(Fixed(FixedTexts::Id::BackupFeatures).split(QLatin1Char('|')).join(QStringLiteral("  ·  ")), this),
                           "features");
    features->setEnabled(false);
    bottom->addWidget(features, 1);
    SbHelp = Button(this, "SbHelp");
    SbClose = Button(this, "SbClose");
    bottom->addWidget(SbHelp);
    bottom->addWidget(SbClose);
    column->addLayout(bottom);
    // Closing hides the dialog, and that non-spontaneous hide saves settings and wipes the
    // password.
    connect(SbClose, &QPushButton::clicked, this, &QDialog::close);
    connect(SbHelp, &QPushButton::clicked, this, [this] { s_.shell.ShowHelp(kHelpContext); });
}

QWidget* TFrmBackup::BuildBackupPage()
{
    auto* page = Named(new QWidget, "TabSheet1");
    auto* grid = new QGridLayout(page);
    ComboBox1 = Named(new QComboBox(page), "ComboBox1");
    // NoInsert keeps typed paths out of the drop-down list, which holds only the recent archives
    // from LoadRecentArchives.
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    SbDir = Button(page, "SbDir");
    Sbackup = Button(page, "Sbackup");
    Lab_level = Named(new QLabel(page), "Lab_level");
    Lab_fold = Named(new QLabel(page), "Lab_fold");
    Lab_comp = Named(new QLabel(page), "Lab_comp");
    // Labels kept only by object name get their text through the name lookup in ApplyFormTexts.
    grid->addWidget(Named(new QLabel(page), "lab_perc"), 0, 0);
    grid->addWidget(ComboBox1, 0, 1, 1, 2);
    grid->addWidget(SbDir, 0, 3);
    grid->addWidget(Named(new QLabel(page), "lab_comp1"), 1, 0);
    grid->addWidget(Lab_level, 1, 1);
    grid->addWidget(Named(new QLabel(page), "lab_cart"), 2, 0);
    grid->addWidget(Lab_fold, 2, 1);
    grid->addWidget(Named(new QLabel(page), "lab_comp2"), 3, 0);
    grid->addWidget(Lab_comp, 3, 1);
    grid->addWidget(Named(new QLabel(page), "lab_startb"), 3, 2, Qt::AlignRight);
    grid->addWidget(Sbackup, 3, 3);
    grid->setColumnStretch(1, 1);
    connect(SbDir, &QPushButton::clicked, this, &TFrmBackup::SbdirClick);
    connect(Sbackup, &QPushButton::clicked, this, &TFrmBackup::SbackupClick);
    return page;
}

QWidget* TFrmBackup::BuildRestorePage()
{
    auto* page = Named(new QWidget, "TabSheet2");
    auto* grid = new QGridLayout(page);
    ComboBox2 = Named(new QComboBox(page), "ComboBox2");
    ComboBox2->setEditable(true);
    ComboBox2->setInsertPolicy(QComboBox::NoInsert);
    Sbdires = Button(page, "Sbdires");
    Edit3 = Named(new QLineEdit(page), "Edit3");
    SbDest = Button(page, "SbDest");
    SbRest = Button(page, "SbRest");
    Lab_review = Named(new QLabel(page), "Lab_review");
    Lab_redelete = Named(new QLabel(page), "Lab_redelete");
    Image8 = Named(new QLabel(page), "Image8");
    grid->addWidget(Named(new QLabel(page), "lab_prc1"), 0, 0);
    grid->addWidget(ComboBox2, 0, 1, 1, 3);
    grid->addWidget(Sbdires, 0, 4);
    grid->addWidget(Named(new QLabel(page), "lab_set1"), 1, 0);
    grid->addWidget(Edit3, 1, 1, 1, 3);
    grid->addWidget(SbDest, 1, 4);
    // This unnamed label gets its fixed text here, and ApplyFormTexts never touches it.
    grid->addWidget(new QLabel(Fixed(FixedTexts::Id::BackupDropHint), page), 2, 1, 1, 3);
    grid->addWidget(Named(new QLabel(page), "lab_set3"), 3, 0);
    grid->addWidget(Lab_review, 3, 1);
    grid->addWidget(Named(new QLabel(page), "lab_delarc"), 4, 0);
    grid->addWidget(Lab_redelete, 4, 1);
    grid->addWidget(Image8, 4, 2);
    grid->addWidget(Named(new QLabel(page), "lab_startr"), 4, 3, Qt::AlignRight);
    grid->addWidget(SbRest, 4, 4);
    grid->setColumnStretch(1, 1);
    connect(Sbdires, &QPushButton::clicked, this, &TFrmBackup::SbdiresClick);
    connect(SbDest, &QPushButton::clicked, this, &TFrmBackup::SbDestClick);
    connect(SbRest, &QPushButton::clicked, this, &TFrmBackup::SbRestClick);
    return page;
}

QWidget* TFrmBackup::BuildSettingsPage()
{
    auto* page = Named(new QWidget, "TabSheet3");
    auto* row = new QHBoxLayout(page);
    auto* gb2 = Named(new QGroupBox(page), "gb2");
    auto* backup = new QVBoxLayout(gb2);
    cb2 = Named(new QCheckBox(gb2), "cb2");
    // Rbzip and Rbarj share gb2 as parent, and Qt's auto-exclusive radio buttons make them a pair
    // where one excludes the other.
    Rbzip = Named(new QRadioButton(QStringLiteral("Zip"), gb2), "Rbzip");
    Rbarj = Named(new QRadioButton(QStringLiteral("Rar"), gb2), "Rbarj");
    backup->addWidget(cb2);
    backup->addWidget(Named(new QLabel(gb2), "lab_set2"));
    backup->addWidget(Rbzip);
    backup->addWidget(Rbarj);
    auto* gb3 = Named(new QGroupBox(page), "gb3");
    auto* restore = new QVBoxLayout(gb3);
    cb3 = Named(new QCheckBox(gb3), "cb3");
    Cb4 = Named(new QCheckBox(gb3), "Cb4");
    restore->addWidget(cb3);
    restore->addWidget(Cb4);
    restore->addStretch();
    row->addWidget(gb2);
    row->addWidget(gb3);
    // The summaries follow clicks only. setChecked does not emit clicked, so showEvent calls both
    // summaries after LoadBackupSettings.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{cb2, Rbzip, Rbarj})
        connect(b, &QAbstractButton::clicked, this, &TFrmBackup::ShowBackupSummary);
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{cb3, Cb4})
        connect(b, &QAbstractButton::clicked, this, &TFrmBackup::ShowRestoreSummary);
    return page;
}

void TFrmBackup::ApplyFormTexts()
{
    // Sets the text of every child with that object name, by its type: label text, button text or
    // group title. A name with no match is ignored.
    const auto set = [this](const char* name, const QString& text) {
        for (QWidget* w : findChildren<QWidget*>(QString::fromLatin1(name))) {
            if (auto* label = qobject_cast<QLabel*>(w))
                label->setText(text);
            else if (auto* button = qobject_cast<QAbstractButton*>(w))
                button->setText(text);
            else if (auto* box = qobject_cast<QGroupBox*>(w))
                box->setTitle(text);
        }
    };
    lab_titolo->setText(Lingua(367));
    lab_sottotitolo->setText(Lingua(368));
    // The group title joins two language rows and a fixed note on the length range.
    gb1->setTitle(Lingua(369) + QStringLiteral(" - ") + Lingua(370) + QStringLiteral(": [Min 5 Max 40 Chr]"));
    // Tabs take consecutive rows: page 0 gets 369, page 1 gets 370, page 2 gets 371, each followed
    // by " ...".
    for (int page = 0; page < 3; ++page)
        PageControl1->setTabText(page, Lingua(369 + page) + QStringLiteral(" ..."));
    set("lab_perc", Lingua(372));
    set("lab_prc1", Lingua(372));
    set("lab_comp1", Lingua(254));
    set("gb2", Lingua(371));
    set("gb3", Lingua(377));
    // Five controls on different pages share row 374.
    for (const char* name : {"lab_set1", "lab_set3", "lab_cart", "cb2", "cb3"})
        set(name, Lingua(374));
    set("lab_set2", Lingua(375));
    set("lab_comp2", Lingua(375));
    set("lab_startb", Lingua(373));
    set("lab_startr", Lingua(376));
    set("lab_delarc", Lingua(378));
    set("Cb4", Lingua(378));
    SbInsert->setText(Lingua(380));
    SbInsert->setToolTip(Lingua(380));
    Sbdirec->setText(Lingua(381));
    Sbdirec->setToolTip(Lingua(381));
    SbClear->setText(Lingua(328));
    SbClear->setToolTip(Lingua(328));
    // The browse buttons show "..." only, and their tooltip carries the language text.
    SbDir->setText(QStringLiteral("..."));
    SbDir->setToolTip(Lingua(372));
    Sbdires->setText(QStringLiteral("..."));
    Sbdires->setToolTip(Lingua(372));
    Sbackup->setText(Lingua(369));
    Sbackup->setToolTip(Lingua(373));
    SbDest->setText(QStringLiteral("..."));
    SbDest->setToolTip(Lingua(374));
    SbRest->setText(Lingua(370));
    SbRest->setToolTip(Lingua(376));
    // The leading "&" makes the text's first letter an Alt shortcut.
    SbClose->setText(QStringLiteral("&") + Lingua(275));
    SbClose->setToolTip(Lingua(275));
    SbHelp->setText(QStringLiteral("&") + Lingua(276));
    SbHelp->setToolTip(Lingua(276));
}

// The "icon" property is set even without an icon set, so the intended state can still be read
// from the label.
void TFrmBackup::SetPicture(QLabel* image, int icon)
{
    if (icons_)
        image->setPixmap(icons_->Icon(icon).pixmap(16, 16));
    image->setProperty("icon", icon);
}

// The card folder is the "Schede" subfolder of the program folder, whether or not it exists.
QString TFrmBackup::CardFolder() const
{
    return QDir(s_.shell.programFolder).filePath(QStringLiteral("Schede"));
}

// A field holding only spaces counts as empty. A non-empty field is returned untrimmed: "  " gives
// the card folder, " /x " stays " /x ".
QString TFrmBackup::RestoreFolder() const
{
    return Edit3->text().trimmed().isEmpty() ? CardFolder() : Edit3->text();
}

bool TFrmBackup::eventFilter(QObject* watched, QEvent* e)
{
    // The clipboard is emptied on every mouse or key release in the field, but only while it holds
    // text.
    if (watched == Edit1 && (e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::KeyRelease) &&
        s_.shell.clipboard.HoldsText())
        s_.shell.clipboard.Clear();
    // Esc in the password field empties it and nothing else: an empty field does not pass the key
    // on to the window, which would close.
    if (watched == Edit1 && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        // Returning false lets Edit1 handle Escape itself while it still has something to clear.
        if (!Edit1->isReadOnly() && (Edit1->PasswordLength() > 0 || !Edit1->text().isEmpty()))
            return false;
        e->accept();
        return true;
    }
    // All other events, and all events of other watched objects, go the default way.
    return QDialog::eventFilter(watched, e);
}

void TFrmBackup::showEvent(QShowEvent* e)
{
    // An iconified window given back by the window manager is still open as it was left.
    if (e->spontaneous()) {
        QDialog::showEvent(e);
        return;
    }
    // Runs only on a real opening. Texts come first, and settings load before the summaries, since
    // the summaries read the boxes that LoadBackupSettings sets.
    ApplyFormTexts();
    setWindowTitle(QString());
    Lab_path->setText(CardFolder());
    Edit3->setPlaceholderText(CardFolder());
    // All three status images start off. CheckCardFolder may turn Image2 on, and
    // PageControl1Change may turn Image6 on.
    for (QLabel* image : {Image2, Image4, Image6})
        SetPicture(image, kIconOff);
    LoadBackupSettings();
    ShowBackupSummary();
    ShowRestoreSummary();
    LoadRecentArchives();
    CheckCardFolder();
    // setCurrentIndex emits currentChanged only when the index changes, so the explicit call makes
    // sure the backup page's reset runs every time; running it twice does no harm.
    PageControl1->setCurrentIndex(BackupPage);
    PageControl1Change(BackupPage);
    ShellServices::Call(s_.shell.onDialogShown);
    QDialog::showEvent(e);
}

void TFrmBackup::hideEvent(QHideEvent* e)
{
    // Iconified by the window manager, the window stays open as it is.
    if (e->spontaneous()) {
        QDialog::hideEvent(e);
        return;
    }
    // Settings are saved before the password fields are wiped, so the protect box's state is still
    // read.
    SaveBackupSettings();
    toolkit_->WipeFields();
    ShellServices::Call(s_.shell.onDialogClosed);
    QDialog::hideEvent(e);
}

// Reloads the stored configuration, reads BackupSettings from it, and pushes the values into the
// settings page and the password toolkit.
void TFrmBackup::LoadBackupSettings()
{
    s_.shell.config.LoadListConf();
    settings_ = BackupSettings::Load(s_.shell.config.Reader());
    bool known = false;
    // Only the known flag is used. For a known level, the label shows row 295 plus the level, so
    // level 2 gives row 297; an unknown level leaves the label empty.
    ZipLevelFromSetting(settings_.levelSetting, &known);
    Lab_level->setText(known ? QStringLiteral(" ") + Lingua(295 + settings_.levelSetting) : QString());
    Rbzip->setChecked(settings_.zip);
    Rbarj->setChecked(!settings_.zip);
    Cb1->setEnabled(settings_.protectionAllowed);
    // Cb1 is ticked only when the saved flag and the permission are both set; without permission
    // it is also disabled.
    Cb1->setChecked(settings_.protectedField && settings_.protectionAllowed);
    // Called after Cb1 is set, so the toolkit takes on the loaded state.
    toolkit_->ApplyProtectBox();
    cb2->setChecked(settings_.viewBackupFolder);
    cb3->setChecked(settings_.viewRestoreFolder);
    Cb4->setChecked(settings_.deleteArchive);
}

// Only the states of the controls are copied back. The level and protectionAllowed are saved as
// they were loaded.
void TFrmBackup::SaveBackupSettings()
{
    settings_.zip = Rbzip->isChecked();
    settings_.protectedField = Cb1->isChecked();
    settings_.viewBackupFolder = cb2->isChecked();
    settings_.viewRestoreFolder = cb3->isChecked();
    settings_.deleteArchive = Cb4->isChecked();
    settings_.Save(s_.shell.config);
}

void TFrmBackup::ShowBackupSummary()
{
    Lab_fold->setText(YesNo(cb2->isChecked()));
    Lab_comp->setText(Rbarj->isChecked() ? QStringLiteral("Rar") : QStringLiteral("Zip"));
}

void TFrmBackup::ShowRestoreSummary()
{
    Lab_review->setText(YesNo(cb3->isChecked()));
    Lab_redelete->setText(YesNo(Cb4->isChecked()));
    // The delete icon shows only while Cb4 is ticked; otherwise the image is emptied.
    if (Cb4->isChecked())
        SetPicture(Image8, kIconDelete);
    else
        Image8->clear();
}

void TFrmBackup::LoadRecentArchives()
{
    const QStringList archives = RecentArchives::Tidy(s_.shell.config);
    // clear() would also empty the editable text, so each combo's text is kept and put back after
    // the list is refilled.
    for (QComboBox* box : {ComboBox1, ComboBox2}) {
        const QString text = box->currentText();
        box->clear();
        box->addItems(archives);
        box->setCurrentText(text);
    }
}

// Only plain files, sorted by name, with suffix tlq in any case. A missing folder gives an empty
// list.
QStringList TFrmBackup::CardFolderCards() const
{
    const QDir folder(CardFolder());
    QStringList cards;
    for (const QFileInfo& info : folder.entryInfoList(QDir::Files, QDir::Name)) {
        if (info.suffix().compare(QLatin1String("tlq"), Qt::CaseInsensitive) == 0)
            cards << info.absoluteFilePath();
    }
    return cards;
}

void TFrmBackup::CheckCardFolder()
{
    // This only turns Image2 on. showEvent turns it off before each check.
    if (!CardFolderCards().isEmpty())
        SetPicture(Image2, kIconOn);
}

int TFrmBackup::AddCards(const QStringList& paths)
{
    int added = 0;
    // Blocks itemChanged from each new row's setCheckState, so Lv_pasChange runs once at the end
    // instead of per row.
    QSignalBlocker quiet(Lv_pas);
    for (const QString& path : paths) {
        // Duplicates are judged by absolute path, so "a.tlq" and "./a.tlq" in the same working
        // folder give one row. Repeats within paths are skipped too.
        const QString full = QFileInfo(path).absoluteFilePath();
        if (listed_.contains(full))
            continue;
        // Column 0 holds only the check box, column 1 the file name, column 2 the full path that
        // TickedCards reads back.
        auto* item = new QTreeWidgetItem(Lv_pas, {QStringLiteral(" "), QFileInfo(full).fileName(), full});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Checked);
        if (icons_)
            item->setIcon(1, icons_->Icon(kIconCard));
        listed_ << full;
        ++added;
    }
    quiet.unblock();
    // Runs even when nothing was added, so the counters always match the list.
    Lv_pasChange();
    return added;
}

QStringList TFrmBackup::TickedCards() const
{
    QStringList ticked;
    for (int i = 0; i < Lv_pas->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = Lv_pas->topLevelItem(i);
        // Partially checked rows do not count. The result keeps list order.
        if (item->checkState(0) == Qt::Checked)
            ticked << item->text(2);
    }
    return ticked;
}

void TFrmBackup::Lv_pasChange()
{
    const int rows = Lv_pas->topLevelItemCount();
    // Example: 5 rows with 3 ticked show "5" and "3" and turn Image4 on. An empty list clears both
    // counters.
    Lv_pas->viewport()->setCursor(rows > 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (rows == 0) {
        Lab_rec->clear();
        Lab_chk->clear();
        return;
    }
    Lab_rec->setText(QString::number(rows));
    Lab_chk->setText(QString::number(TickedCards().size()));
    SetPicture(Image4, kIconOn);
}

void TFrmBackup::SbInsertClick()
{
    // Switches to the backup page even when nothing new was added, unlike SbdirecClick.
    AddCards(CardFolderCards());
    PageControl1->setCurrentIndex(BackupPage);
}

void TFrmBackup::SbdirecClick()
{
    FileRequest request;
    request.title = Fixed(FixedTexts::Id::BackupChooseCards);
    request.folder = CardFolder();
    request.filter = Fixed(FixedTexts::Id::BackupCardFilter);
    request.defaultSuffix = QStringLiteral("tlq");
    // The chooseFiles hook takes precedence when set. defaultSuffix reaches only the hook, since
    // the QFileDialog call does not take it. Cancelling gives an empty list, so no rows are added
    // and the page stays.
    const QStringList chosen = s_.chooseFiles ? s_.chooseFiles(this, request)
                                              : QFileDialog::getOpenFileNames(this, request.title, request.folder, request.filter);
    if (AddCards(chosen) > 0)
        PageControl1->setCurrentIndex(BackupPage);
}

void TFrmBackup::SbClearClick()
{
    if (Lv_pas->topLevelItemCount() == 0)
        return;
    // Nothing happens on an empty list or when the user declines.
    if (!s_.shell.box.AskBeforeRemoving(Lingua(328) + QStringLiteral("?")))
        return;
    Lv_pas->clear();
    // listed_ is cleared together with the rows, or AddCards would refuse the same cards again.
    listed_.clear();
    toolkit_->WipeFields();
    Edit3->clear();
    ComboBox1->setCurrentText(QString());
    ComboBox2->setCurrentText(QString());
    Lv_pasChange();
    SetPicture(Image4, kIconOff);
}

void TFrmBackup::SbdirClick()
{
    // The archive cannot be chosen until at least one card is listed.
    if (Lv_pas->topLevelItemCount() == 0)
        return;
    FileRequest request;
    request.save = true;
    request.title = Lingua(372);
    request.filter = Fixed(FixedTexts::Id::BackupArchiveFilter);
    const QString chosen = s_.shell.chooseFile ? s_.shell.chooseFile(this, request)
                                               : QFileDialog::getSaveFileName(this, request.title, QString(), request.filter);
    if (!chosen.isEmpty())
        ComboBox1->setCurrentText(chosen);
}

void TFrmBackup::SbackupClick()
{
    // A blank archive name is ignored without a message.
    if (ComboBox1->currentText().trimmed().isEmpty())
        return;
    // The extension follows the radio buttons; CardBackup::ArchivePath combines it with the typed
    // name.
    const QString archive = CardBackup::ArchivePath(ComboBox1->currentText(), Rbarj->isChecked() ? QStringLiteral(".arj") : QStringLiteral(".zip"));
    const QStringList ticked = TickedCards();
    CardBackup::BackupOutcome outcome;
    {
        // The password lives only inside these braces, so it is gone before any message box shows.
        // The wait cursor is restored before one shows as well.
        const SecureBytes password = Edit1->Password();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        outcome = CardBackup::Backup(ticked, archive, settings_.Level(), AsBytes(password));
        QApplication::restoreOverrideCursor();
    }
    using Problem = CardBackup::BackupProblem;
    // Each problem returns before the archive is recorded among the recent ones.
    switch (outcome.problem) {
    case Problem::None:
        break;
    case Problem::NoCards:
        s_.shell.box.Show(MessageBoxHost::Type::Information, Fixed(FixedTexts::Id::BackupNoCards), MessageBoxHost::Buttons::Ok);
        return;
    case Problem::PasswordTooShort:
        s_.shell.box.Show(MessageBoxHost::Type::Warning, Fixed(FixedTexts::Id::BackupPasswordTooShort), MessageBoxHost::Buttons::Ok);
        Edit1->setFocus();
        return;
    case Problem::SameName:
        s_.shell.box.Show(MessageBoxHost::Type::Warning, Fixed(FixedTexts::Id::BackupSameName).arg(outcome.detail),
                          MessageBoxHost::Buttons::Ok);
        return;
    case Problem::CannotRead:
    case Problem::CannotWrite:
        s_.shell.messages.MsgCannotOpenFile();
        return;
    }
    RecentArchives::Add(s_.shell.config, archive);
    // The refresh keeps the typed text, so the archive's final path is put in afterwards.
    LoadRecentArchives();
    ComboBox1->setCurrentText(archive);
    // The outcome first: the desktop's opener may take seconds to show the folder, or to give up.
    const QString written = QFileInfo(archive).absoluteFilePath();
    s_.shell.box.Show(MessageBoxHost::Type::Information, Fixed(FixedTexts::Id::BackupDone).arg(written, QString::number(ticked.size())),
                      MessageBoxHost::Buttons::Ok);
    if (cb2->isChecked())
        s_.shell.ShowFolder(QFileInfo(archive).absolutePath(), MessageBoxHost::Type::Information,
                            Fixed(FixedTexts::Id::BackupFolderNotShown).arg(written));
}

void TFrmBackup::SbdiresClick()
{
    FileRequest request;
    request.title = Fixed(FixedTexts::Id::BackupChooseArchive);
    request.filter = Fixed(FixedTexts::Id::BackupArchiveFilter);
    const QString chosen = s_.shell.chooseFile ? s_.shell.chooseFile(this, request)
                                               : QFileDialog::getOpenFileName(this, request.title, QString(), request.filter);
    if (!chosen.isEmpty())
        ComboBox2->setCurrentText(chosen);
}

void TFrmBackup::SbDestClick()
{
    // The destination cannot be chosen until an archive is named.
    if (ComboBox2->currentText().isEmpty())
        return;
    const QString title = Fixed(FixedTexts::Id::BackupChooseFolder);
    // The chooser lists only folders that exist: it starts where a missing card folder would be
    // made, and an empty field restores into the card folder anyway.
    const QString start = QFileInfo(RestoreFolder()).isDir() ? RestoreFolder() : s_.shell.programFolder;
    const QString chosen = s_.chooseFolder ? s_.chooseFolder(this, title, start) : QFileDialog::getExistingDirectory(this, title, start);
    if (!chosen.isEmpty())
        Edit3->setText(chosen);
}

void TFrmBackup::SbRestClick()
{
    const QString folder = RestoreFolder();
    // Asked once for each card that would be overwritten; only Yes replaces it.
    const auto replace = [this](const QString& target) {
        return s_.shell.box.Show(MessageBoxHost::Type::Warning, Fixed(FixedTexts::Id::RestoreReplaceCard).arg(target),
                                 MessageBoxHost::Buttons::YesNo) == MessageBoxHost::Answer::Yes;
    };
    CardBackup::RestoreOutcome outcome;
    {
        // As in SbackupClick, the password exists only for the call.
        const SecureBytes password = Edit1->Password();
        outcome = CardBackup::Restore(ComboBox2->currentText(), folder, AsBytes(password), replace, Cb4->isChecked());
    }
    // A false outcome carries its reason in problem; the folder is passed on for the message.
    if (!outcome) {
        TellRestoreProblem(outcome.problem, folder);
        return;
    }
    // A restore into the card folder may turn Image2 on.
    CheckCardFolder();
    LoadRecentArchives();
    // The outcome first: the desktop's opener may take seconds to show the folder, or to give up.
    s_.shell.box.Show(MessageBoxHost::Type::Information, RestoreDoneText(outcome, folder), MessageBoxHost::Buttons::Ok);
    if (cb3->isChecked())
        s_.shell.ShowFolder(folder, MessageBoxHost::Type::Information,
                            Fixed(FixedTexts::Id::RestoreFolderNotShown).arg(QFileInfo(folder).absoluteFilePath()));
}

QString TFrmBackup::RestoreDoneText(const CardBackup::RestoreOutcome& outcome, const QString& folder) const
{
    const ZipExtractReport& report = outcome.report;
    QString text = Fixed(FixedTexts::Id::RestoreDone).arg(QFileInfo(folder).absoluteFilePath(), QString::number(report.written.size()));
    if (!report.kept.isEmpty())
        text += QLatin1Char('\n') + Fixed(FixedTexts::Id::RestoreDoneKept).arg(report.kept.size());
    if (!report.skipped.isEmpty()) {
        // Lists at most 20 skipped entries. With 30 skipped, 20 are listed and the last line
        // reports the other 10.
        constexpr qsizetype kShown = 20;
        QStringList lines = report.skipped.mid(0, kShown);
        if (report.skipped.size() > kShown)
            lines << Fixed(FixedTexts::Id::RestoreMoreSkipped).arg(report.skipped.size() - kShown);
        text += QStringLiteral("\n\n") + Fixed(FixedTexts::Id::RestoreSkipped).arg(lines.join(QLatin1Char('\n')));
        // The note on the kept archive is added only when deleting was asked and something was
        // skipped.
        if (Cb4->isChecked())
            text += QStringLiteral("\n\n") + Fixed(FixedTexts::Id::RestoreArchiveKept);
    }
    return text;
}

// Every problem but None and Unsafe has its own message. Unsafe, and any value without a case,
// ends in the generic decompression message.
void TFrmBackup::TellRestoreProblem(CardBackup::RestoreProblem problem, const QString& folder)
{
    const auto warn = [this](const QString& text) {
        s_.shell.box.Show(MessageBoxHost::Type::Warning, text, MessageBoxHost::Buttons::Ok);
    };
    using Problem = CardBackup::RestoreProblem;
    switch (problem) {
    case Problem::None:
        return;
    case Problem::ArchiveNotRead:
        s_.shell.messages.MsgCannotOpenFile();
        return;
    case Problem::NeedsPassword:
        s_.shell.messages.MsgTypePassword();
        Edit1->setFocus();
        return;
    case Problem::WrongPassword:
        s_.shell.messages.MsgPasswordMismatch();
        Edit1->setFocus();
        return;
    case Problem::Damaged:
        warn(Fixed(FixedTexts::Id::RestoreDamaged).arg(ComboBox2->currentText()));
        return;
    case Problem::FolderNotWritable:
        warn(Fixed(FixedTexts::Id::RestoreFolderNotWritable).arg(folder));
        return;
    case Problem::NoRoom:
        warn(Fixed(FixedTexts::Id::RestoreNoRoom).arg(folder));
        return;
    case Problem::NoCards:
        warn(Fixed(FixedTexts::Id::RestoreNoCards).arg(ComboBox2->currentText()));
        return;
    case Problem::NothingReplaced: {
        // The user kept every card: nothing changed, so no folder to show.
        QString text = Fixed(FixedTexts::Id::RestoreNothingReplaced).arg(QFileInfo(folder).absoluteFilePath());
        if (Cb4->isChecked())
            text += QLatin1Char('\n') + Fixed(FixedTexts::Id::RestoreArchiveNotDeleted);
        s_.shell.box.Show(MessageBoxHost::Type::Information, text, MessageBoxHost::Buttons::Ok);
        return;
    }
    // Unsafe leaves the switch and falls to the message after it.
    case Problem::Unsafe:
        break;
    }
    s_.shell.messages.MsgCannotDecompress();
}

// shownPage_ remembers the previous tab, so leaving the restore page turns Image6 off. The
// settings page changes nothing else.
void TFrmBackup::PageControl1Change(int page)
{
    Static1->setText(QString::number(page));
    if (shownPage_ == RestorePage && page != RestorePage)
        SetPicture(Image6, kIconOff);   // TabSheet2Hide
    shownPage_ = page;
    if (page == BackupPage) {
        // Entering the backup page empties its archive field, and entering the restore page
        // empties the archive and destination fields.
        ComboBox1->setCurrentText(QString());   // TabSheet1Show
    } else if (page == RestorePage) {
        ComboBox2->setCurrentText(QString());   // TabSheet2Show
        Edit3->clear();
        SetPicture(Image6, kIconOn);
    }
}

void TFrmBackup::DropFiles(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    // The restore page first: showing it empties the field the drop fills.
    PageControl1->setCurrentIndex(RestorePage);
    // Only the last path is used, and it is not checked for being an archive.
    ComboBox2->setCurrentText(paths.last());
}

void TFrmBackup::dragEnterEvent(QDragEnterEvent* e)
{
    // Only drags that carry URLs are accepted; others are ignored.
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void TFrmBackup::dropEvent(QDropEvent* e)
{
    QStringList paths;
    // Non-local URLs are left out. With none left, DropFiles changes nothing, yet the drop is
    // still accepted.
    for (const QUrl& url : e->mimeData()->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    DropFiles(paths);
    e->acceptProposedAction();
}
