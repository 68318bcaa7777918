/*
 * A tool dialog for composing auto-typing recipes. It holds fields for texts, user name, password,
 * site and recipe, an instruction builder and tester, password tools, and a list of recipe
 * reports. reports_ keeps the list and its selection: FillList redraws ListView1 from it, and
 * ShowSelectedReport copies the selected report into the editor under filling_, which keeps
 * UpdateStateText quiet. Four status panels show the file, the count, a state text and the
 * selected ID. Options are read on every shown-by-program event and written on hide. sb_wordpClick
 * types a demonstration into the fields and tests it against the dialog's own text window, with
 * labClose_ refusing to close meanwhile.
 */
#include "autotype/ui/tfrmautocompo.h"

#include "app/configfile.h"
#include "app/helptopics.h"
#include "app/filerequest.h"
#include "app/languagetable.h"
#include "app/messageboxhost.h"
#include "app/shellservices.h"
#include "autotype/recipebuilder.h"
#include "autotype/reportlistfile.h"
#include "autotype/ui/autotypeservices.h"
#include "autotype/ui/recipeinstructionbar.h"
#include "autotype/ui/recipetester.h"
#include "foundation/fixedtexts.h"
#include "secureinput/ui/akltextedit.h"
#include "secureinput/ui/passwordhost.h"
#include "secureinput/ui/passwordtoolkit.h"
#include "secureinput/ui/safetypanel.h"
#include "secureinput/ui/strengthmeterwidget.h"
#include "secureinput/ui/taklledit.h"
#include "secureinput/ui/virtualgridpage.h"
#include "workspace/entryeditorlogic.h"
#include "workspace/temppasswordlists.h"
#include "common/ui/iconcache.h"
#include "common/ui/plaintextmemo.h"
#include "common/ui/windowtitle.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kEvenRowColour = 0xFFE8E8; // 0x00BBGGRR
constexpr int kOddRowColour = 0xFFF9F9;

// Unpacks a 0x00BBGGRR value, so kEvenRowColour gives red 0xE8, green 0xE8 and blue 0xFF.
QColor FromBgr(int bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

QToolButton* ToolButton(QWidget* parent, const char* name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QLineEdit* NamedEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

} // namespace

TFrmAutocompo::TFrmAutocompo(AutoTypeServices& services, QWidget* parent)
    : QDialog(parent), s_(services)
{
    setObjectName(QStringLiteral("FrmAutocompo"));
    if (s_.shell.icons)
        icons_ = std::make_unique<IconCache>(*s_.shell.icons);
    // Build creates every widget that Wire and ApplyFormTexts touch, so the three must run in this
    // order.
    Build();
    Wire();
    ApplyFormTexts();
}

TFrmAutocompo::~TFrmAutocompo() = default;

QStringList TFrmAutocompo::DemoLines()
{
    return {QStringLiteral("Norvella Freeware"), QStringLiteral("Versione per Linux"),
            QStringLiteral("Scritto per chi custodisce le proprie password"),
            QStringLiteral("Le tue password al sicuro")};
}

void TFrmAutocompo::Build()
{
    setWindowFlag(Qt::Tool);
    resize(819, 574);
    auto* column = new QVBoxLayout(this);
    const WindowTitle title = WindowTitle::Add(this, column);
    lab_titolo = title.title;
    lab_sottotitolo = title.subtitle;

    auto* top = new QHBoxLayout;
    column->addLayout(top, 1);
    auto* form = new QFormLayout;
    top->addLayout(form, 1);

    Memo1 = new PlainTextMemo(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setMaximumHeight(90);
    form->addRow(QStringLiteral("0\n1\n2\n3"), Memo1);
    Cb_stringa = new QCheckBox(this);
    Cb_stringa->setObjectName(QStringLiteral("Cb_stringa"));
    form->addRow(QString(), Cb_stringa);
    EdUser = new AklTextEdit(this); // decoy keys while the anti-keylogger option is on
    EdUser->setObjectName(QStringLiteral("EdUser"));
    EdUser->setMaxLength(70);
    EdUser->setContextMenuPolicy(Qt::NoContextMenu);
    labUser_ = new QLabel(this);
    form->addRow(labUser_, EdUser);
    auto* passwordRow = new QHBoxLayout;
    Edit1 = new TAklEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setContextMenuPolicy(Qt::NoContextMenu);
    cb1 = new QCheckBox(QStringLiteral("Norvella Umbrix Algorithm"), this);
    cb1->setObjectName(QStringLiteral("cb1"));
    Image6 = new QLabel(this);
    Image6->setObjectName(QStringLiteral("Image6"));
    SbCont = ToolButton(this, "SbCont");
    SbCont->setText(QStringLiteral("⇄"));
    Sbvorl = ToolButton(this, "Sbvorl");
    Sbvorl->setText(QStringLiteral("Vorlex"));
    passwordRow->addWidget(Edit1, 1);
    Pan_chr = new QLabel(this);
    Pan_chr->setObjectName(QStringLiteral("Pan_chr"));
    Pan_chr->setMinimumWidth(24);
    Pan_chr->setAlignment(Qt::AlignCenter);
    Pan_chr->setFrameShape(QFrame::StyledPanel);
    passwordRow->addWidget(Pan_chr);
    passwordRow->addWidget(SbCont);
    passwordRow->addWidget(Sbvorl);
    labPassword_ = new QLabel(this);
    form->addRow(labPassword_, passwordRow);
    auto* protectRow = new QHBoxLayout;
    protectRow->addWidget(cb1);
    protectRow->addWidget(Image6);
    protectRow->addStretch(1);
    form->addRow(QString(), protectRow);
    auto* siteRow = new QHBoxLayout;
    EdSito = NamedEdit(this, "EdSito");
    Cb_suf = new QCheckBox(QStringLiteral("Suffix www"), this);
    Cb_suf->setObjectName(QStringLiteral("Cb_suf"));
    siteRow->addWidget(EdSito, 1);
    siteRow->addWidget(Cb_suf);
    labSite_ = new QLabel(this);
    form->addRow(labSite_, siteRow);
    EdLogin = NamedEdit(this, "EdLogin");
    labRecipe_ = new QLabel(this);
    form->addRow(labRecipe_, EdLogin);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(BuildInstructionPage(), QString());
    TabSheet2 = new VirtualGridPage(this);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet2, QString());
    top->addWidget(PageControl1, 1);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setColumnCount(4);
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Widths in pixels of the ID column and the three report columns.
    const int widths[] = {38, 285, 251, 208};
    for (int i = 0; i < 4; ++i)
        ListView1->setColumnWidth(i, widths[i]);
    column->addWidget(ListView1, 1);

    auto* buttons = new QHBoxLayout;
    SbNuovo = ToolButton(this, "SbNuovo");
    SbApri = ToolButton(this, "SbApri");
    SbSalva = ToolButton(this, "SbSalva");
    Sbstringiu = ToolButton(this, "Sbstringiu");
    Sbmod = ToolButton(this, "Sbmod");
    SbDelete = ToolButton(this, "SbDelete");
    SbClear = ToolButton(this, "SbClear");
    SbPul = ToolButton(this, "SbPul");
    for (QToolButton* b : {SbNuovo, SbApri, SbSalva, Sbstringiu, Sbmod, SbDelete, SbClear, SbPul})
        buttons->addWidget(b);
    buttons->addStretch(1);
    SbHelp = new QPushButton(this);
    SbHelp->setObjectName(QStringLiteral("SbHelp"));
    SbClose = new QPushButton(this);
    SbClose->setObjectName(QStringLiteral("SbClose"));
    for (QPushButton* b : {SbHelp, SbClose}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    column->addLayout(buttons);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("Sb1"));
    status->setSizeGripEnabled(false);
    // The panels by index, as the methods below use them: 0 the open report file, 1 the report
    // count, 2 the state text, 3 the selected ID. Only the first stretches.
    const int panelWidths[] = {550, 25, 170, 50};
    for (int i = 0; i < 4; ++i) {
        panels_[i] = new QLabel(status);
        panels_[i]->setMinimumWidth(panelWidths[i]);
        status->addWidget(panels_[i], i == 0 ? 1 : 0);
    }
    column->addWidget(status);

    ListPopup = new QMenu(this);
    ListPopup->setObjectName(QStringLiteral("ListPopup"));

    // BuildInstructionPage has already run at the tab setup above, so Meter, Cbx3, Sbuno, Sbtutti
    // and Safety exist when their pointers go into the members.
    PasswordToolkit::Members m;
    m.password = Edit1;
    m.protectBox = cb1;
    m.protectImage = Image6;
    m.grids = TabSheet2;
    m.safety = Safety;
    m.reverse = SbCont;
    m.meter = Meter;
    m.lengthLabel = Pan_chr;
    m.dictionaryChoice = Cbx3;
    m.checkOne = Sbuno;
    m.checkAll = Sbtutti;
    m.antiKeyloggerOnly = {EdUser};
    kit_ = std::make_unique<PasswordToolkit>(m);
    // The host hands the shell's messages, keys and safety flags to the toolkit in Configure; only
    // the toolkit is kept.
    PasswordHost host(s_.shell.messages, s_.shell.box, s_.shell.sounds);
    host.programFolder = s_.shell.programFolder;
    host.keys = s_.shell.Keys();
    host.keysProblem = s_.shell.KeysProblem();
    host.safetyFlags = s_.safetyFlags;
    host.Configure(*kit_);
}

QWidget* TFrmAutocompo::BuildInstructionPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    // Ten quick buttons, which the bar wraps into two rows of five.
    Builder = new RecipeInstructionBar(EdLogin, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10}, icons_.get(), page);
    auto* builderRow = new QHBoxLayout;
    builderRow->addWidget(Builder->CbIstru, 1);
    builderRow->addWidget(Builder->Sb_repeat);
    layout->addLayout(builderRow);
    layout->addWidget(Builder->Gb_puls);

    auto* testRow = new QHBoxLayout;
    Sbtest = new QPushButton(QStringLiteral("Test"), page);
    Sbtest->setObjectName(QStringLiteral("Sbtest"));
    sb_wordp = new QPushButton(QStringLiteral("Notepad Test"), page);
    sb_wordp->setObjectName(QStringLiteral("sb_wordp"));
    sb_wordp->setToolTip(QStringLiteral("Notepad Test"));
    Lab_test = new QLabel(page);
    Lab_test->setObjectName(QStringLiteral("Lab_test"));
    Image2 = new QLabel(page);
    Image2->setObjectName(QStringLiteral("Image2"));
    for (QPushButton* b : {Sbtest, sb_wordp})
        b->setAutoDefault(false);
    testRow->addWidget(Sbtest);
    testRow->addWidget(sb_wordp);
    testRow->addWidget(Image2);
    testRow->addWidget(Lab_test, 1);
    layout->addLayout(testRow);

    Meter = new StrengthMeterWidget(page);
    layout->addWidget(Meter);
    auto* dictionaryRow = new QHBoxLayout;
    Cbx3 = new QComboBox(page);
    Cbx3->setObjectName(QStringLiteral("Cbx3"));
    // Three empty entries, named later from language rows 586 to 588 in ApplyFormTexts.
    for (int i = 0; i < 3; ++i)
        Cbx3->addItem(QString());
    Sbuno = ToolButton(page, "Sbuno");
    Sbuno->setText(QStringLiteral("1"));
    Sbtutti = ToolButton(page, "Sbtutti");
    Sbtutti->setText(QStringLiteral("3"));
    dictionaryRow->addWidget(Cbx3, 1);
    dictionaryRow->addWidget(Sbuno);
    dictionaryRow->addWidget(Sbtutti);
    layout->addLayout(dictionaryRow);
    Safety = new SafetyPanel(s_.shell.icons, page);
    layout->addWidget(Safety);
    layout->addStretch(1);
    return page;
}

void TFrmAutocompo::Wire()
{
    // The close button goes through close(), so the refusals in closeEvent hold for it too.
    connect(SbClose, &QPushButton::clicked, this, &QDialog::close);
    connect(SbHelp, &QPushButton::clicked, this, [this] { s_.shell.ShowHelp(HelpTopics::kRecipes); });
    connect(SbPul, &QToolButton::clicked, this, [this] { ClearRecipeEditor(); });
    connect(SbNuovo, &QToolButton::clicked, this, [this] { SbNuovoClick(); });
    connect(SbApri, &QToolButton::clicked, this, [this] { SbApriClick(); });
    connect(SbSalva, &QToolButton::clicked, this, [this] { SbSalvaClick(); });
    connect(Sbstringiu, &QToolButton::clicked, this, [this] { SbstringiuClick(); });
    connect(Sbmod, &QToolButton::clicked, this, [this] { SbmodClick(); });
    connect(SbDelete, &QToolButton::clicked, this, [this] { SbDeleteClick(); });
    connect(SbClear, &QToolButton::clicked, this, [this] { SbClearClick(); });
    connect(Sbvorl, &QToolButton::clicked, this, [this] { SbvorlClick(); });
    connect(Sbtest, &QPushButton::clicked, this, [this] { SbtestClick(); });
    connect(sb_wordp, &QPushButton::clicked, this, [this] { sb_wordpClick(); });
    connect(cb1, &QCheckBox::clicked, this, [this] { ShowProtectedDisplay(); });

    // The auto-typing string is lower case, whatever is typed or pasted.
    connect(EdLogin, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The text passes through SingleLine before lowering. Writing it back raises textChanged
        // again, which then finds nothing to change.
        const QString lower = EntryEditorLogic::SingleLine(text).toLower();
        if (lower != text) {
            const int caret = EdLogin->cursorPosition();
            EdLogin->setText(lower);
            EdLogin->setCursorPosition(caret);
        }
        // Each field's change reports whether that field is now filled; UpdateStateText decides
        // what panel 2 shows.
        UpdateStateText(!EdLogin->text().isEmpty());
    });
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { UpdateStateText(!Memo1->toPlainText().isEmpty()); });
    connect(EdUser, &QLineEdit::textChanged, this, [this] { UpdateStateText(!EdUser->text().isEmpty()); });
    connect(Edit1, &TAklEdit::passwordEdited, this, [this] { UpdateStateText(Edit1->PasswordLength() > 0); });
    connect(EdSito, &QLineEdit::textChanged, this, [this] { UpdateStateText(!EdSito->text().isEmpty()); });
    connect(Cb_suf, &QCheckBox::clicked, this, [this] {
        // Toggling the suffix sends the caret to the end of the site field.
        EdSito->setFocus();
        EdSito->end(false);
    });

    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
        // The first selected row, or -1 for none, becomes reports_' selection. FillList blocks
        // signals, so its rebuild does not reach here.
        reports_.Select(selected.isEmpty() ? -1 : ListView1->indexOfTopLevelItem(selected.first()));
    });
    connect(ListView1, &QTreeWidget::itemClicked, this, [this] { ShowSelectedReport(); });
    connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu's entries are enabled for the list as it is now, just before the menu pops up.
        ListPopupAboutToShow();
        ListPopup->popup(ListView1->viewport()->mapToGlobal(at));
    });

    // Memo clicks, select-on-click in the site and recipe fields, site completion and list keys
    // are all handled in eventFilter.
    for (QObject* o : std::initializer_list<QObject*>{Memo1->viewport(), EdSito, EdLogin, ListView1})
        o->installEventFilter(this);
}

void TFrmAutocompo::ApplyFormTexts()
{
    const LanguageTable& l = s_.shell.language;
    // The window's own title stays empty; the title labels carry rows 306 and 307.
    setWindowTitle(QString());
    lab_titolo->setText(l.Row(306));
    lab_sottotitolo->setText(l.Row(307));
    Cb_stringa->setText(l.Row(308));
    labUser_->setText(l.Row(309) + QStringLiteral(":"));
    labPassword_->setText(l.Row(262) + QStringLiteral(":"));
    labSite_->setText(l.Row(310));
    labRecipe_->setText(l.Row(311));
    PageControl1->setTabText(0, l.Row(313) + QStringLiteral("..."));
    PageControl1->setTabText(1, l.Row(247) + QStringLiteral("..."));
    Builder->Gb_puls->setTitle(l.Row(315) + QStringLiteral("..."));
    ListView1->setHeaderLabels({QStringLiteral("ID"), l.Row(167), l.Row(317), l.Row(318)});
    SbClose->setText(QStringLiteral("&") + l.Row(275));
    SbClose->setToolTip(l.Row(275));
    SbHelp->setText(QStringLiteral("&") + l.Row(276));
    SbHelp->setToolTip(l.Row(276));
    Sbtest->setToolTip(l.Row(321));
    SbCont->setToolTip(l.Row(279));
    SbPul->setToolTip(l.Row(324));
    SbDelete->setToolTip(l.Row(324));
    SbNuovo->setToolTip(l.Row(322));
    SbApri->setToolTip(l.Row(323));
    Sbstringiu->setToolTip(l.Row(325));
    // The save tooltip adds the notice that report lists are not encrypted.
    SbSalva->setToolTip(l.Row(326) + QStringLiteral("\n") + FixedTexts::Text(FixedTexts::Id::ReportListNotEncrypted));
    SbClear->setToolTip(l.Row(289));
    Sbmod->setToolTip(l.Row(444));
    for (int i = 0; i < 3; ++i)
        Cbx3->setItemText(i, l.Row(586 + i));
    // The buttons' pictures come later; until then they say what they do.
    const std::pair<QToolButton*, int> captions[] = {{SbNuovo, 322}, {SbApri, 323}, {SbSalva, 326}, {Sbstringiu, 325},
                                                     {Sbmod, 444}, {SbClear, 289}, {SbPul, 324}};
    for (const auto& [button, row] : captions)
        button->setText(l.Row(row));
    SbDelete->setText(QStringLiteral("Cancella report"));

    // The menu is rebuilt on every call, so repeated shows add no duplicate entries.
    // ListPopupAboutToShow relies on the order of the items below, indexes 0 to 6.
    ListPopup->clear();
    const std::pair<const char*, QToolButton*> items[] = {
        {"Nuovo report...", SbNuovo}, {"Apri report...", SbApri}, {"Inserisci report nella griglia...", Sbstringiu},
        {"Modifica report", Sbmod},   {"Cancella report ", SbDelete}, {"Cancella lista report", SbClear},
        {"Salva report su file...", SbSalva}};
    for (const auto& [text, button] : items) {
        QAction* a = ListPopup->addAction(QString::fromUtf8(text));
        QToolButton* b = button;
        // Each entry clicks its button, so the menu runs the same code as the toolbar.
        connect(a, &QAction::triggered, b, &QToolButton::click);
    }
}

void TFrmAutocompo::ListPopupAboutToShow()
{
    // A right-click on a filled list first loads the selected report into the editor.
    if (reports_.Count() > 0)
        ShowSelectedReport();
    const QList<QAction*> a = ListPopup->actions();
    const bool filled = !EdSito->text().isEmpty() && !EdLogin->text().isEmpty();
    const bool any = reports_.Count() > 0;
    const bool selected = reports_.Selected() >= 0;
    // Insert needs both site and recipe, modify and delete need a selection, and clear and save
    // need any report. New and Open are never disabled here.
    a[2]->setEnabled(filled);
    a[3]->setEnabled(selected);
    a[4]->setEnabled(selected);
    a[5]->setEnabled(any);
    a[6]->setEnabled(any);
}

// ---------------------------------------------------------------- life cycle

void TFrmAutocompo::showEvent(QShowEvent* event)
{
    // An iconified window given back by the window manager is still open as it was left.
    if (event->spontaneous()) {
        QDialog::showEvent(event);
        return;
    }
    // Each shown-by-program event starts from an empty editor. The anti-keylogger setting and the
    // texts are applied before the options are read.
    ClearRecipeEditor();
    kit_->ApplyAntiKeylogger(s_.shell.AntiKeylogger());
    ApplyFormTexts();
    ShellServices::Call(s_.shell.onDialogShown);
    LoadRecipeOptions();
    Cbx3->setCurrentIndex(0);
    PageControl1->setCurrentIndex(0);
    QDialog::showEvent(event);
}

void TFrmAutocompo::hideEvent(QHideEvent* event)
{
    // Iconified by the window manager, the window stays open as it is.
    if (event->spontaneous()) {
        QDialog::hideEvent(event);
        return;
    }
    // Options are saved before the reports and fields are emptied, so the report list does not
    // outlive the window.
    SaveRecipeOptions();
    ShellServices::Call(s_.shell.onDialogClosed);
    reports_.Clear();
    FillList();
    ClearPanels();
    kit_->WipeFields();
    if (demoWindow_)
        demoWindow_->hide();
    QDialog::hideEvent(event);
}

void TFrmAutocompo::closeEvent(QCloseEvent* event)
{
    // Closing is refused while the demonstration runs (labClose_) or while the password toolkit
    // reports Filling.
    if (labClose_ || kit_->Filling()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFrmAutocompo::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the window like the close button, and is refused the same way.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFrmAutocompo::LoadRecipeOptions()
{
    options_ = RecipeOptions::Read(s_.shell.config);
    cb1->setChecked(options_.umbrixActive);
    // Without umbrixControl the protection box is both disabled and unchecked, whatever
    // umbrixActive says. The toolkit then applies the box's state.
    cb1->setEnabled(options_.umbrixControl);
    if (!options_.umbrixControl)
        cb1->setChecked(false);
    kit_->ApplyProtectBox();
    kit_->RefreshSafety();
    Cb_suf->setChecked(options_.suffix);
    Cb_stringa->setChecked(options_.stringOptions);
}

void TFrmAutocompo::SaveRecipeOptions()
{
    // Only these three values come from the window; the rest of options_ is written back as it was
    // read.
    options_.umbrixActive = cb1->isChecked();
    options_.suffix = Cb_suf->isChecked();
    options_.stringOptions = Cb_stringa->isChecked();
    RecipeOptions::Save(s_.shell.config, options_);
}

void TFrmAutocompo::ShowProtectedDisplay()
{
    Edit1->SetProtectedDisplay(cb1->isChecked());
}

// ---------------------------------------------------------------- editor

void TFrmAutocompo::ClearRecipeEditor()
{
    // filling_ keeps the change signals from these clears from rewriting panel 2.
    filling_ = true;
    Memo1->clear();
    Edit1->Wipe();
    EdUser->clear();
    EdSito->clear();
    EdLogin->clear();
    Builder->Clear();
    RecipeTester::ShowVerdict(TestFields(), RecipeTester::Verdict::None, icons_.get());
    filling_ = false;
    Memo1->setFocus();
}

RecipeReports::Editor TFrmAutocompo::EditorNow() const
{
    // The editor as a report holds the memo lines, site and recipe; user name and password are not
    // part of it.
    return {MemoLines(Memo1), EdSito->text(), EdLogin->text()};
}

void TFrmAutocompo::UpdateStateText(bool changedFieldFilled)
{
    // Skipped while fields are filled by code or a report is being modified.
    if (filling_ || reports_.Modifying())
        return;
    // Counts the five fields that hold anything. With none filled, panel 2 is emptied. With
    // exactly one filled by the change just made, row 441 is shown: typing the first letter into
    // an empty window gives filled = 1 and shows it, while filling a second field changes nothing.
    const int filled = int(!Memo1->toPlainText().isEmpty()) + int(!EdUser->text().isEmpty())
                       + int(Edit1->PasswordLength() > 0) + int(!EdSito->text().isEmpty()) + int(!EdLogin->text().isEmpty());
    if (filled == 0)
        SetPanel(2, QString());
    else if (filled == 1 && changedFieldFilled)
        SetPanel(2, QStringLiteral(" ") + s_.shell.Lingua(441));
}

void TFrmAutocompo::Memo1Click()
{
    if (!Cb_stringa->isChecked() || Memo1->toPlainText().isEmpty())
        return;
    // The line holding the caret after the click becomes the text step.
    Builder->AppendTextStep(CaretLine(Memo1));
}

bool TFrmAutocompo::eventFilter(QObject* watched, QEvent* event)
{
    // The pointer turns into a hand only when a click on the memo would add a step.
    if (watched == Memo1->viewport()) {
        if (event->type() == QEvent::MouseButtonRelease)
            Memo1Click();
        else if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)
            Memo1->viewport()->setCursor(Cb_stringa->isChecked() && !Memo1->toPlainText().isEmpty() ? Qt::PointingHandCursor
                                                                                                    : Qt::IBeamCursor);
    } else if (watched == EdSito || watched == EdLogin) {
        auto* edit = static_cast<QLineEdit*>(watched);
        // labSelect_ is shared by site and recipe. The first click after a focus loss selects the
        // whole field; later clicks only place the caret.
        if (event->type() == QEvent::FocusOut)
            labSelect_ = false;
        else if (event->type() == QEvent::MouseButtonRelease && !labSelect_) {
            labSelect_ = true;
            edit->selectAll();
        } else if (watched == EdSito && event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Backspace never triggers completion. Any other key release may replace the site with
            // CompleteWww's text, with the caret at the end.
            if (key->key() != Qt::Key_Backspace) {
                if (const auto www = EntryEditorLogic::CompleteWww(EdSito->text(), Cb_suf->isChecked())) {
                    EdSito->setText(*www);
                    EdSito->end(false);
                }
            }
        }
    } else if (watched == ListView1) {
        // A key release after moving through the list with the keyboard loads the new selection
        // into the editor.
        if (event->type() == QEvent::KeyRelease && reports_.Count() > 0)
            ShowSelectedReport();
        else if (event->type() == QEvent::Enter)
            ListView1->setCursor(reports_.Count() > 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- report list

void TFrmAutocompo::FillList()
{
    // Signals are blocked, so clearing the tree sends no selection change that would reset
    // reports_' selection.
    const QSignalBlocker block(ListView1);
    ListView1->clear();
    const QList<ListViewItem>& list = reports_.Reports();
    for (int i = 0; i < list.size(); ++i) {
        auto* item = new QTreeWidgetItem(ListView1);
        item->setText(0, list[i].Caption);
        for (int c = 0; c < 3; ++c)
            item->setText(c + 1, list[i].SubItems.value(c));
        if (icons_)
            item->setIcon(0, icons_->Icon(ReportListFile::kReportImage));
        // Rows alternate colours: row 0 takes the even colour, row 1 the odd.
        const QColor back = FromBgr(i % 2 == 0 ? kEvenRowColour : kOddRowColour);
        for (int c = 0; c < 4; ++c)
            item->setBackground(c, back);
    }
    // The stored selection is drawn again after the rebuild.
    if (reports_.Selected() >= 0)
        ListView1->topLevelItem(reports_.Selected())->setSelected(true);
    ShowReportCount();
}

void TFrmAutocompo::ShowReportCount()
{
    // With zero reports, panel 1 is left as it was; the callers clear the panels.
    if (reports_.Count() > 0)
        SetPanel(1, QString::number(reports_.Count()));
}

void TFrmAutocompo::SetPanel(int n, const QString& text)
{
    panels_[n]->setText(text);
}

QString TFrmAutocompo::StatusPanel(int n) const
{
    return panels_[n]->text();
}

void TFrmAutocompo::ClearPanels()
{
    for (QLabel* p : panels_)
        p->clear();
}

void TFrmAutocompo::ShowSelectedReport()
{
    // With no selection, the editor is left alone.
    if (reports_.Selected() < 0)
        return;
    const RecipeReports::Editor e = reports_.Shown();
    // filling_ keeps these changes from rewriting panel 2, which is set afterwards. The user name
    // and password stay as they are.
    filling_ = true;
    Memo1->setPlainText(e.texts.join(QLatin1Char('\n')));
    EdSito->setText(e.site);
    EdLogin->setText(e.recipe);
    filling_ = false;
    SetPanel(2, QStringLiteral(" ") + s_.shell.Lingua(686));
    SetPanel(3, QStringLiteral(" ID = ") + QString::number(reports_.Selected()));
}

void TFrmAutocompo::SbstringiuClick()
{
    int dashLine = -1;
    // Insert reports a "-" inside a text along with its line number, which the warning shows;
    // nothing is added then.
    const RecipeReports::InsertResult r = reports_.Insert(EditorNow(), &dashLine);
    if (r == RecipeReports::InsertResult::DashInText) {
        Warn(FixedTexts::Text(FixedTexts::Id::AutoTypeDashInText).arg(dashLine));
        Memo1->setFocus();
        return;
    }
    FillList();
    if (r == RecipeReports::InsertResult::Appended)
        ListView1->setCurrentItem(ListView1->topLevelItem(reports_.Count() - 1), 0, QItemSelectionModel::NoUpdate);
    if (reports_.Count() > 0) {
        SetPanel(2, QStringLiteral(" ") + s_.shell.Lingua(686));
        // Panel 3 shows the current row, or 0 when there is none.
        const int current = ListView1->currentItem() ? ListView1->indexOfTopLevelItem(ListView1->currentItem()) : 0;
        SetPanel(3, QStringLiteral(" ID = ") + QString::number(current));
    }
}

void TFrmAutocompo::SbmodClick()
{
    if (reports_.Count() == 0)
        return;
    // While modifying, UpdateStateText stays quiet, and unchecking Cb_stringa stops memo clicks
    // from adding text steps.
    reports_.StartModify();
    SetPanel(2, QStringLiteral(" ") + s_.shell.Lingua(444));
    if (!Memo1->toPlainText().isEmpty())
        Cb_stringa->setChecked(false);
}

void TFrmAutocompo::Warn(const QString& text)
{
    s_.shell.box.Show(MessageBoxHost::Type::Warning, text, MessageBoxHost::Buttons::Ok);
}

void TFrmAutocompo::SbDeleteClick()
{
    if (reports_.Selected() < 0)
        return;
    if (s_.shell.box.AskBeforeRemoving(s_.shell.Lingua(324) + QStringLiteral("?"))) {
        QList<int> rows;
        // Every selected row is deleted, not only the one reports_ holds as selected.
        for (QTreeWidgetItem* item : ListView1->selectedItems())
            rows << ListView1->indexOfTopLevelItem(item);
        reports_.Delete(rows);
        FillList();
        if (reports_.Count() > 0) {
            // The first remaining row becomes current without a selection change, and the report
            // reports_ holds as selected is shown. An empty list empties the panels instead.
            ListView1->setCurrentItem(ListView1->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
            ShowSelectedReport();
        } else {
            ClearPanels();
        }
    }
}

void TFrmAutocompo::SbClearClick()
{
    if (reports_.Count() == 0)
        return;
    if (!s_.shell.box.AskBeforeRemoving(s_.shell.Lingua(328) + QStringLiteral("?")))
        return;
    reports_.Clear();
    FillList();
    ClearPanels();
}

void TFrmAutocompo::SbNuovoClick()
{
    ClearRecipeEditor();
    reports_.Clear();
    FillList();
    ClearPanels();
    SetPanel(2, QStringLiteral(" ") + s_.shell.Lingua(441));
    Memo1->setFocus();
}

void TFrmAutocompo::SbSalvaClick()
{
    // The site, user name and password just tested go to the run's temporary site list.
    if (options_.temporaryList && Edit1->PasswordLength() > 0 && reports_.OpenFile().isEmpty() && reports_.Count() > 0
        && s_.shell.tempLists) {
        // The password is added only when temporary lists are on, the list holds reports, it is
        // not yet tied to a file, and a password was typed.
        const SecureBytes password = Edit1->Password();
        s_.shell.tempLists->sites.Add(EdSito->text(), EdUser->text(), AsBytes(password));
    }
    if (reports_.Count() == 0)
        return;
    QString path = reports_.OpenFile();
    // Without an open file the user picks one. With neither, nothing is saved, but panel 2 still
    // changes.
    if (path.isEmpty() && s_.shell.chooseFile) {
        FileRequest request;
        request.save = true;
        request.title = s_.shell.Lingua(326);
        request.filter = QStringLiteral("File lst (*.lst)");
        request.defaultSuffix = QString::fromLatin1(ReportListFile::kExtension);
        request.fileName = QString::fromLatin1(ReportListFile::kDefaultName);
        request.note = FixedTexts::Text(FixedTexts::Id::ReportListNotEncrypted);
        path = s_.shell.chooseFile(this, request);
    }
    if (!path.isEmpty()) {
        QString error;
        // A failed save warns. A successful one puts the path in panel 0 only when that panel
        // shows nothing yet.
        if (!reports_.Save(path, &error))
            Warn(error);
        else if (panels_[0]->text().isEmpty())
            SetPanel(0, path);
    }
    SetPanel(2, QStringLiteral(" ") + s_.shell.Lingua(686));
}

void TFrmAutocompo::SbApriClick()
{
    QString path;
    if (s_.shell.chooseFile) {
        FileRequest request;
        request.title = s_.shell.Lingua(323);
        request.filter = QStringLiteral("File lst (*.lst)");
        request.defaultSuffix = QString::fromLatin1(ReportListFile::kExtension);
        path = s_.shell.chooseFile(this, request);
    }
    if (!path.isEmpty()) {
        QString error;
        const RecipeReports::OpenResult r = reports_.Open(path, &error);
        // Failed warns. Loaded clears the editor, redraws the list, makes row 0 current and puts
        // the path in panel 0. Any other result changes nothing here. Afterwards, any non-empty
        // list shows its selected report.
        if (r == RecipeReports::OpenResult::Failed) {
            Warn(error);
        } else if (r == RecipeReports::OpenResult::Loaded) {
            ClearRecipeEditor();
            FillList();
            if (reports_.Count() > 0)
                ListView1->setCurrentItem(ListView1->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
            SetPanel(0, path);
        }
    }
    if (reports_.Count() > 0) {
        ShowSelectedReport();
        if (!Memo1->toPlainText().isEmpty())
            Cb_stringa->setChecked(false);
    }
}

void TFrmAutocompo::SbvorlClick()
{
    if (!s_.openGenerator)
        return;
    QPointer<TFrmAutocompo> self(this);
    // The dialog is held through QPointer, so a password delivered after the dialog is gone is
    // refused with false.
    s_.openGenerator(GeneratorCaller::RecipeWindow, [self](const GeneratedPassword& g) { return self && self->kit_->TakeGenerated(g); });
}

// ---------------------------------------------------------------- test and demonstration

RecipeTestFields TFrmAutocompo::TestFields()
{
    // storedSplit stays false here, so the recipe window tests the memo's lines as they stand.
    RecipeTestFields f;
    f.site = EdSito;
    f.recipe = EdLogin;
    f.texts = Memo1;
    f.userName = EdUser;
    QPointer<TAklEdit> password(Edit1);
    f.password = [password] { return password ? password->Password() : SecureBytes(); };
    f.Lab_test = Lab_test;
    f.Image2 = Image2;
    return f;
}

AutoTypeEngine::Outcome TFrmAutocompo::SbtestClick()
{
    const AutoTypeEngine::Outcome outcome = RecipeTester::Run(s_, TestFields(), icons_.get());
    // A passed or cleared test lets the window close again.
    if (outcome == AutoTypeEngine::Outcome::Passed || outcome == AutoTypeEngine::Outcome::Cleared)
        labClose_ = false;
    return outcome;
}

bool TFrmAutocompo::SlowType(QWidget* field, const QString& text)
{
    // Each character is inserted alone, then pending events are handled so a stop request is seen,
    // then the delay passes. The result is false as soon as demoStopped_ is set, even after the
    // last character.
    for (QChar c : text) {
        if (demoStopped_)
            return false;
        // The field's type picks the insertion call; a TAklEdit takes its characters through
        // InsertCharacters.
        if (auto* memo = qobject_cast<QPlainTextEdit*>(field))
            memo->insertPlainText(QString(c));
        else if (auto* akl = qobject_cast<TAklEdit*>(field))
            akl->InsertCharacters(QString(c));
        else if (auto* edit = qobject_cast<QLineEdit*>(field))
            edit->insert(QString(c));
        QApplication::processEvents();
        if (demoCharacterDelayMs > 0)
            QThread::msleep(static_cast<unsigned long>(demoCharacterDelayMs));
    }
    return !demoStopped_;
}

QPlainTextEdit* TFrmAutocompo::DemoText() const
{
    return demoText_;
}

void TFrmAutocompo::sb_wordpClick()
{
    // A second click while a demonstration runs does nothing.
    if (labClose_)
        return;
    // The window refuses to close while the demonstration runs, and again accepts on every way out.
    labClose_ = true;
    demoStopped_ = false;
    // The guard resets labClose_ on every return below, early or not.
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{labClose_};

    ClearRecipeEditor();
    reports_.Clear();
    FillList();
    Memo1->setFocus();
    const QStringList lines = DemoLines();
    for (int i = 0; i < lines.size(); ++i) {
        // A newline goes before every line except the first, so the four demo lines get three
        // breaks.
        if ((i > 0 && !SlowType(Memo1, QStringLiteral("\n"))) || !SlowType(Memo1, lines[i]))
            return;
    }
    if (!SlowType(EdUser, QString::fromLatin1(kDemoUser)))
        return;
    // The protection box is unchecked and applied before the password is typed.
    cb1->setChecked(false);
    kit_->ApplyProtectBox();
    kit_->RefreshSafety();
    Edit1->setFocus();
    if (!SlowType(Edit1, QString::fromLatin1(kDemoPassword)) || !SlowType(EdSito, QString::fromLatin1(kDemoSite))
        || !SlowType(EdLogin, QString::fromLatin1(kDemoRecipe)))
        return;

    // The keys go to a text window of the program's own, never to whatever has the focus.
    if (!demoWindow_) {
        demoWindow_ = new QWidget(this, Qt::Window);
        demoWindow_->setObjectName(QStringLiteral("DemoTarget"));
        demoWindow_->setWindowTitle(QString::fromLatin1(kDemoSite));
        auto* layout = new QVBoxLayout(demoWindow_);
        demoText_ = new PlainTextMemo(demoWindow_);
        demoText_->setObjectName(QStringLiteral("DemoText"));
        layout->addWidget(demoText_);
        demoWindow_->resize(480, 260);
    }
    // The target window is made once and reused, and its text is emptied for each run.
    demoText_->clear();
    demoWindow_->show();
    demoWindow_->raise();
    demoWindow_->activateWindow();
    demoText_->setFocus();
    // Events are handled so the window is shown and focused before the test sends keys. A stop
    // arriving meanwhile skips the test.
    QApplication::processEvents();
    if (!demoStopped_)
        SbtestClick();
}
