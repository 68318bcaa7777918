/*
 * Runs a modal Qt dialog that gathers a list of files to encrypt or decrypt, takes a password
 * typed twice, and processes the ticked files on a worker thread. Files arrive by choosing them,
 * by dropping them, by a hand-over callback on open, or in batches from a background folder
 * search. list_ holds the entries, and the tree Lw2 mirrors it row for row, rebuilt by RefillList
 * or extended by AddRows. Busy() is true while a search or a run is active and blocks most
 * actions. Lock disables the controls until SearchFinished or RunFinished releases them. The
 * worker reports back only through queued calls, and its thread is joined in RunFinished or the
 * destructor.
 */
#include "files/ui/tfrmcifrafile.h"

#include <QFocusEvent>

#include "app/configfile.h"
#include "app/helptopics.h"
#include "app/imagelist.h"
#include "app/messages.h"
#include "files/foldermark.h"
#include "files/foldersearch.h"
#include "files/ui/fileservices.h"
#include "foundation/fixedtexts.h"
#include "secureinput/ui/passwordhost.h"
#include "secureinput/ui/passwordkeyfiles.h"
#include "secureinput/ui/passwordtoolkit.h"
#include "secureinput/ui/strengthmeterwidget.h"
#include "secureinput/ui/taklledit.h"
#include "secureinput/ui/virtualgridpage.h"
#include "common/ui/tfrmuac.h"
#include "common/ui/windowtitle.h"
#include "workspace/temppasswordlists.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QIcon>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Sets the object name and hands back the same pointer, so a widget can be created and named in
// one expression.
template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Makes a named tool button with auto-default off, so Enter pressed in a field of the dialog never
// triggers it.
QPushButton* SpeedButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = Named(new QPushButton(caption, parent), name);
    // The password field keeps the focus and its selection.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QString FixedText(FixedTexts::Id id)
{
    return FixedTexts::Text(id);
}

} // namespace

// The dialog's QVBoxLayout is installed first because BuildList reaches it through layout(). Every
// widget must exist before the toolkit below is built from their pointers.
TFrmCifrafile::TFrmCifrafile(FileServices& services, QWidget* parent)
    : QDialog(parent), s_(services), search_(std::make_unique<FolderSearch>())
{
    setObjectName(QStringLiteral("FrmCifrafile"));
    setModal(true);
    setAcceptDrops(true);
    // Gives the list the program's own folder tree; TellProgramLeftOut names its root when files
    // under it are left out.
    list_.SetProgramTree(ProgramTree(s_.shell.programFolder));
    auto* column = new QVBoxLayout(this);
    const WindowTitle title = WindowTitle::Add(this, column);
    // Only the label pointers are kept; their texts are set on each show by ApplyFormTexts.
    Lab_titolo = title.title;
    Lab_sottotitolo = title.subtitle;

    auto* top = new QHBoxLayout();
    BuildPages();
    top->addWidget(Pages, 1);
    auto* password = new QGridLayout();
    BuildPasswordPanel(password);
    top->addLayout(password, 1);
    column->addLayout(top);
    // BuildList appends its button row to the column before the tree is added on the next line, so
    // the buttons sit above the list.
    BuildList();
    column->addWidget(Lw2, 1);

    auto* bottom = new QHBoxLayout();
    Lab_countlist = Named(new QLabel(this), "Lab_countlist");
    Lab_spia = Named(new QLabel(this), "Lab_spia");
    Pb1 = Named(new QProgressBar(this), "Pb1");
    Pb5 = Named(new QProgressBar(this), "Pb5");
    // Pb5 shows the current file's progress in thousandths, fed by the run's byte callback; Pb1
    // counts whole files.
    Pb5->setRange(0, 1000);
    Pb5->setTextVisible(false);
    SbClose = Named(new QPushButton(this), "SbClose");
    SbHelp = Named(new QPushButton(this), "SbHelp");
    SbClose->setAutoDefault(false);
    SbHelp->setAutoDefault(false);
    bottom->addWidget(Lab_countlist);
    bottom->addWidget(Lab_spia, 1);
    bottom->addWidget(Pb1, 1);
    bottom->addWidget(Pb5, 1);
    bottom->addWidget(SbHelp);
    bottom->addWidget(SbClose);
    column->addLayout(bottom);

    // The toolkit receives pointers to the password widgets and drives them from then on, so those
    // widgets must already be built.
    PasswordToolkit::Members m;
    m.password = Edit1;
    m.confirmation = Edit3;
    m.protectBox = cb1;
    m.protectImage = Image8;
    m.grids = TabSheet2;
    m.safety = Safety;
    m.decoyEdit = Edit6;
    m.reverse = SbCont;
    m.fill = SbVer;
    m.lockedWhileFilling = {SbClose, SbCif, SbDecif};
    m.meter = Meter;
    m.lengthLabel = Pan_chr;
    m.partialBox = Cb3;
    m.partialLabel = Pan_par;
    m.dictionaryChoice = Cbx3;
    m.checkOne = Sbuno;
    m.checkAll = Sbric;
    m.strength.CapAbove100 = false;
    m.strength.TrailingBlank = true;
    kit_ = std::make_unique<PasswordToolkit>(m);

    // Close goes through reject, which refuses while a search, a run or a toolkit fill is active.
    connect(SbClose, &QPushButton::clicked, this, &TFrmCifrafile::reject);
    connect(SbHelp, &QPushButton::clicked, this, [this] { s_.shell.ShowHelp(HelpTopics::kFileEncryption); });
    // A search delivers its results in batches through found and ends with finished, which unlocks
    // the window.
    connect(search_.get(), &FolderSearch::found, this, &TFrmCifrafile::SearchFound);
    connect(search_.get(), &FolderSearch::finished, this, &TFrmCifrafile::SearchFinished);
    // activated fires only on a user's choice, not on setCurrentIndex, so loading settings does
    // not write back into settings_.cipher.
    connect(CbAlg, &QComboBox::activated, this, [this](int index) {
        settings_.cipher = index;
        Edit1->setFocus();
    });
    // Stop stays off until Lock(true) enables it for a search or a run.
    SbStop->setEnabled(false);
    // Puts the empty-list state in place: count label cleared and the password field read-only.
    ListChanged();
}

TFrmCifrafile::~TFrmCifrafile()
{
    // The flag is the same one the worker's FileRun::Run polls, so a running job ends early.
    // Joining is required because destroying a joinable std::thread calls std::terminate.
    cancel_ = true;
    if (runner_.joinable())
        runner_.join();
}

// Lays out the password side in a four-column grid: two password rows, meter and length boxes,
// tools, key files, run buttons and a note.
void TFrmCifrafile::BuildPasswordPanel(QGridLayout* grid)
{
    lab_pasword = Named(new QLabel(this), "lab_pasword");
    Lab_ver = Named(new QLabel(this), "Lab_ver");
    // Edit1 is the password and Edit3 its confirmation; StartRun requires both to yield the same
    // bytes.
    Edit1 = Named(new TAklEdit(this), "Edit1");
    Edit3 = Named(new TAklEdit(this), "Edit3");
    grid->addWidget(lab_pasword, 0, 0);
    grid->addWidget(Edit1, 0, 1, 1, 3);
    grid->addWidget(Lab_ver, 1, 0);
    grid->addWidget(Edit3, 1, 1, 1, 3);
    Meter = Named(new StrengthMeterWidget(this), "Meter");
    Pan_chr = Named(new QLabel(this), "Pan_chr");
    Pan_chr->setMinimumWidth(24);
    Pan_chr->setAlignment(Qt::AlignCenter);
    Pan_chr->setFrameShape(QFrame::StyledPanel);
    // The selection's length beside the password's, while "Password parziale" is ticked.
    Pan_par = Named(new QLabel(this), "Pan_par");
    Pan_par->setMinimumWidth(24);
    Pan_par->setAlignment(Qt::AlignCenter);
    Pan_par->setFrameShape(QFrame::StyledPanel);
    auto* lengths = new QHBoxLayout();
    lengths->addWidget(Pan_chr);
    lengths->addWidget(Pan_par);
    grid->addWidget(Meter, 2, 0, 1, 3);
    grid->addLayout(lengths, 2, 3);

    auto* tools = new QHBoxLayout();
    SbCont = SpeedButton(this, "SbCont", QStringLiteral("<->"));
    SbVer = SpeedButton(this, "SbVer", QStringLiteral("Verifica"));
    Sbvorl = SpeedButton(this, "Sbvorl", QStringLiteral("Vorlex"));
    Sbvorl->setToolTip(QStringLiteral("Norvella Vorlex Algorithm"));
    for (QPushButton* b : {SbCont, SbVer, Sbvorl})
        tools->addWidget(b);
    tools->addStretch(1);
    grid->addLayout(tools, 3, 0, 1, 4);

    auto* keyFiles = new QHBoxLayout();
    lab_dafile = Named(new QLabel(this), "lab_dafile");
    SbSalva = SpeedButton(this, "SbSalva", QStringLiteral("Salva..."));
    SbApri = SpeedButton(this, "SbApri", QStringLiteral("Importa..."));
    Cb3 = Named(new QCheckBox(this), "Cb3");
    keyFiles->addWidget(lab_dafile);
    keyFiles->addWidget(SbSalva);
    keyFiles->addWidget(SbApri);
    keyFiles->addWidget(Cb3);
    keyFiles->addStretch(1);
    grid->addLayout(keyFiles, 4, 0, 1, 4);

    auto* runs = new QHBoxLayout();
    SbCif = Named(new QPushButton(this), "SbCif");
    SbDecif = Named(new QPushButton(this), "SbDecif");
    SbCif->setAutoDefault(false);
    SbDecif->setAutoDefault(false);
    runs->addWidget(SbCif);
    runs->addWidget(SbDecif);
    grid->addLayout(runs, 5, 0, 1, 4);
    // The note's text comes from the fixed texts, not from the numbered rows ApplyFormTexts sets.
    Lab_once = Named(new QLabel(FixedText(FixedTexts::Id::FilesPasswordOnce), this), "Lab_once");
    Lab_once->setWordWrap(true);
    grid->addWidget(Lab_once, 6, 0, 1, 4);

    // The tab stop after the fields, outside the visible area: reaching it starts the run.
    Edit5 = Named(new QLineEdit(this), "Edit5");
    // Placed far off-screen so it is never seen but can still take focus; the event filter watches
    // it for Tab arrivals.
    Edit5->setGeometry(-400, -400, 10, 10);
    Edit5->installEventFilter(this);
    // A second off-screen field, given to the toolkit as its decoy edit; ClickFocus keeps Tab from
    // ever landing on it.
    Edit6 = Named(new QLineEdit(this), "Edit6");
    Edit6->setGeometry(-400, -400, 10, 10);
    Edit6->setFocusPolicy(Qt::ClickFocus);
    // Tab runs Edit1, then Edit3, then the hidden stop, so tabbing out of the confirmation is what
    // reaches Edit5.
    setTabOrder(Edit1, Edit3);
    setTabOrder(Edit3, Edit5);

    connect(SbCif, &QPushButton::clicked, this, &TFrmCifrafile::SbCifClick);
    connect(SbDecif, &QPushButton::clicked, this, &TFrmCifrafile::SbDecifClick);
    connect(Sbvorl, &QPushButton::clicked, this, &TFrmCifrafile::SbvorlClick);
    // keyFiles_ is created in showEvent, so before the first show these buttons do nothing.
    connect(SbSalva, &QPushButton::clicked, this, [this] {
        if (keyFiles_)
            keyFiles_->WriteKeyFile(this, s_.shell.Lingua(280), Cb3->isChecked());
    });
    connect(SbApri, &QPushButton::clicked, this, [this] {
        if (keyFiles_)
            keyFiles_->ReadKeyFile(this, s_.shell.Lingua(281), Cb3->isChecked());
    });
    // Ticking the box hands focus back to the password with the cursor at its end, ready for a
    // selection.
    connect(Cb3, &QCheckBox::clicked, this, [this] {
        Edit1->setFocus();
        Edit1->setCursorPosition(static_cast<int>(Edit1->text().size()));
    });
}

// Builds three tabs in a fixed order (security, the virtual grid page, compression);
// ApplyFormTexts titles them by index 0, 1 and 2.
void TFrmCifrafile::BuildPages()
{
    Pages = Named(new QTabWidget(this), "PageControl1");
    auto* security = new QWidget(Pages);
    Pages->addTab(security, QString());
    TabSheet2 = Named(new VirtualGridPage(Pages), "TabSheet2");
    Pages->addTab(TabSheet2, QString());
    auto* compression = new QWidget(Pages);
    Pages->addTab(compression, QString());

    auto* sec = new QGridLayout(security);
    Lab_algom = Named(new QLabel(security), "Lab_algom");
    CbAlg = Named(new QComboBox(security), "CbAlg");
    // The item order is the cipher number: settings_.cipher and request.cipherNumber are these
    // indices, so reordering the items changes which cipher a saved value selects.
    CbAlg->addItems({QStringLiteral("AES Rijndael 128 Bit Block Cipher using 256 Bit Key"),
                     QStringLiteral("Twofish 128 Bit Block Cipher using 256 Bit Key"),
                     QStringLiteral("Blowfsh 64 Bit Block Cipher using 448 Bit Key")});
    sec->addWidget(Lab_algom, 0, 0);
    sec->addWidget(CbAlg, 0, 1);
    cb1 = Named(new QCheckBox(QStringLiteral("Norvella Umbrix Algorithm"), security), "cb1");
    Image8 = Named(new QLabel(security), "Image8");
    auto* protect = new QHBoxLayout();
    protect->addWidget(cb1);
    protect->addWidget(Image8);
    protect->addStretch(1);
    sec->addLayout(protect, 1, 0, 1, 2);
    Lab_dizio = Named(new QLabel(security), "Lab_dizio");
    Cbx3 = Named(new QComboBox(security), "Cbx3");
    // Three placeholder items, renamed from text rows 586 to 588; ReadFileWindowSettings clamps
    // the saved choice to these three indices.
    Cbx3->addItems({QString(), QString(), QString()});
    Sbuno = SpeedButton(security, "Sbuno", QStringLiteral("1"));
    Sbric = SpeedButton(security, "Sbric", QStringLiteral("3"));
    auto* dictionary = new QHBoxLayout();
    dictionary->addWidget(Cbx3, 1);
    dictionary->addWidget(Sbuno);
    dictionary->addWidget(Sbric);
    sec->addWidget(Lab_dizio, 2, 0);
    sec->addLayout(dictionary, 2, 1);
    Lab_safety = Named(new QLabel(security), "Lab_safety");
    // The safety panel takes the shell's icon set; the toolkit refreshes it through RefreshSafety.
    Safety = new SafetyPanel(s_.shell.icons, security);
    sec->addWidget(Lab_safety, 3, 0);
    sec->addWidget(Safety, 3, 1, Qt::AlignLeft);
    sec->setRowStretch(4, 1);

    // The compression settings, shown as they are (the options window changes them).
    auto* comp = new QGridLayout(compression);
    Lab_comp1 = Named(new QLabel(compression), "Lab_comp1");
    lab_comp2 = Named(new QLabel(compression), "lab_comp2");
    lab_comp3 = Named(new QLabel(compression), "lab_comp3");
    Lab_level = Named(new QLabel(compression), "Lab_level");
    Lab_size = Named(new QLabel(compression), "Lab_size");
    Lab_lista = Named(new QLabel(compression), "Lab_lista");
    Lab_listaval = Named(new QLabel(compression), "Lab_listaval");
    comp->addWidget(Lab_comp1, 0, 0, 1, 2);
    comp->addWidget(lab_comp2, 1, 0);
    comp->addWidget(Lab_level, 1, 1);
    comp->addWidget(lab_comp3, 2, 0);
    comp->addWidget(Lab_size, 2, 1);
    comp->addWidget(Lab_lista, 3, 0);
    comp->addWidget(Lab_listaval, 3, 1);
    lab_comp4 = Named(new QLabel(compression), "lab_comp4");
    lab_comp5 = Named(new QLabel(compression), "lab_comp5");
    lab_comp6 = Named(new QLabel(compression), "lab_comp6");
    Lab_genpas = Named(new QLabel(compression), "Lab_genpas");
    Lab_inspas = Named(new QLabel(compression), "Lab_inspas");
    Image5 = Named(new QLabel(compression), "Image5");
    Image7 = Named(new QLabel(compression), "Image7");
    comp->addWidget(lab_comp4, 4, 0, 1, 2);
    // Each pair ties a caption to an image label and a text label, placed on grid rows 5 and 6;
    // ReadFileWindowSettings later fills them as OK or NO with an icon.
    const std::pair<QLabel*, std::pair<QLabel*, QLabel*>> indicators[] = {{lab_comp5, {Image5, Lab_genpas}},
                                                                           {lab_comp6, {Image7, Lab_inspas}}};
    int line = 5;
    for (const auto& [caption, state] : indicators) {
        auto* shown = new QHBoxLayout();
        shown->addWidget(state.first);
        shown->addWidget(state.second);
        shown->addStretch(1);
        comp->addWidget(caption, line, 0);
        comp->addLayout(shown, line++, 1);
    }
    // The loop leaves line at 7, the first empty row, which takes the spare height.
    comp->setRowStretch(line, 1);
}

void TFrmCifrafile::BuildList()
{
    auto* buttons = new QHBoxLayout();
    SbCifrafile = SpeedButton(this, "SbCifrafile", QStringLiteral("File +"));
    SbDecifile = SpeedButton(this, "SbDecifile", QStringLiteral("File -"));
    SbCifradir = SpeedButton(this, "SbCifradir", QStringLiteral("Cartella +"));
    Sbdecifradir = SpeedButton(this, "Sbdecifradir", QStringLiteral("Cartella -"));
    SbStop = SpeedButton(this, "SbStop", QStringLiteral("Stop"));
    SbAnnulla = SpeedButton(this, "SbAnnulla", QStringLiteral("X"));
    SbDir = SpeedButton(this, "SbDir", QStringLiteral("Cartella"));
    SbFile = SpeedButton(this, "SbFile", QStringLiteral("?"));
    SbnoTutti = SpeedButton(this, "SbnoTutti", QStringLiteral("[ ]"));
    SbTutti = SpeedButton(this, "SbTutti", QStringLiteral("[x]"));
    for (QPushButton* b : {SbCifrafile, SbDecifile, SbCifradir, Sbdecifradir, SbStop, SbAnnulla, SbDir, SbFile,
                           SbnoTutti, SbTutti})
        buttons->addWidget(b);
    buttons->addStretch(1);
    // Relies on the constructor having made a QVBoxLayout the dialog's layout before this call;
    // without it layout() would be null.
    static_cast<QVBoxLayout*>(layout())->addLayout(buttons);

    Lw2 = Named(new QTreeWidget(this), "Lw2");
    // Six columns: the check box and a marker sit in column 0, then name, path, size, date and
    // packed flag.
    Lw2->setColumnCount(6);
    Lw2->setRootIsDecorated(false);
    Lw2->setUniformRowHeights(true);
    Lw2->setAlternatingRowColors(true);
    Lw2->setSelectionMode(QAbstractItemView::SingleSelection);
    Lw2->setContextMenuPolicy(Qt::CustomContextMenu);
    const QStringList headers{QStringLiteral("ID"),         QStringLiteral("NOME FILE"), QStringLiteral("PERCORSO"),
                              QStringLiteral("DIMENSIONE"), QStringLiteral("DATA"),      QStringLiteral("COMPRESSIONE")};
    Lw2->setHeaderLabels(headers);
    // Every header stays readable: a column narrower than its caption widens, and the path
    // column gives up the room.
    int widths[] = {40, 225, 418, 60, 80, 27};
    constexpr int kPathColumn = 2;
    const QFontMetrics captions(Lw2->header()->font());
    for (int i = 0; i < 6; ++i) {
        // A caption needs its text width plus 16 pixels. For example, if the last caption measured
        // 80 pixels, needed is 96, so that column grows from 27 to 96 and the path column shrinks
        // by 69, from 418 to 349, never below 200.
        const int needed = captions.horizontalAdvance(headers[i]) + 16;
        if (i != kPathColumn && widths[i] < needed) {
            widths[kPathColumn] = std::max(200, widths[kPathColumn] - (needed - widths[i]));
            widths[i] = needed;
        }
    }
    // Widths are measured once against these first captions; the relabelling in ApplyFormTexts
    // does not resize the columns.
    for (int i = 0; i < 6; ++i)
        Lw2->setColumnWidth(i, widths[i]);

    // The context menu calls the same handlers as the tool buttons, so their own guards apply here
    // too.
    Popup = new QMenu(this);
    const std::pair<const char*, std::function<void()>> items[] = {
        {"Annulla", [this] { SbAnnullaClick(); }},
        {"Visualizza cartella...", [this] { SbDirClick(); }},
        {"Caratteristiche file", [this] { SbFileClick(); }},
        {"Annulla selezione...", [this] { SbTuttiClick(false); }},
        {"Seleziona tutti i record...", [this] { SbTuttiClick(true); }},
        {"Cifra la lista", [this] { SbCifClick(); }},
        {"Decifra la lista", [this] { SbDecifClick(); }},
    };
    for (const auto& [caption, action] : items)
        connect(Popup->addAction(QString::fromUtf8(caption)), &QAction::triggered, this, action);
    connect(Lw2, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // No menu on an empty list or while work is running.
        if (!list_.IsEmpty() && !Busy())
            Popup->popup(Lw2->viewport()->mapToGlobal(at));
    });
    // Column 0 check changes are copied into the list by row index, which holds because the tree's
    // rows are built in list_ order. Programmatic changes are made under a QSignalBlocker so they
    // do not echo back.
    connect(Lw2, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (column == 0)
            list_.SetTicked(Lw2->indexOfTopLevelItem(item), item->checkState(0) == Qt::Checked);
    });

    connect(SbCifrafile, &QPushButton::clicked, this, [this] { ChooseFiles(FileList::Kind::Encrypt); });
    connect(SbDecifile, &QPushButton::clicked, this, [this] { ChooseFiles(FileList::Kind::Decrypt); });
    connect(SbCifradir, &QPushButton::clicked, this, [this] { ChooseFolder(FileList::Kind::Encrypt); });
    connect(Sbdecifradir, &QPushButton::clicked, this, [this] { ChooseFolder(FileList::Kind::Decrypt); });
    connect(SbStop, &QPushButton::clicked, this, &TFrmCifrafile::SbStopClick);
    connect(SbAnnulla, &QPushButton::clicked, this, &TFrmCifrafile::SbAnnullaClick);
    connect(SbDir, &QPushButton::clicked, this, &TFrmCifrafile::SbDirClick);
    connect(SbFile, &QPushButton::clicked, this, &TFrmCifrafile::SbFileClick);
    connect(SbnoTutti, &QPushButton::clicked, this, [this] { SbTuttiClick(false); });
    connect(SbTutti, &QPushButton::clicked, this, [this] { SbTuttiClick(true); });
}

// Sets every caption from the shell's numbered text rows; it runs on each show, so a language
// chosen between opens is picked up.
void TFrmCifrafile::ApplyFormTexts()
{
    auto row = [this](int n) { return s_.shell.Lingua(n); };
    Lab_titolo->setText(row(245));
    Lab_sottotitolo->setText(row(246));
    Pages->setTabText(0, row(215) + QStringLiteral("..."));
    Pages->setTabText(1, row(247) + QStringLiteral("..."));
    Pages->setTabText(2, row(220) + QStringLiteral("   "));
    Lab_algom->setText(row(248) + QLatin1Char(':'));
    Lab_safety->setText(row(251) + QLatin1Char(':'));
    TabSheet2->Cb2()->setText(row(252));
    TabSheet2->SetRefreshHint(row(278));
    Lab_comp1->setText(row(253) + QLatin1Char(':'));
    lab_comp2->setText(row(254) + QLatin1Char(':'));
    lab_comp3->setText(row(255) + QLatin1Char(':'));
    lab_comp4->setText(row(256) + QLatin1Char(':'));
    lab_comp5->setText(row(257) + QLatin1Char(':'));
    lab_comp6->setText(row(258) + QLatin1Char(':'));
    Lab_dizio->setText(row(261) + QLatin1Char(':'));
    Cbx3->setToolTip(row(261));
    lab_pasword->setText(row(262) + QLatin1Char(':'));
    Lab_ver->setText(row(263) + QLatin1Char(':'));
    Cb3->setText(row(264));
    lab_dafile->setText(row(265));
    // Replaces the header captions but keeps the widths BuildList computed.
    Lw2->setHeaderLabels({QStringLiteral("ID"), row(269), row(270), row(271), row(272), row(273)});
    SbClose->setText(QLatin1Char('&') + row(275));
    SbClose->setToolTip(row(275));
    SbHelp->setText(QLatin1Char('&') + row(276));
    SbHelp->setToolTip(row(276));
    SbCont->setToolTip(row(279));
    SbSalva->setToolTip(row(280) + QLatin1Char('\n') + PasswordHost::KeyFileNote());
    SbApri->setToolTip(row(281));
    SbCif->setText(row(282));
    SbCif->setToolTip(row(282));
    SbDecif->setText(row(283));
    SbDecif->setToolTip(row(283));
    SbVer->setToolTip(row(617));
    // Tooltips come from rows 284 to 293 in this array's order, so the array must stay in step
    // with that numbering.
    QPushButton* listButtons[] = {SbCifrafile, SbDecifile, SbCifradir, Sbdecifradir, SbStop,
                                  SbAnnulla,   SbDir,      SbFile,     SbnoTutti,    SbTutti};
    for (int i = 0; i < 10; ++i)
        listButtons[i]->setToolTip(row(284 + i));
    for (int i = 0; i < 3; ++i)
        Cbx3->setItemText(i, row(586 + i));
}

// Loads the window's saved settings and shows them on the security and compression tabs.
void TFrmCifrafile::ReadFileWindowSettings()
{
    s_.shell.config.LoadListConf();
    settings_ = FileWindowSettings::Read(s_.shell.config.Reader());
    // A saved dictionary index outside 0 to 2, such as 5 or -1, falls back to the first item.
    Cbx3->setCurrentIndex(settings_.dictionary >= 0 && settings_.dictionary <= 2 ? settings_.dictionary : 0);
    CbAlg->setCurrentIndex(settings_.cipher);
    cb1->setEnabled(settings_.protectAllowed);
    cb1->setChecked(settings_.protectActive);
    // Lets the toolkit bring its state into line with the protection box just set.
    kit_->ApplyProtectBox();
    // A zero level row leaves the level label as it was.
    if (const int levelRow = settings_.LevelRow())
        Lab_level->setText(QLatin1Char(' ') + s_.shell.Lingua(levelRow));
    Lab_size->setText(QLatin1Char(' ') + QString::number(settings_.packLimitKb));
    // Without a packer nothing is packed.
    list_.SetPackLimitKb(s_.packer ? settings_.packLimitKb : -1);
    Lab_lista->setText(settings_.temporaryList ? QStringLiteral("Temporary list On") : QStringLiteral("Temporary list Off"));
    // Shows how many entries the shell's temporary file list holds, or 0 when the shell has none.
    Lab_listaval->setText(QString::number(s_.shell.tempLists ? s_.shell.tempLists->files.Count() : 0));
    const std::pair<bool, std::pair<QLabel*, QLabel*>> indicators[] = {{settings_.randomPassword, {Lab_genpas, Image5}},
                                                                        {settings_.askPassword, {Lab_inspas, Image7}}};
    for (const auto& [on, shown] : indicators) {
        shown.first->setText(on ? QStringLiteral("OK") : QStringLiteral("NO"));
        const int icon = on ? SafetyPanel::kIconOn : SafetyPanel::kIconOff;
        // The icon number is kept as a property even when no icon set exists to draw it.
        shown.second->setProperty("icon", icon);
        if (s_.shell.icons)
            shown.second->setPixmap(QIcon(s_.shell.icons->IconFile(icon)).pixmap(16, 16));
    }
}

// Each programmatic show rebuilds the texts, wires the toolkit to the shell's services, reloads
// settings, clears the fields and progress, and takes any handed-over files.
void TFrmCifrafile::showEvent(QShowEvent* event)
{
    // An iconified window given back by the window manager is still open as it was left.
    if (event->spontaneous()) {
        QDialog::showEvent(event);
        return;
    }
    QDialog::showEvent(event);
    ApplyFormTexts();
    setWindowTitle(QString());
    PasswordHost host{s_.shell.messages, s_.shell.box, s_.shell.sounds};
    host.chooseFile = s_.shell.chooseFile;
    host.programFolder = s_.shell.programFolder;
    host.fileSecret = s_.shell.fileSecret;
    host.keys = s_.shell.Keys();
    host.keysProblem = s_.shell.KeysProblem();
    host.safetyFlags = s_.safetyFlags;
    host.Configure(*kit_);
    // A fresh key-file helper is made on every show from the host just configured, replacing the
    // previous one.
    keyFiles_ = std::make_unique<PasswordKeyFiles>(*kit_, host);
    kit_->ApplyAntiKeylogger(s_.shell.AntiKeylogger());
    Pages->setCurrentIndex(0);
    s_.shell.config.EnsureIniFile();
    ShellServices::Call(s_.shell.onDialogShown);
    ReadFileWindowSettings();
    kit_->RefreshSafety();
    kit_->WipeFields();
    Pb1->setValue(0);
    Pb5->setValue(0);
    // Runs after the fields are wiped, so handed-over files meet an empty password.
    TakeHandedOverFiles();
    Edit1->setFocus();
}

// A programmatic hide saves the cipher and protection choice, wipes the password fields, and
// empties both the list and the tree, so the next open starts clean.
void TFrmCifrafile::hideEvent(QHideEvent* event)
{
    // Iconified by the window manager, the window stays open as it is.
    if (event->spontaneous()) {
        QDialog::hideEvent(event);
        return;
    }
    ShellServices::Call(s_.shell.onDialogClosed);
    // Read from the widgets here because only the user's combo choice updates settings_ while the
    // window is open.
    settings_.cipher = CbAlg->currentIndex();
    settings_.protectActive = cb1->isChecked();
    settings_.Save(s_.shell.config);
    kit_->WipeFields();
    list_.Clear();
    RefillList();
    QDialog::hideEvent(event);
}

// True while a file run is active or a folder search is still going.
bool TFrmCifrafile::Busy() const
{
    return running_ || search_->Running();
}

// Closing is refused outright while work is running; nothing is queued for later.
void TFrmCifrafile::closeEvent(QCloseEvent* event)
{
    if (Busy())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

// Escape and the close button come here; they also do nothing while the toolkit is filling the
// fields.
void TFrmCifrafile::reject()
{
    if (!Busy() && !kit_->Filling())
        QDialog::reject();
}

// ---------------------------------------------------------------- the list

void TFrmCifrafile::AddRows(int from)
{
    // Builds tree rows for entries from index from to the end, so a search batch only appends its
    // new entries.
    QList<QTreeWidgetItem*> rows;
    const QList<FileList::Entry>& entries = list_.Entries();
    const QLocale locale;
    for (int i = from; i < entries.size(); ++i) {
        const FileList::Entry& e = entries[i];
        auto* item = new QTreeWidgetItem(
            {e.origin == FileList::Origin::Chosen ? QStringLiteral(" ") : QString(), e.name, e.path,
             FileList::SizeText(e.size, locale),
             locale.toString(e.modified.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                 + locale.toString(e.modified.time(), QLocale::LongFormat),
             e.packed ? QStringLiteral("Si") : QStringLiteral("No")});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, e.ticked ? Qt::Checked : Qt::Unchecked);
        rows << item;
    }
    // Blocked so that setting check states and inserting rows do not fire itemChanged back into
    // list_.SetTicked.
    const QSignalBlocker quiet(Lw2);
    Lw2->addTopLevelItems(rows);
    ListChanged();
}

// Rebuilds the whole tree from list_. The blocker is scoped so it is released before AddRows,
// which sets its own.
void TFrmCifrafile::RefillList()
{
    {
        const QSignalBlocker quiet(Lw2);
        Lw2->clear();
    }
    AddRows(0);
}

// Keeps the count label and the password controls in step with whether the list has entries.
void TFrmCifrafile::ListChanged()
{
    const bool empty = list_.IsEmpty();
    Lab_countlist->setText(empty ? QString() : s_.shell.Lingua(266) + QLatin1Char(' ') + QString::number(list_.Count()));
    // While busy, Lock owns these widgets' enabled state, so they are left alone until work ends.
    if (!Busy()) {
        // Nothing is typed, clicked in or generated without a file to use it on.
        Edit1->setReadOnly(empty);
        TabSheet2->setEnabled(!empty);
        // The generator is offered only for a non-empty encryption list, the same test SbvorlClick
        // makes.
        Sbvorl->setEnabled(!empty && list_.ListKind() == FileList::Kind::Encrypt);
    }
    // Emptying the list also discards any typed password.
    if (empty && Edit1->PasswordLength() > 0)
        kit_->WipeFields();
}

// The hand-over callback is optional; when it yields paths, any folder among them starts a search
// and program files left out are reported.
void TFrmCifrafile::TakeHandedOverFiles()
{
    if (!s_.takeHandedOver)
        return;
    const QStringList paths = s_.takeHandedOver();
    if (paths.isEmpty())
        return;
    TakeFolder(list_.AddHandedOver(paths));
    RefillList();
    TellProgramLeftOut(list_.ProgramFilesLeftOut());
}

// Does nothing while busy or for an empty drop, for example one holding only non-local URLs.
void TFrmCifrafile::TakeDropped(const QStringList& paths)
{
    if (Busy() || paths.isEmpty())
        return;
    TakeFolder(list_.AddDropped(paths));
    RefillList();
    TellProgramLeftOut(list_.ProgramFilesLeftOut());
}

// Zero or a negative count shows nothing.
void TFrmCifrafile::TellProgramLeftOut(int files)
{
    if (files > 0)
        s_.shell.box.Show(MessageBoxHost::Type::Information,
                          FixedText(FixedTexts::Id::FilesProgramLeftOut).arg(QDir::toNativeSeparators(list_.Program().Root())),
                          MessageBoxHost::Buttons::Ok);
}

// Returns true whenever a folder was given, even if StartSearch then refuses or skips it.
bool TFrmCifrafile::TakeFolder(const std::optional<QString>& folder)
{
    if (!folder)
        return false;
    // A folder that holds a mark of encrypted files is searched for them.
    StartSearch(*folder, FolderMark::HasMarkFile(*folder) ? FileList::Kind::Decrypt : FileList::Kind::Encrypt);
    return true;
}

// Only URL drags are accepted, and only while idle.
void TFrmCifrafile::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls() && !Busy())
        event->acceptProposedAction();
}

// Non-local URLs are skipped; the drop is still accepted even if no path remains.
void TFrmCifrafile::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    event->acceptProposedAction();
    TakeDropped(paths);
}

// The decrypt dialog filters on the .Criptato extension; the encrypt dialog shows every file.
void TFrmCifrafile::ChooseFiles(FileList::Kind kind)
{
    if (Busy() || !s_.chooseFiles)
        return;
    const bool encrypt = kind == FileList::Kind::Encrypt;
    FileRequest request;
    request.title = s_.shell.Lingua(encrypt ? 301 : 302);
    request.filter = encrypt ? s_.shell.Lingua(300) + QStringLiteral(" (*)")
                             : QStringLiteral("Norvella File Criptato (*.Criptato)");
    const QStringList paths = s_.chooseFiles(this, request);
    if (!paths.isEmpty()) {
        // On a false result the in-use message is shown, but the tree is still rebuilt from
        // whatever the list holds.
        if (!list_.AddChosen(paths, kind))
            s_.shell.messages.MsgFilesInUse();
        RefillList();
        TellProgramLeftOut(list_.ProgramFilesLeftOut());
    }
    Edit1->setFocus();
}

// An empty folder name means the dialog was cancelled; focus returns to the password either way.
void TFrmCifrafile::ChooseFolder(FileList::Kind kind)
{
    if (Busy() || !s_.chooseFolder)
        return;
    const QString folder = s_.chooseFolder(this, s_.shell.Lingua(kind == FileList::Kind::Encrypt ? 286 : 287));
    if (!folder.isEmpty())
        StartSearch(folder, kind);
    Edit1->setFocus();
}

// A folder the search refuses for the given program folder is reported and nothing changes.
void TFrmCifrafile::StartSearch(const QString& folder, FileList::Kind kind)
{
    if (Busy())
        return;
    if (FolderSearch::Refused(folder, s_.shell.programFolder)) {
        s_.shell.box.Show(MessageBoxHost::Type::Warning, FixedText(FixedTexts::Id::FilesFolderRefused).arg(folder),
                          MessageBoxHost::Buttons::Ok);
        return;
    }
    // The list is given the absolute path, and that is the path SearchFolder later returns to the
    // search and to the folder marks.
    list_.BeginSearch(QFileInfo(folder).absoluteFilePath(), kind);
    kit_->WipeFields();
    RefillList();
    // The window locks only if the search actually started; otherwise it stays usable.
    if (search_->Start(list_.SearchFolder(), kind == FileList::Kind::Decrypt, list_.Program()))
        Lock(true);
}

// Rows are added from the count taken before the batch. For example, with 10 entries and 3 new
// found, AddRows(10) builds rows 10 to 12.
void TFrmCifrafile::SearchFound(const QList<FoundFile>& batch)
{
    const int from = list_.Count();
    if (list_.AddFound(batch) > 0)
        AddRows(from);
}

void TFrmCifrafile::SearchFinished(bool)
{
    // Unlocking first lets ListChanged set the password controls for the list the search produced.
    Lock(false);
    ListChanged();
    if (Lw2->topLevelItemCount() > 0)
        Lw2->setCurrentItem(Lw2->topLevelItem(0));
    Edit1->setFocus();
    // The search's own count of kept-out files is reported, not the list's.
    TellProgramLeftOut(search_->KeptOut());
    // idle tells listeners the window has no work running.
    emit idle();
}

// One button serves both kinds of work: it stops a search and raises the flag a file run polls.
void TFrmCifrafile::SbStopClick()
{
    search_->Stop();
    cancel_ = true;
}

// Asks for confirmation; only a Yes resets the window and empties the list.
void TFrmCifrafile::SbAnnullaClick()
{
    if (Busy() || list_.IsEmpty())
        return;
    if (s_.shell.box.Show(MessageBoxHost::Type::Warning, s_.shell.Lingua(328) + QLatin1Char('?'),
                          MessageBoxHost::Buttons::YesNo)
        != MessageBoxHost::Answer::Yes)
        return;
    ResetFileWindow();
    list_.Clear();
    RefillList();
}

void TFrmCifrafile::SbDirClick()
{
    // The tree's current row indexes list_ directly because rows are built in list order.
    const int row = Lw2->indexOfTopLevelItem(Lw2->currentItem());
    if (row < 0 || row >= list_.Count())
        return;
    // Opening the folder is the command's only answer: when no file manager shows it, say so,
    // when the desktop's opener finds it (the window does not wait for it).
    const QString folder = QFileInfo(list_.Entries()[row].path).absolutePath();
    s_.shell.ShowFolder(folder, MessageBoxHost::Type::Warning,
                        FixedText(FixedTexts::Id::NoFileManager).arg(QDir::toNativeSeparators(folder)));
}

void TFrmCifrafile::SbFileClick()
{
    // A missing current item gives -1 and is ignored.
    const int row = Lw2->indexOfTopLevelItem(Lw2->currentItem());
    if (row < 0 || row >= list_.Count())
        return;
    const FileList::Entry& e = list_.Entries()[row];
    const QFileInfo info(e.path);
    s_.shell.box.Show(MessageBoxHost::Type::Information,
                      FixedText(FixedTexts::Id::FilesFileDetails)
                          .arg(e.name, info.absolutePath(), FileList::SizeText(e.size),
                               QLocale().toString(e.modified, QLocale::LongFormat)),
                      MessageBoxHost::Buttons::Ok);
}

// The list is updated once; the tree is then set with signals blocked so no per-row itemChanged
// reaches SetTicked.
void TFrmCifrafile::SbTuttiClick(bool tick)
{
    if (Busy())
        return;
    list_.SetAllTicked(tick);
    const QSignalBlocker quiet(Lw2);
    for (int i = 0; i < Lw2->topLevelItemCount(); ++i)
        Lw2->topLevelItem(i)->setCheckState(0, tick ? Qt::Checked : Qt::Unchecked);
}

// ---------------------------------------------------------------- password

void TFrmCifrafile::SbvorlClick()
{
    // Needs an idle, non-empty encryption list and a generator callback.
    if (Busy() || list_.IsEmpty() || list_.ListKind() != FileList::Kind::Encrypt || !s_.openGenerator)
        return;
    // The generator may answer after the dialog is gone; the guarded pointer makes the callback
    // return false then instead of using a freed window.
    QPointer<TFrmCifrafile> self(this);
    s_.openGenerator(GeneratorCaller::FileEncryption, [self](const GeneratedPassword& g) { return self && self->kit_->TakePassword(g.utf8); });
}

bool TFrmCifrafile::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit5 && event->type() == QEvent::FocusIn) {
        // Only Tab and Shift+Tab reach the hidden stop on purpose: the focus handed back to it when
        // a message box or a file dialog closes over the window must not start a run.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // The call is queued so the focus change completes first; Edit5Enter then checks the stop
        // still holds focus.
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            QMetaObject::invokeMethod(this, &TFrmCifrafile::Edit5Enter, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

// Reaching the hidden stop acts like a run button. For example, tabbing out of a filled
// confirmation on a decryption list starts decryption; with only the password typed, focus moves
// to the confirmation; with neither, to the dictionary choice.
void TFrmCifrafile::Edit5Enter()
{
    if (!isVisible() || Busy() || !Edit5->hasFocus())
        return;
    const bool one = !Edit1->text().isEmpty();
    const bool two = !Edit3->text().isEmpty();
    if (one && two)
        StartRun(list_.ListKind() == FileList::Kind::Decrypt ? FileRun::Kind::Decrypt : FileRun::Kind::Encrypt);
    else if (one)
        Edit3->setFocus();
    else
        Cbx3->setFocus();
}

// ---------------------------------------------------------------- runs

void TFrmCifrafile::SbCifClick()
{
    // The requested kind must match the list's kind; StartRun returns silently otherwise.
    StartRun(FileRun::Kind::Encrypt);
}

void TFrmCifrafile::SbDecifClick()
{
    StartRun(FileRun::Kind::Decrypt);
}

// Tries to register the encrypted file type through the associate callback; success sets
// settings_.associated and saves it so later runs skip this step.
void TFrmCifrafile::RegisterEncryptedFileType()
{
    if (!s_.associate)
        return;
    if (s_.associate()) {
        settings_.associated = true;
        FileWindowSettings::SaveRegistered(s_.shell.config);
        return;
    }
    // The next encryption run tries again.
    TFrmUac::ShowRefusal(s_.shell, QString(), this);
}

// Checks run in order: idle and not filling, type registration for encryption, then fields, list,
// matching kind and at least one ticked row.
void TFrmCifrafile::StartRun(FileRun::Kind kind)
{
    if (Busy() || kit_->Filling())
        return;
    const bool encrypt = kind == FileRun::Kind::Encrypt;
    // Registration is attempted before the remaining checks, so it may happen even when the run
    // then does not start.
    if (encrypt && !settings_.associated)
        RegisterEncryptedFileType();
    // Example: the decrypt button on an encryption list gives false == true, so nothing runs and
    // no message is shown.
    const bool listMatches = (list_.ListKind() == FileList::Kind::Encrypt) == encrypt;
    if (Edit1->text().isEmpty() || Edit3->text().isEmpty() || list_.IsEmpty() || !listMatches || !list_.AnyTicked())
        return;
    // The password is read once, here; a field that no longer decrypts has emptied itself.
    FileRun::Request request;
    request.password = Edit1->Password();
    const SecureBytes again = Edit3->Password();
    if (request.password.empty() || again.empty())
        return;
    if (request.password != again) {
        s_.shell.messages.MsgPasswordMismatch();
        Edit3->setFocus();
        return;
    }
    request.kind = kind;
    request.program = list_.Program();
    request.cipherNumber = CbAlg->currentIndex();
    request.levelSetting = settings_.levelSetting;
    // Each item carries its list row, so outcome.doneRows can later remove exactly the finished
    // entries.
    for (int row : list_.TickedRows()) {
        const FileList::Entry& e = list_.Entries()[row];
        request.items << FileRun::Item{row, e.path, e.packed};
    }
    // Outputs that already exist need a Yes before the run continues, and then request.replace
    // allows overwriting them.
    const QStringList existing = FileRun::ExistingOutputs(kind, request.items);
    if (!existing.isEmpty()) {
        if (s_.shell.box.Show(MessageBoxHost::Type::Warning,
                              FixedText(FixedTexts::Id::FilesOutputExists).arg(existing.join(QLatin1Char('\n'))),
                              MessageBoxHost::Buttons::YesNo)
            != MessageBoxHost::Answer::Yes)
            return;
        request.replace = true;
    }
    // The temporary list gets the password only once the run has used it.
    SecureBytes listed = encrypt && settings_.temporaryList ? request.password : SecureBytes();

    Lab_spia->setText(encrypt ? QStringLiteral(" attendere...cifratura in corso")
                              : QStringLiteral(" attendere...decifrazione in corso"));
    // Pb1 counts files, so its maximum is the number of ticked items.
    Pb1->setRange(0, static_cast<int>(request.items.size()));
    Pb1->setValue(0);
    Pb5->setValue(0);
    // cancel_ is cleared before the thread starts, since Stop or the destructor may set it at any
    // time after.
    cancel_ = false;
    running_ = true;
    Lock(true);
    FilePacker* packer = s_.packer;
    // The worker owns the request and the listed password; all widget updates go back to the GUI
    // thread through queued calls.
    runner_ = std::thread([this, kind, packer, request = std::move(request), listed = std::move(listed)]() mutable {
        // The last thousandth value sent, so repeated equal values do not flood the event queue.
        int shown = -1;
        FileRun::Progress progress;
        progress.onFileDone = [this](int i) {
            // i is zero-based, so the first finished file shows as 1.
            QMetaObject::invokeMethod(this, [this, i] { Pb1->setValue(i + 1); }, Qt::QueuedConnection);
        };
        // Resetting on each new file makes that file's first value, even 0, get sent.
        progress.onFileStart = [&shown](int) { shown = -1; };
        progress.onBytes = [this, &shown](qint64 done, qint64 total) {
            // Example: 512 of 2048 bytes gives 250; a total of 0 counts as complete, 1000.
            const int permille = total > 0 ? static_cast<int>(done * 1000 / total) : 1000;
            if (permille == shown)
                return;
            shown = permille;
            QMetaObject::invokeMethod(this, [this, permille] { Pb5->setValue(permille); }, Qt::QueuedConnection);
        };
        const FileRun::Outcome outcome = FileRun::Run(request, packer, progress, &cancel_);
        // Holds the first requested item's path, and only when at least one row finished.
        const QString firstDone = outcome.doneRows.isEmpty() ? QString() : request.items.first().path;
        QMetaObject::invokeMethod(
            this,
            [this, kind, outcome, firstDone, listed = std::move(listed)]() mutable {
                // The password is added to the temporary list on the GUI thread, and only when
                // something was done and a password was kept for it.
                if (!firstDone.isEmpty() && !listed.empty() && s_.shell.tempLists)
                    s_.shell.tempLists->files.Add(firstDone, QString(), listed);
                RunFinished(kind, outcome, firstDone);
            },
            Qt::QueuedConnection);
    });
}

// Joins the worker, which has already queued this call as its last act, then updates folder marks,
// the list and the user's message.
void TFrmCifrafile::RunFinished(FileRun::Kind kind, FileRun::Outcome outcome, const QString& firstDone)
{
    if (runner_.joinable())
        runner_.join();
    running_ = false;
    const bool completed = outcome.stop == FileStep::Done;
    // Folder marks change only when at least one file was done: encryption marks the list's
    // folders, decryption unmarks each one.
    if (!firstDone.isEmpty()) {
        if (kind == FileRun::Kind::Encrypt) {
            FolderMark::MarkAfterEncryption(list_.Folders(), list_.FromSearch(), list_.SearchFolder(),
                                            s_.shell.programFolder);
        } else {
            for (const QString& folder : list_.Folders())
                FolderMark::Unmark(folder);
        }
    }
    // Finished rows leave the list before ResetFileWindow, so ListChanged counts only what
    // remains.
    list_.RemoveRows(outcome.doneRows);
    // A mapped message wins; otherwise a stop on a program file names the program's root, and any
    // other stop gets the plain stopped notice.
    if (const std::optional<Messages::Id> message = FileRun::MessageFor(kind, outcome))
        s_.shell.messages.Show(*message);
    else if (outcome.stop == FileStep::ProgramFile)
        s_.shell.box.Show(MessageBoxHost::Type::Warning,
                          FixedText(FixedTexts::Id::FilesProgramLeftOut).arg(QDir::toNativeSeparators(list_.Program().Root()))
                              + QLatin1Char('\n') + FixedText(FixedTexts::Id::FilesRunStopped),
                          MessageBoxHost::Buttons::Ok);
    else
        s_.shell.box.Show(MessageBoxHost::Type::Information, FixedText(FixedTexts::Id::FilesRunStopped),
                          MessageBoxHost::Buttons::Ok);
    ResetFileWindow();
    // Only a fully completed run empties the list; after a stop the untouched entries stay for
    // another try.
    if (completed)
        list_.Clear();
    RefillList();
    Lab_listaval->setText(QString::number(s_.shell.tempLists ? s_.shell.tempLists->files.Count() : 0));
    emit idle();
}

// Enables or disables the editing, list and run controls together; Stop always takes the opposite
// state.
void TFrmCifrafile::Lock(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{
             Edit1, Edit3, cb1, CbAlg, Cbx3, Sbuno, Sbric, SbCont, SbVer, Sbvorl, SbSalva, SbApri, Cb3, SbCif, SbDecif,
             SbCifrafile, SbDecifile, SbCifradir, Sbdecifradir, SbAnnulla, SbDir, SbFile, SbnoTutti, SbTutti, Lw2,
             TabSheet2, SbClose})
        w->setEnabled(!on);
    // On unlock the protection box returns to what settings allow, not simply to enabled.
    if (!on)
        cb1->setEnabled(settings_.protectAllowed);
    SbStop->setEnabled(on);
}

// Wipes the password, clears the status text and both bars, unlocks, and refreshes the
// list-dependent controls.
void TFrmCifrafile::ResetFileWindow()
{
    kit_->WipeFields();
    Lab_spia->clear();
    Pb1->setValue(0);
    Pb5->setValue(0);
    Lock(false);
    ListChanged();
    Edit1->setFocus();
}
