#include "workspace/ui/tfrmpasw.h"

#include "common/ui/modifierkeys.h"

#include "app/configfile.h"
#include "crypto/cryptoerror.h"
#include "crypto/securebytes.h"
#include "foundation/cp1252codec.h"
#include "app/eventsounds.h"
#include "app/imagelist.h"
#include "foundation/fixedtexts.h"
#include "app/languagetable.h"
#include "app/messageboxhost.h"
#include "card/cardmodel.h"
#include "card/sessionkeys.h"
#include "crypto/randomsource.h"
#include "workspace/entryeditorlogic.h"
#include "workspace/groupdialoglogic.h"
#include "workspace/substituteworddraw.h"
#include "workspace/workspacestate.h"
#include "workspace/ui/grouptreeview.h"
#include "common/ui/controlcharfilter.h"
#include "common/ui/iconcache.h"
#include "common/ui/plaintextmemo.h"
#include "common/ui/screenfit.h"
#include "workspace/ui/templistpage.h"
#include "workspace/ui/workspaceservices.h"
#include "secureinput/ui/passwordhost.h"
#include "secureinput/ui/passwordkeyfiles.h"
#include "secureinput/ui/passwordtoolkit.h"
#include "secureinput/ui/safetypanel.h"
#include "secureinput/ui/strengthmeterwidget.h"
#include "secureinput/ui/taklledit.h"
#include "secureinput/ui/virtualgridpage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTreeWidgetItemIterator>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

QLineEdit* NamedEdit(QWidget* parent, const char* name, int maxLength = 32767)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    ControlCharFilter::Install(e);
    return e;
}

} // namespace

TFrmPasw::TFrmPasw(WorkspaceServices& services, WorkspaceState& state, IconCache& icons, QWidget* parent)
    : QDialog(parent), s_(services), state_(state), icons_(icons)
{
    setObjectName(QStringLiteral("FrmPasw"));
    setWindowFlag(Qt::Tool);
    Build();
    BuildPasswordToolkit();
}

TFrmPasw::~TFrmPasw() = default;

void TFrmPasw::BuildPasswordToolkit()
{
    PasswordToolkit::Members m;
    m.password = Edit1;
    m.protectBox = cb1;
    m.protectImage = Imumbrix;
    m.grids = TabSheet4;
    m.safety = Safety;
    m.reverse = SbCont;
    m.meter = Meter;
    m.lengthLabel = Pan2;
    m.dictionaryChoice = Cbx3;
    m.checkOne = Sbuno;
    m.checkAll = Sbtutti;
    m.antiKeyloggerOnly = {EdUser};
    kit_ = std::make_unique<PasswordToolkit>(m);

    connect(Edit1, &TAklEdit::passwordEdited, this, [this] { passwordTouched_ = true; });
    // The reveal control shows the password in clear while it is down, whatever the box says.
    connect(cb1, &QCheckBox::clicked, this, [this] { ShowPasswordDisplay(); });
    connect(SbReveal, &QToolButton::toggled, this, [this] { ShowPasswordDisplay(); });
    connect(Sbvorl, &QToolButton::clicked, this, [this] { SbvorlClick(); });
    connect(SbSalva, &QToolButton::clicked, this, [this] {
        Tw1->hide();
        keyFiles_->WriteKeyFile(this, s_.shell.language.Row(299) + QStringLiteral("..."), false);
    });
    connect(TabSheet4, &VirtualGridPage::characterChosen, Tw1, &QWidget::hide);
}

void TFrmPasw::ConfigurePasswordHost()
{
    PasswordHost host(s_.shell.messages, s_.shell.box, s_.shell.sounds);
    host.chooseFile = s_.shell.chooseFile;
    host.programFolder = s_.shell.programFolder;
    host.fileSecret = s_.shell.fileSecret;
    host.keys = s_.shell.Keys();
    host.keysProblem = s_.shell.KeysProblem();
    host.safetyFlags = s_.safetyFlags;
    host.Configure(*kit_);
    keyFiles_ = std::make_unique<PasswordKeyFiles>(*kit_, host);
}

void TFrmPasw::ShowPasswordDisplay()
{
    // Plain display (protection unticked) shows what is typed, as every password field does; the
    // reveal button shows a protected field's password.
    const bool reveal = SbReveal->isChecked();
    const bool masked = cb1->isChecked() && !reveal;
    Edit1->SetProtectedDisplay(masked);
    Edit1->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
}

void TFrmPasw::SbvorlClick()
{
    Tw1->hide();
    if (!s_.openGenerator)
        return;
    QPointer<TFrmPasw> self(this);
    s_.openGenerator(GeneratorCaller::EntryEditor, [self](const GeneratedPassword& g) { return self && self->kit_->TakeGenerated(g); });
}

StrengthFields TFrmPasw::RatingFields() const
{
    const StrengthRating& r = kit_->Rating();
    if (r.Length == 0)
        return {};
    return {QString::number(r.Total), r.ClassWord, r.PerChar};
}

void TFrmPasw::Build()
{
    // Everything sits on one page inside a scroll area: on a screen too small for the whole
    // window the page scrolls instead of squeezing its fields.
    Body = ScreenFit::Wrap(this);
    QWidget* page = Body->widget();
    auto* layout = new QVBoxLayout(page);
    lab_titolo = new QLabel(this);
    QFont bold = lab_titolo->font();
    bold.setBold(true);
    lab_titolo->setFont(bold);
    lab_sottotitolo = new QLabel(this);
    layout->addWidget(lab_titolo);
    layout->addWidget(lab_sottotitolo);

    Cbx3 = new QComboBox(this);
    Cbx3->setObjectName(QStringLiteral("Cbx3"));
    for (int i = 0; i < 3; ++i)
        Cbx3->addItem(icons_.Icon(101 + i), QString());
    layout->addWidget(Cbx3);

    auto* groupRow = new QHBoxLayout;
    Listgrupico = new QLabel(this);
    Listgrup = new QLabel(this);
    Listgrup->setObjectName(QStringLiteral("Listgrup"));
    SbGrp = new QToolButton(this);
    SbGrp->setObjectName(QStringLiteral("SbGrp"));
    SbGrp->setText(QStringLiteral("..."));
    groupRow->addWidget(Listgrupico);
    groupRow->addWidget(Listgrup, 1);
    groupRow->addWidget(SbGrp);
    layout->addLayout(groupRow);
    // The picker drops down over the fields under the group row, outside the layout: opening
    // it moves nothing, so Ok and Chiudi stay where they are.
    Tw1 = new GroupTreeView(page);
    Tw1->setObjectName(QStringLiteral("Tw1"));
    Tw1->setDragDropMode(QAbstractItemView::NoDragDrop);
    Tw1->setDragEnabled(false);
    Tw1->setAcceptDrops(false);
    Tw1->setContextMenuPolicy(Qt::NoContextMenu);
    Tw1->hide();

    Pagina = new QTabWidget(this);
    // Every tab caption shows whole: the window is at least as wide as the tab strip.
    Pagina->setUsesScrollButtons(false);
    Pagina->setElideMode(Qt::ElideNone);
    auto* page1 = new QWidget;
    auto* form1 = new QFormLayout(page1);
    List_icone = new QComboBox(page1);
    List_icone->setObjectName(QStringLiteral("List_icone"));
    Imageico = new QLabel(page1);
    auto* iconRow = new QHBoxLayout;
    iconRow->addWidget(List_icone, 1);
    iconRow->addWidget(Imageico);
    form1->addRow(QString(), iconRow);
    Edparola = NamedEdit(page1, "Edparola", EntryEditorLogic::kMaxSubstituteWord);
    SbParo = new QToolButton(page1);
    SbParo->setText(QStringLiteral("?"));
    auto* wordRow = new QHBoxLayout;
    wordRow->addWidget(Edparola, 1);
    wordRow->addWidget(SbParo);
    form1->addRow(QString(), wordRow);
    EdIdent = NamedEdit(page1, "EdIdent", EntryEditorLogic::kMaxIdentifier);
    form1->addRow(QString(), EdIdent);
    auto* expiry = new QGroupBox(page1);
    expiry->setObjectName(QStringLiteral("GbScadenza"));
    auto* expiryForm = new QFormLayout(expiry);
    sbnow = new QToolButton(expiry);
    sbnow->setText(QStringLiteral("Now"));
    Dp1 = new QDateEdit(expiry);
    Dp2 = new QDateEdit(expiry);
    Dp1->setObjectName(QStringLiteral("Dp1"));
    Dp2->setObjectName(QStringLiteral("Dp2"));
    for (QDateEdit* d : {Dp1, Dp2}) {
        d->setCalendarPopup(true);
        // A typed date counts when it is complete (Enter, leaving the field, an arrow key), so
        // the rules below never undo the digits while the user is typing them.
        d->setKeyboardTracking(false);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->installEventFilter(this);
        // A click puts the caret into a part of the date that is already full: typing there
        // would be refused without a sign. The click selects the part instead, so the typed
        // digits replace it.
        if (auto* text = d->findChild<QLineEdit*>()) {
            text->installEventFilter(this);
            dateTexts_.insert(text, d);
        }
    }
    auto* insertRow = new QHBoxLayout;
    insertRow->addWidget(Dp1, 1);
    insertRow->addWidget(sbnow);
    expiryForm->addRow(QString(), insertRow);
    expiryForm->addRow(QString(), Dp2);
    Cb_lock = new QCheckBox(expiry);
    Cb_lock->setObjectName(QStringLiteral("Cb_lock"));
    expiryForm->addRow(QString(), Cb_lock);
    Eday = NamedEdit(expiry, "Eday", EntryEditorLogic::kMaxValidityDigits);
    Eday->setStyleSheet(QStringLiteral("background: yellow"));
    Eday->installEventFilter(this);
    expiryForm->addRow(QString(), Eday);
    form1->addRow(expiry);
    Pagina->addTab(page1, QString());

    auto* page2 = new QWidget;
    auto* form2 = new QFormLayout(page2);
    EdSito = NamedEdit(page2, "EdSito");
    Cb_suf = new QCheckBox(QStringLiteral("Suffix www"), page2);
    Cb_suf->setObjectName(QStringLiteral("Cb_suf"));
    auto* siteRow = new QHBoxLayout;
    siteRow->addWidget(EdSito, 1);
    siteRow->addWidget(Cb_suf);
    form2->addRow(QString(), siteRow);
    Memo1 = new PlainTextMemo(page2);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    form2->addRow(QString(), Memo1);
    Edlogin = NamedEdit(page2, "Edlogin");
    form2->addRow(QString(), Edlogin);
    Cb_stringa = new QCheckBox(page2);
    form2->addRow(QString(), Cb_stringa);
    InternetPage = form2;
    Pagina->addTab(page2, QString());
    TabSheet3 = new TempListPage(s_);
    TabSheet3->takePassword = [this](const SecureBytes& password) { TakePassword(password); };
    TabSheet3->takeUserName = [this](const QString& userName) { EdUser->setText(userName); };
    Pagina->addTab(TabSheet3, QString());
    TabSheet4 = new VirtualGridPage;
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    Pagina->addTab(TabSheet4, QString());
    for (const WorkspaceServices::EditorPageFactory& makePage : s_.editorPages) {
        if (QWidget* hosted = makePage(*this))
            Pagina->addTab(hosted, hosted->windowTitle());
    }
    layout->addWidget(Pagina, 1);

    Lab_tab = new QLabel(QStringLiteral("User + TAB + Passw (5 Chr Min) + TAB"), this);
    layout->addWidget(Lab_tab);
    auto* credentials = new QFormLayout;
    // The user name is typed with decoys too while the anti-keylogger option is on.
    EdUser = new AklTextEdit(this);
    EdUser->setObjectName(QStringLiteral("EdUser"));
    EdUser->setMaxLength(EntryEditorLogic::kMaxUserName);
    ControlCharFilter::Install(EdUser);
    credentials->addRow(QString(), EdUser);
    Edit1 = new TAklEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    SbReveal = new QToolButton(this);
    SbReveal->setObjectName(QStringLiteral("SbReveal"));
    SbReveal->setCheckable(true);
    // A picture of the program's own icon set: no font needs to hold an eye glyph.
    SbReveal->setIcon(QIcon(ImageList::Path(16, "system-search")));
    auto tool = [this](const char* name, const QString& text) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    Sbuno = tool("Sbuno", QStringLiteral("1"));
    Sbtutti = tool("Sbtutti", QStringLiteral("3"));
    auto* passwordRow = new QHBoxLayout;
    passwordRow->addWidget(Edit1, 1);
    passwordRow->addWidget(SbReveal);
    passwordRow->addWidget(Sbuno);
    passwordRow->addWidget(Sbtutti);
    credentials->addRow(QString(), passwordRow);
    Meter = new StrengthMeterWidget(this);
    Meter->setObjectName(QStringLiteral("Meter"));
    Pan2 = new QLabel(this);
    Pan2->setObjectName(QStringLiteral("Pan2"));
    Pan2->setMinimumWidth(24);
    Pan2->setAlignment(Qt::AlignCenter);
    Pan2->setFrameShape(QFrame::StyledPanel);
    auto* meterRow = new QHBoxLayout;
    meterRow->addWidget(Meter, 1);
    meterRow->addWidget(Pan2);
    credentials->addRow(QString(), meterRow);
    layout->addLayout(credentials);
    cb1 = new QCheckBox(QStringLiteral("Norvella Umbrix Algorithm"), this);
    cb1->setObjectName(QStringLiteral("cb1"));
    Imumbrix = new QLabel(this);
    Imumbrix->setObjectName(QStringLiteral("Imumbrix_cb1"));
    Imumbrix->setPixmap(icons_.Icon(SafetyPanel::kIconOn).pixmap(16, 16));
    Sbvorl = tool("Sbvorl", QStringLiteral("Vorlex"));
    Sbvorl->setToolTip(QStringLiteral("Norvella Vorlex Algorithm"));
    SbCont = tool("SbCont", QStringLiteral("<->"));
    SbSalva = tool("SbSalva", QStringLiteral("File chiave..."));
    Safety = new SafetyPanel(&s_.icons, this);
    auto* protectRow = new QHBoxLayout;
    protectRow->addWidget(cb1);
    protectRow->addWidget(Imumbrix);
    protectRow->addStretch(1);
    protectRow->addWidget(Sbvorl);
    protectRow->addWidget(SbCont);
    protectRow->addWidget(SbSalva);
    protectRow->addWidget(Safety);
    layout->addLayout(protectRow);

    auto* buttons = new QHBoxLayout;
    SbHelp = new QPushButton(this);
    SbOk = new QPushButton(QStringLiteral("&Ok"), this);
    SbClose = new QPushButton(this);
    SbOk->setObjectName(QStringLiteral("SbOk"));
    SbClose->setObjectName(QStringLiteral("SbClose"));
    for (QPushButton* b : {SbHelp, SbOk, SbClose})
        b->setAutoDefault(false);
    buttons->addWidget(SbHelp);
    buttons->addStretch();
    buttons->addWidget(SbOk);
    buttons->addWidget(SbClose);
    layout->addLayout(buttons);

    setTabOrder(EdUser, Edit1);
    setTabOrder(Edit1, cb1);
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{Edparola, EdIdent, EdSito, EdUser, Edit1})
        e->installEventFilter(this);
    Tw1->installEventFilter(this);

    connect(SbOk, &QPushButton::clicked, this, [this] { SbOkClick(); });
    connect(SbClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(SbHelp, &QPushButton::clicked, this, [this] {
        if (s_.shell.showHelp)
            s_.shell.showHelp(40);
    });
    connect(SbGrp, &QToolButton::clicked, this, [this] { SbGrpClick(); });
    connect(Tw1, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { ChooseEntryGroup(GroupTreeView::NodeIndex(item)); });
    connect(Tw1, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { ChooseEntryGroup(GroupTreeView::NodeIndex(item)); });
    connect(SbParo, &QToolButton::clicked, this, [this] {
        Tw1->hide();
        DrawSubstituteWord();
    });
    connect(List_icone, &QComboBox::activated, this, [this](int i) { ChooseIcon(i); });
    connect(Pagina, &QTabWidget::currentChanged, Tw1, &QWidget::hide);
    connect(Cbx3, &QComboBox::activated, Tw1, &QWidget::hide);
    connect(Edparola, &QLineEdit::textEdited, this, [this] { UpperFirstWhileTyping(Edparola); });
    connect(EdIdent, &QLineEdit::textEdited, this, [this] { UpperFirstWhileTyping(EdIdent); });
    connect(EdUser, &QLineEdit::textEdited, this, [this] { UpperFirstWhileTyping(nullptr); });
    connect(EdSito, &QLineEdit::textEdited, this, [this] {
        if (const auto www = EntryEditorLogic::CompleteWww(EdSito->text(), Cb_suf->isChecked())) {
            EdSito->setText(*www);
            EdSito->end(false);
        }
        const QString clean = EntryEditorLogic::SingleLine(EdSito->text());
        if (clean != EdSito->text())
            EdSito->setText(clean);
    });
    connect(Cb_suf, &QCheckBox::clicked, this, [this](bool on) {
        if (on && EdSito->text().isEmpty())
            EdSito->setFocus();
    });
    connect(Dp1, &QDateEdit::dateChanged, this, [this] { Dp1Change(); });
    connect(Dp2, &QDateEdit::dateChanged, this, [this] { Dp2Change(); });
    connect(Eday, &QLineEdit::textEdited, this, [this] { EdayChange(); });
    connect(sbnow, &QToolButton::clicked, this, [this] { sbnowClick(); });
}

QTime TFrmPasw::Now() const { return s_.Now().time(); }

QSize TFrmPasw::FittedSize(const QSize& available) const
{
    // The window's own size (client area 507 x 574) or the least the page needs at the
    // desktop's font, whichever is larger, but never more than the screen holds.
    return ScreenFit::Fitted(Body, kClientSize, available);
}

void TFrmPasw::FitToScreen()
{
    // Sized after the show has filled the window (captions, icons, safety panel), before it is
    // mapped; then centred again, as the size changed.
    ScreenFit::Fit(this, Body, kClientSize, kMinimumHeight);
}

void TFrmPasw::ApplyFormTexts()
{
    const LanguageTable& l = s_.shell.language;
    setWindowTitle(QString());
    lab_titolo->setText(ModifyMode() ? l.Row(97) + QStringLiteral("...") : l.Row(583));
    lab_sottotitolo->setText(ModifyMode() ? l.Row(596) : l.Row(584));
    for (int i = 0; i < 3; ++i)
        Cbx3->setItemText(i, l.Row(586 + i));
    const int tabs[4] = {589, 152, 598, 247};
    for (int i = 0; i < 4; ++i)
        Pagina->setTabText(i, l.Row(tabs[i]) + QStringLiteral("..."));
    // The other families' pages keep their captions in their titles (they follow the language).
    for (int i = 4; i < Pagina->count(); ++i)
        Pagina->setTabText(i, Pagina->widget(i)->windowTitle());
    List_icone->setToolTip(l.Row(590));
    Edparola->setPlaceholderText(l.Row(591));
    SbParo->setToolTip(l.Row(591));
    EdIdent->setPlaceholderText(l.Row(592));
    if (auto* box = findChild<QGroupBox*>(QStringLiteral("GbScadenza")))
        box->setTitle(l.Row(535) + QStringLiteral("..."));
    Dp1->setToolTip(l.Row(441) + QLatin1Char(':'));
    Dp2->setToolTip(l.Row(593) + QLatin1Char(':'));
    Eday->setToolTip(l.Row(594) + QLatin1Char(':'));
    Cb_lock->setText(l.Row(595));
    EdSito->setPlaceholderText(l.Row(597));
    Cb_stringa->setText(l.Row(308));
    Edlogin->setPlaceholderText(l.Row(311));
    EdUser->setPlaceholderText(l.Row(309));
    Edit1->setPlaceholderText(l.Row(262));
    SbGrp->setToolTip(l.Row(445) + QLatin1Char(' ') + l.Row(205).toLower());
    SbClose->setText(QStringLiteral("&") + l.Row(275));
    SbHelp->setText(QStringLiteral("&") + l.Row(276));
    SbClose->setToolTip(l.Row(275));
    SbHelp->setToolTip(l.Row(276));
    SbReveal->setToolTip(l.Row(262));
    SbCont->setToolTip(l.Row(279));
    SbSalva->setToolTip(l.Row(280) + QLatin1Char('\n') + PasswordHost::KeyFileNote());
    TabSheet4->Cb2()->setText(l.Row(252));
    TabSheet4->SetRefreshHint(l.Row(278));
}

void TFrmPasw::ReadEntryOptions()
{
    options_ = EntryOptions::Read(s_.shell.config);
    Cbx3->setCurrentIndex(std::clamp(options_.dictionaryIndex, 0, 2));
    if (cb1->isEnabled())
        cb1->setChecked(options_.umbrixActive);
    cb1->setEnabled(options_.umbrixControl);
    Cb_lock->setChecked(options_.lockDate);
    Cb_stringa->setChecked(options_.stringListOn);
    if (!cb1->isEnabled())
        cb1->setChecked(false);
    kit_->ApplyProtectBox();
    ShowPasswordDisplay();
}

void TFrmPasw::SaveEntryOptions()
{
    options_.dictionaryIndex = Cbx3->currentIndex();
    options_.umbrixActive = cb1->isChecked();
    options_.lockDate = Cb_lock->isChecked();
    options_.stringListOn = Cb_stringa->isChecked();
    EntryOptions::Save(s_.shell.config, options_);
}

void TFrmPasw::FillIcons()
{
    const GroupIconList list = GroupDialogLogic::FillGroupIcons(s_.card.groups, s_.shell.language);
    List_icone->clear();
    for (const GroupIconItem& item : list.items)
        List_icone->addItem(icons_.Icon(item.index), item.text);
}

void TFrmPasw::ChooseIcon(int icon)
{
    icon_ = icon;
    Imageico->setPixmap(icons_.Icon(icon).pixmap(16, 16));
    if (icon >= 0 && icon < List_icone->count() && List_icone->currentIndex() != icon)
        List_icone->setCurrentIndex(icon);
}

void TFrmPasw::PrepareInsert()
{
    modifyRecord_ = -1;
}

void TFrmPasw::PrepareModify(int record)
{
    modifyRecord_ = record >= 0 && record < s_.card.records.size() ? record : -1;
    if (modifyRecord_ < 0)
        return;
    const EntryRecord& r = s_.card.records.at(modifyRecord_);
    Edparola->setText(r.Field(SubstituteWord));
    EdIdent->setText(r.Field(Identifier));
    EdSito->setText(r.Field(Site));
    EdUser->setText(r.Field(UserName));
}

void TFrmPasw::ShowEntryGroup()
{
    const GroupModel& groups = s_.card.groups;
    if (ModifyMode()) {
        const EntryRecord& r = s_.card.records.at(modifyRecord_);
        bool ok = false;
        const int icon = r.FieldView(EntryIcon).toInt(&ok);
        groupNode_ = r.GroupIndex();
        Listgrup->setText(r.Field(GroupName));
        Listgrupico->setPixmap(icons_.Icon(ok ? icon : 0).pixmap(16, 16));
        ChooseIcon(ok ? icon : 0);
        return;
    }
    groupNode_ = groups.IsValidNode(state_.Lab_start) ? state_.Lab_start : -1;
    const int image = groups.ImageOf(groupNode_);
    Listgrup->setText(groupNode_ >= 0 ? groups.nodes.at(groupNode_).text : QString());
    Listgrupico->setPixmap(icons_.Icon(image).pixmap(16, 16));
    ChooseIcon(std::max(image, 0));
    DrawSubstituteWord();
}

void TFrmPasw::SetDateQuietly(QDateEdit* edit, QDate date)
{
    const bool was = loading_;
    loading_ = true;
    edit->setDate(date);
    loading_ = was;
}

void TFrmPasw::ReadRecordBack()
{
    const EntryRecord& r = s_.card.records.at(modifyRecord_);
    typingAsLoaded_ = EntryRecord::DecodeTypingTexts(r.Field(TypingTexts));
    Memo1->setPlainText(typingAsLoaded_.join(QLatin1Char('\n')));
    // The password stays masked; the reveal control shows it on request.
    SbReveal->setChecked(false);
    Edit1->Wipe();
    if (const std::optional<SecureBytes> clear = s_.keys.TryDecryptPassword(r.Field(Password)))
        kit_->WritePassword(AsBytes(*clear), false); // a damaged password field stays empty
    Edit1->end(false);
    passwordTouched_ = false;
    const QDateTime now = s_.Now();
    const auto inserted = EntryRecord::ParseStamp(r.Field(EntryStamp));
    const auto expires = EntryRecord::ParseStamp(r.Field(ExpiryStamp));
    insertAsLoaded_ = insertAsLeft_ = inserted ? inserted->date() : now.date();
    SetDateQuietly(Dp1, insertAsLoaded_);
    SetDateQuietly(Dp2, expires ? expires->date() : now.date());
    loadedDp1_ = labDp1_ = r.Field(EntryStamp);
    loadedDp2_ = labDp2_ = r.Field(ExpiryStamp);
    Edlogin->setText(r.Field(TypingRecipe));
    bool ok = false;
    const int dictionary = r.FieldView(DictionaryIndex).toInt(&ok);
    if (ok && dictionary >= 0 && dictionary <= 2)
        Cbx3->setCurrentIndex(dictionary);
    EdIdent->setFocus();
}

void TFrmPasw::showEvent(QShowEvent* event)
{
    // An iconified window given back by the window manager is still open as it was left.
    if (event->spontaneous()) {
        QDialog::showEvent(event);
        return;
    }
    ApplyFormTexts();
    s_.shell.config.EnsureIniFile();
    WorkspaceServices::Call(s_.shell.onDialogShown);
    ConfigurePasswordHost();
    kit_->ApplyAntiKeylogger(s_.shell.antiKeylogger && s_.shell.antiKeylogger());
    Sbvorl->setEnabled(static_cast<bool>(s_.openGenerator));
    Pagina->setCurrentIndex(0);
    Tw1->hide();
    ReadEntryOptions();
    kit_->RefreshSafety();
    FillIcons();
    if (ModifyMode() && modifyRecord_ >= s_.card.records.size())
        modifyRecord_ = -1;
    ShowEntryGroup();
    Eday->clear();
    if (!ModifyMode()) {
        const QDateTime now = s_.Now();
        SetDateQuietly(Dp1, now.date());
        SetDateQuietly(Dp2, now.date());
        insertAsLoaded_ = insertAsLeft_ = now.date();
        typingAsLoaded_.clear();
        labDp1_ = loadedDp1_ = EntryRecord::FormatStamp(now);
        labDp2_ = loadedDp2_ = labDp1_;
        SbReveal->setChecked(false);
    } else {
        ReadRecordBack();
    }
    labCal_ = false;
    ShowValidityDays();
    FitToScreen();
    QDialog::showEvent(event);
}

void TFrmPasw::hideEvent(QHideEvent* event)
{
    // Iconified by the window manager, the window stays open as it is.
    if (event->spontaneous()) {
        QDialog::hideEvent(event);
        return;
    }
    if (typingDate_)
        PutDate(std::exchange(typingDate_, nullptr), typing_->From());
    SaveEntryOptions();
    WorkspaceServices::Call(s_.shell.onDialogClosed);
    EmptyFields();
    WorkspaceServices::Call(onHide);
    modifyRecord_ = -1;
    WorkspaceServices::Call(s_.countExpiries);
    QDialog::hideEvent(event);
}

void TFrmPasw::EmptyFields()
{
    Edparola->clear();
    EdIdent->clear();
    EdSito->clear();
    EdUser->clear();
    kit_->WipeFields();
    Edlogin->clear();
    Memo1->clear();
    SbReveal->setChecked(false);
}

void TFrmPasw::UpperFirstWhileTyping(QLineEdit* edit)
{
    QLineEdit* target = edit ? edit : EdUser;
    const int caret = target->cursorPosition();
    QString text = EntryEditorLogic::SingleLine(target->text());
    if (edit)
        text = EntryEditorLogic::UpperFirst(text);
    if (text != target->text()) {
        target->setText(text);
        target->setCursorPosition(std::min(caret, static_cast<int>(text.size())));
    }
}

void TFrmPasw::DrawSubstituteWord()
{
    const QString word = SubstituteWordDraw::Draw(s_.shell.programFolder, RandomSource::System());
    Edparola->setText(EntryEditorLogic::UpperFirst(EntryEditorLogic::SingleLine(word)));
    Pagina->setCurrentIndex(0);
    if (isVisible())
        EdIdent->setFocus();
}

void TFrmPasw::ShowValidityDays()
{
    const qint64 days = Dp1->date().daysTo(Dp2->date());
    if (days < 0 && Cb_lock->isChecked() && labCal_)
        SetDateQuietly(Dp2, Dp1->date());
    if (!edayTyping_)
        Eday->setText(QString::number(EntryEditorLogic::ValidityDays(Dp1->date(), Dp2->date())));
}

void TFrmPasw::Dp1Change()
{
    if (loading_ || typingDate_ == Dp1) // a typed date counts once the typing ends
        return;
    Tw1->hide();
    const QDate today = s_.Now().date();
    if (Dp1->date() > today) { // an insertion date after today becomes today, said
        const QString refused = DateNamed(Dp1);
        SetDateQuietly(Dp1, today);
        Warn(FixedTexts::Text(FixedTexts::Id::InsertionAfterToday).arg(refused, DateText(today)));
    }
    labCal_ = false;
    insertAsLeft_ = Dp1->date();
    ShowValidityDays();
    labDp1_ = EntryRecord::FormatStamp(Dp1->date(), Now());
}

void TFrmPasw::Dp2Change()
{
    if (loading_ || typingDate_ == Dp2)
        return;
    Tw1->hide();
    const QDate today = s_.Now().date();
    if (Cb_lock->isChecked() && Dp2->date() < today && !edayTyping_) { // locked: no expiry before today
        QString text = FixedTexts::Text(FixedTexts::Id::ExpiryBeforeToday).arg(DateNamed(Dp2), DateText(today));
        SetDateQuietly(Dp2, today);
        // Today as the expiry of an entry inserted today is no expiry at all: said too.
        if (EntryRecord::ExpiryFlagFor(Dp1->date(), today) == QLatin1String("N"))
            text += QLatin1Char(' ') + FixedTexts::Text(FixedTexts::Id::ExpiryNoLongerAhead);
        Warn(text);
    }
    labCal_ = true;
    labDp2_ = EntryRecord::FormatStamp(Dp2->date(), Now());
    ShowValidityDays();
}

void TFrmPasw::EdayChange()
{
    const auto expiry = EntryEditorLogic::ExpiryFromDays(Dp1->date(), Eday->text());
    if (!expiry)
        return;
    edayTyping_ = true;
    Dp2->setDate(*expiry);
    edayTyping_ = false;
}

void TFrmPasw::sbnowClick()
{
    const QDateTime now = s_.Now();
    SetDateQuietly(Dp1, now.date());
    insertAsLeft_ = now.date();
    labCal_ = false;
    labDp1_ = EntryRecord::FormatStamp(now.date(), now.time());
    ShowValidityDays();
}

void TFrmPasw::SbGrpClick()
{
    if (Tw1->isVisible()) {
        Tw1->hide();
        return;
    }
    // The picker is a copy of the card's tree made in memory.
    Tw1->Rebuild(s_.card.groups, icons_);
    Tw1->expandAll();
    Tw1->SelectNode(state_.Lab_start);
    // Under the group row, as wide as it, as tall as its groups need but above Ok and Chiudi
    // and within the part of the page in view.
    const QRect row = Listgrupico->geometry().united(Listgrup->geometry()).united(SbGrp->geometry());
    const int top = row.bottom() + 2;
    const int bottom = std::min(Body->verticalScrollBar()->value() + Body->viewport()->height(), SbOk->y()) - 4;
    int rows = 0;
    for (QTreeWidgetItemIterator it(Tw1); *it; ++it)
        ++rows;
    const int wanted = rows * std::max(Tw1->sizeHintForRow(0), 1) + 2 * Tw1->frameWidth() + 2;
    Tw1->setGeometry(row.left(), top, row.width(), std::max(std::min(wanted, bottom - top), 60));
    Tw1->raise();
    Tw1->show();
    Tw1->setFocus();
}

void TFrmPasw::ChooseEntryGroup(int node)
{
    const GroupModel& groups = s_.card.groups;
    if (!groups.IsValidNode(node) || groups.IsSearchGroup(node))
        return;
    modifyRecord_ = -1; // a group chosen here turns the next accept into an insert
    state_.Lab_start = node;
    state_.editorRoute = EditorRoute::Insert;
    state_.Lab_record = static_cast<int>(s_.card.records.size());
    if (onGroupChosen)
        onGroupChosen(node);
    groupNode_ = node;
    Listgrup->setText(groups.nodes.at(node).text);
    Listgrupico->setPixmap(icons_.Icon(groups.ImageOf(node)).pixmap(16, 16));
    ChooseIcon(std::max(groups.ImageOf(node), 0));
    EmptyFields();
    Tw1->hide();
    ApplyFormTexts();
    DrawSubstituteWord();
    EdIdent->setFocus();
}

void TFrmPasw::Warn(const QString& text)
{
    s_.shell.sounds.PlaySongMessage();
    s_.shell.box.Show(MessageBoxHost::Type::Warning, text, MessageBoxHost::Buttons::Ok);
}

bool TFrmPasw::CheckStorableText()
{
    const QStringList lines = Memo1->toPlainText().isEmpty() ? QStringList() : Memo1->toPlainText().split(QLatin1Char('\n'));
    if (!EntryEditorLogic::TypingLinesStorable(lines)) {
        Warn(s_.shell.language.Row(666) + QStringLiteral(": \"-\"!"));
        Pagina->setCurrentIndex(1);
        Memo1->setFocus();
        return false;
    }
    for (const QString& text : {EdIdent->text(), EdSito->text(), EdUser->text(), Edparola->text(), Edlogin->text(),
                                Memo1->toPlainText()}) {
        const QChar bad = Cp1252Codec::FirstUnencodable(text);
        if (!bad.isNull()) {
            Warn(s_.shell.language.Row(647) + QStringLiteral(": \"") + bad + QStringLiteral("\"!"));
            return false;
        }
    }
    return true;
}

bool TFrmPasw::SbOkClick()
{
    using P = EntryEditorLogic::PasswordCheck;
    if (Edit1->PasswordLength() == 0)
        return false;
    // The password leaves the field only here, in wiped memory; a field that no longer
    // decrypts has been emptied (MsgUmbrixErrors) and there is nothing to store.
    SecureBytes clear = Edit1->Password();
    if (clear.empty())
        return false;
    QString password = Cp1252Codec::Decode(
        QByteArray::fromRawData(reinterpret_cast<const char*>(clear.data()), static_cast<qsizetype>(clear.size())));
    switch (EntryEditorLogic::CheckPassword(password)) {
    case P::Empty:
        SecureWipe(password);
        return false;
    case P::TooShort:
        SecureWipe(password);
        Warn(s_.shell.language.Row(663) + QLatin1Char('!'));
        Edit1->setFocus();
        return false;
    case P::NotStorable:
        Warn(s_.shell.language.Row(647) + QStringLiteral(": \"") + Cp1252Codec::FirstUnencodable(password)
             + QStringLiteral("\"!"));
        SecureWipe(password);
        Edit1->setFocus();
        return false;
    case P::Ok:
        break;
    }
    if (!CheckStorableText()) {
        SecureWipe(password);
        return false;
    }
    const bool modify = ModifyMode() && modifyRecord_ < s_.card.records.size();
    if (!modify && !s_.card.groups.IsValidNode(groupNode_)) {
        SecureWipe(password);
        return false;
    }

    EntryInput in;
    in.identifier = EntryEditorLogic::SingleLine(EdIdent->text());
    in.site = EntryEditorLogic::SingleLine(EdSito->text());
    in.userName = EntryEditorLogic::SingleLine(EdUser->text());
    in.password = std::move(clear);
    SecureWipe(password);
    in.substituteWord = EntryEditorLogic::SingleLine(Edparola->text());
    const QString memo = Memo1->toPlainText();
    in.typingLines = memo.isEmpty() ? QStringList() : memo.split(QLatin1Char('\n'));
    in.recipe = EntryEditorLogic::SingleLine(Edlogin->text()).toLower();
    in.insertDate = Dp1->date();
    in.expiryDate = Dp2->date();
    in.now = EntryEditorLogic::UniqueStampTime(s_.card.records, in.insertDate, Now(), modify ? modifyRecord_ : -1);
    in.icon = QString::number(icon_);
    in.dictionaryName = Cbx3->currentText();
    in.dictionaryIndex = QString::number(Cbx3->currentIndex());
    // The meter's rating; a modified entry whose password was not touched keeps its own.
    StrengthFields rating = RatingFields();
    if (modify && !passwordTouched_) {
        const EntryRecord& r = s_.card.records.at(modifyRecord_);
        rating = {r.Field(StrengthValue), r.Field(StrengthClass), r.Field(StrengthPerChar)};
    }
    in.strengthValue = rating.value;
    in.strengthClass = rating.strengthClass;
    in.strengthPerChar = rating.perChar;

    bool changed = false;
    int record = -1;
    try {
        if (modify) {
            EntryBaseline base;
            base.insertDateAsLoaded = insertAsLoaded_;
            base.insertDateAsLeft = insertAsLeft_;
            base.typingLines = typingAsLoaded_;
            base.datesTouched = labDp1_ != loadedDp1_ || labDp2_ != loadedDp2_;
            const auto result = EntryAccept::AcceptModify(in, base, s_.keys, s_.card.records[modifyRecord_]);
            if (!result)
                return false;
            changed = *result;
            record = modifyRecord_;
        } else {
            const QString groupName = s_.card.groups.nodes.at(groupNode_).text;
            if (!EntryAccept::AcceptInsert(in, groupNode_, groupName, s_.keys, s_.card.records, s_.card.groups))
                return false;
            changed = true;
            record = static_cast<int>(s_.card.records.size()) - 1;
            TabSheet3->EntryStored(AsBytes(in.password));
        }
    } catch (const CryptoError&) {
        // The session key does not encrypt: nothing of the record was changed.
        Warn(s_.shell.language.Row(647) + QLatin1Char('!'));
        return false;
    }
    if (changed) {
        s_.session.MarkModified();
    }
    ResetForNextEntry();
    if (onAccepted)
        onAccepted(!modify, record);
    return true;
}

void TFrmPasw::TakePassword(const SecureBytes& password)
{
    QByteArray bytes(reinterpret_cast<const char*>(password.data()), static_cast<qsizetype>(password.size()));
    QString text = Cp1252Codec::Decode(bytes);
    SecureWipe(bytes);
    QByteArray utf8 = text.toUtf8();
    SecureWipe(text);
    const SecureBytes taken(utf8.begin(), utf8.end());
    SecureWipe(utf8);
    // The protected field takes it whole or not at all.
    if (!kit_->TakePassword(taken))
        return;
    Edit1->setFocus();
    Edit1->end(false);
}

void TFrmPasw::ResetForNextEntry()
{
    modifyRecord_ = -1;
    EmptyFields();
    typingAsLoaded_.clear();
    ApplyFormTexts();
    ShowEntryGroup();
    const QDateTime now = s_.Now();
    labDp1_ = loadedDp1_ = EntryRecord::FormatStamp(now);
    labDp2_ = loadedDp2_ = labDp1_;
}

namespace {

// A modifier, or a dead key waiting for the letter it marks: pressed alone it types nothing and
// moves nothing.
bool ModifierOnly(int key)
{
    return IsModifierKey(key) || (key >= Qt::Key_Dead_Grave && key <= Qt::Key_Dead_Longsolidusoverlay);
}

} // namespace

bool TFrmPasw::DateKeyPress(QDateEdit* edit, QKeyEvent* key)
{
    using Typing = EntryEditorLogic::DateTyping;
    const QString text = key->text();
    const QChar c = text.size() == 1 ? text.at(0) : QChar();
    const bool digit = Typing::IsDigit(c);
    if (typingDate_ != edit) {
        if (!digit)
            return false; // arrows, Tab and the rest as in any date field
        CommitTypedDate();
        typingDate_ = edit;
        typing_.emplace(edit->date(), edit->currentSectionIndex());
    }
    if (ModifierOnly(key->key()))
        return true; // Shift for "/", AltGr: the typing goes on
    if (digit || Typing::IsSeparator(c)) {
        // The digits never reach the field's own parser: it weighs each one against the month
        // and year the field shows, and would push a day that month lacks (30 in February) into
        // the month. Whether the date exists is asked once, of the whole date, at the end.
        typing_->Key(c);
        ShowTypedDate(edit);
        return true;
    }
    if (key->key() == Qt::Key_Backspace) {
        typing_->TakeBack();
        ShowTypedDate(edit);
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        // The date stays as it was.
        typingDate_ = nullptr;
        PutDate(edit, typing_->From());
        return true;
    }
    if (c.isPrint()) {
        QApplication::beep();
        return true;
    }
    // Enter, Tab, an arrow: the typed date first; a refused one keeps the key from acting.
    return !CommitTypedDate();
}

void TFrmPasw::ShowTypedDate(QDateEdit* edit)
{
    auto* text = qobject_cast<QLineEdit*>(dateTexts_.key(edit));
    if (!text)
        return;
    const EntryEditorLogic::DateTyping::Shown shown = typing_->Show();
    // Unannounced: the date field would read the text as it goes and put its own date back.
    const QSignalBlocker quiet(text);
    text->setText(shown.text);
    if (shown.selected > 0)
        text->setSelection(shown.caret, shown.selected);
    else
        text->setCursorPosition(shown.caret);
}

bool TFrmPasw::CommitTypedDate()
{
    QDateEdit* edit = std::exchange(typingDate_, nullptr);
    if (!edit)
        return true;
    const QDate from = typing_->From();
    const std::optional<QDate> date = typing_->Date();
    if (date && *date >= edit->minimumDate() && *date <= edit->maximumDate()) {
        PutDate(edit, *date);
        if (*date != from) { // the field's own rules follow; a date they replace is named as typed
            const QScopedValueRollback<QString> named(typedName_, typing_->Named());
            edit == Dp1 ? Dp1Change() : Dp2Change();
        }
        return true;
    }
    PutDate(edit, from);
    Warn(FixedTexts::Text(FixedTexts::Id::DateNotValid).arg(typing_->Named(), DateText(from)));
    return false;
}

void TFrmPasw::SelectClickedDatePart(QDateEdit* date, QLineEdit* text, QPoint at)
{
    // A selection made across parts (dragged, or the whole text) stays the user's.
    const QString selected = text->selectedText();
    if (selected.size() > 1 && selected.contains(QLatin1Char('/')))
        return;
    // The caret position nearest the pointer: up to the first "/" it is the day's (a click on
    // the right half of the day's last digit lands just before the "/"), and so on.
    const int caret = text->cursorPositionAt(at);
    const int part = std::min(static_cast<int>(text->text().left(caret).count(QLatin1Char('/'))), 2);
    date->setCurrentSectionIndex(part);
    date->setSelectedSection(date->currentSection());
}

QString TFrmPasw::DateText(QDate date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

QString TFrmPasw::DateNamed(QDateEdit* edit) const
{
    return typedName_.isEmpty() ? DateText(edit->date()) : typedName_;
}

void TFrmPasw::PutDate(QDateEdit* edit, QDate date)
{
    // Unannounced, and shown even when the field holds this date already while its text is
    // still the typed one: a step away and back.
    const QSignalBlocker quiet(edit);
    edit->setDate(date < edit->maximumDate() ? date.addDays(1) : date.addDays(-1));
    edit->setDate(date);
}

bool TFrmPasw::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the field, a click into it (its calendar, another part) or its wheel ends the typing.
    const bool ends = event->type() == QEvent::FocusOut || event->type() == QEvent::MouseButtonPress
                      || event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::Wheel;
    if (ends && typingDate_ && (watched == typingDate_ || dateTexts_.value(watched) == typingDate_))
        CommitTypedDate();
    if (event->type() == QEvent::KeyPress && (watched == Dp1 || watched == Dp2))
        return DateKeyPress(static_cast<QDateEdit*>(watched), static_cast<QKeyEvent*>(event))
               || QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (QDateEdit* date = dateTexts_.value(watched)) {
            // The press (or the double click, which selects a word) has placed the caret and the
            // field has picked its part from there, not always the part clicked.
            SelectClickedDatePart(date, static_cast<QLineEdit*>(watched),
                                  static_cast<QMouseEvent*>(event)->position().toPoint());
            return QDialog::eventFilter(watched, event);
        }
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == Edit1 && key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) {
        Tw1->hide();
        // Tab from the password field accepts the entry; an accepted entry leaves the field
        // empty and the focus moves on, a refused one keeps it there.
        if (!Edit1->text().isEmpty())
            SbOkClick();
        if (Edit1->text().isEmpty()) {
            if (cb1->isEnabled())
                cb1->setFocus();
            else
                Pagina->setFocus();
        }
        return true;
    }
    if (watched == Tw1 && key->key() == Qt::Key_Escape) {
        Tw1->hide();
        return true;
    }
    if ((watched == Edparola || watched == EdIdent || watched == EdSito || watched == EdUser)
        && key->key() == Qt::Key_Escape) {
        static_cast<QLineEdit*>(watched)->clear();
        return true;
    }
    if (watched == EdUser && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))
        return true;
    if (watched == Eday) {
        const QString text = key->text();
        const bool digit = text.size() == 1 && text.at(0).isDigit();
        // Character keys other than digits are dropped; Tab, Enter, arrows and shortcuts
        // (no printable text) work as in any field.
        const bool character = text.size() == 1 && text.at(0).isPrint();
        if ((character && !digit) || (digit && text.at(0) > QLatin1Char('9'))) {
            QApplication::beep();
            return true;
        }
        return false;
    }
    return QDialog::eventFilter(watched, event);
}
