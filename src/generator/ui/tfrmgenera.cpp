/*
 * Builds and runs the password generator window. Build lays out the class boxes, the run controls,
 * the generated field Edit1 and the custom field Edit2, the run figures, the clipboard row, the
 * two password lists and the charts. Every non-spontaneous show reloads texts and saved settings,
 * and every hide saves them. The ticked classes are kept as the digit string labCb_, which feeds
 * the class-code table, the generation routines and the analysis. SbGenClick makes a whole run and
 * then shows its rows, figures and charts once. Every plain copy of the custom password taken out
 * of Edit2 is wiped after use.
 */
#include "generator/ui/tfrmgenera.h"

#include "app/shellservices.h"

#include "app/configfile.h"
#include "app/languagetable.h"
#include "app/messageboxhost.h"
#include "app/messages.h"
#include "crypto/randomsource.h"
#include "foundation/fixedtexts.h"
#include "generator/dictionarysuggestion.h"
#include "generator/generatorsettings.h"
#include "generator/generatortables.h"
#include "generator/passwordlistfile.h"
#include "generator/ratiotext.h"
#include "generator/ui/generatorcharts.h"
#include "generator/ui/generatorservices.h"
#include "foundation/cp1252codec.h"
#include "secureinput/strengthmeter.h"
#include "secureinput/ui/passwordhost.h"
#include "secureinput/ui/passwordtoolkit.h"
#include "secureinput/ui/taklledit.h"
#include "services/clipboardaccess.h"
#include "services/qtcountdowntimer.h"
#include "common/ui/plaincelldelegate.h"
#include "common/ui/screenfit.h"

#include <QHideEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QShowEvent>
#include <QTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Sets the object name and returns the same widget, so creation, naming and assignment fit in one
// expression.
template <typename W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The help context SbHelp passes to ShowHelp.
constexpr int kHelpContext = 44;
// Object names by class index 0..4, which stands for class digits 1..5.
constexpr const char* kClassBoxes[5] = {"cb1", "cb2", "cb3", "cb4", "cb5"};
constexpr const char* kClassImages[5] = {"Image2", "Image8", "Image10", "Image11", "Image12"};
constexpr const char* kClassCounters[5] = {"Lb_num", "Lb_min", "Lb_mai", "Lb_spe", "Lb_asci"};

// A path into the program's resources of 16-pixel icons.
QString IconPath(const char* icon)
{
    return QStringLiteral(":/icons/16/%1.png").arg(QString::fromLatin1(icon));
}

// A button with its caption, or with a picture of the program's icon set where one is named
// (the caption stays for a set without it).
QToolButton* Button(QWidget* parent, const char* name, const QString& text, const char* icon = nullptr)
{
    auto* b = Named(new QToolButton(parent), name);
    b->setText(text);
    if (icon) {
        const QIcon picture(IconPath(icon));
        // A file that was not found gives no available sizes, and the button then keeps its
        // caption alone.
        if (!picture.availableSizes().isEmpty())
            b->setIcon(picture);
    }
    return b;
}

QFrame* Panel(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

QTreeWidget* PasswordList(QWidget* parent, const char* name)
{
    auto* list = Named(new QTreeWidget(parent), name);
    // Column 0 holds the password, column 1 the class code it was made with, and column 2 its
    // length, as NewRow fills them.
    list->setColumnCount(3);
    list->setRootIsDecorated(false);
    list->setAlternatingRowColors(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // INS and CHR keep the width of their heading or of a five-digit code; the password takes
    // the rest of the list's width, so that every column stays in view at any window size.
    list->setHeaderLabels({QString(), QStringLiteral("INS"), QStringLiteral("CHR")});
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    // The width of a five-digit code plus 16 pixels, the least width of both fixed columns.
    const int code = list->fontMetrics().horizontalAdvance(QStringLiteral("12345")) + 16;
    int fixed = 0;
    for (int column : {1, 2}) {
        header->setSectionResizeMode(column, QHeaderView::Fixed);
        header->resizeSection(column, std::max(header->sectionSizeHint(column), code));
        // fixed sums the widths the two columns actually took, for the list's minimum width below.
        fixed += header->sectionSize(column);
    }
    // Room for the password's 355 pixels beside them, and for the scroll bar.
    list->setMinimumWidth(355 + fixed + list->verticalScrollBar()->sizeHint().width() + 2 * list->frameWidth());
    // Every row is one line: the list measures one row, not each of a run's passwords, and
    // lays each password out once to paint it (a run fills the page with new ones).
    list->setUniformRowHeights(true);
    list->setItemDelegate(new PlainCellDelegate({.secretColumns = {0}, .focusFrame = true}, list));
    // The scroll bar stays: a run that fills an empty list does not narrow it and lay out and
    // paint it a second time.
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Build's handler pops up the menu, and only when the list has rows.
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    QPalette p = list->palette();
    p.setColor(QPalette::Base, QColor(0xD9, 0xFF, 0xD9));
    p.setColor(QPalette::AlternateBase, QColor(0xEC, 0xEC, 0xFF));
    list->setPalette(p);
    return list;
}

} // namespace

// routines_ draw from the shell's random source when one is set, otherwise from the system's.
// analysis_ gets the class character sets, and both dictionaries get the program folder.
TFrmGenera::TFrmGenera(GeneratorServices& services, QWidget* parent)
    : QDialog(parent), services_(services),
      routines_(services.shell.random ? *services.shell.random : RandomSource::System()),
      analysis_(GeneratorTables::ClassSets()), dictionary_(services.shell.programFolder),
      suggestionWords_(services.shell.programFolder)
{
    setObjectName(QStringLiteral("FrmGenera"));
    setWindowFlag(Qt::Tool);
    Build();
    // Runs once per window, after Build, so the configuration file is there before any showEvent
    // reads settings from it.
    services_.shell.config.EnsureIniFile();
}

TFrmGenera::~TFrmGenera() = default;

void TFrmGenera::Build()
{
    // The window scrolls on a small screen and never grows past it when the charts appear.
    body_ = ScreenFit::Wrap(this);
    // Everything but the button row goes into the scrolling body. The button row is added to the
    // dialog's own layout at the end of Build.
    auto* root = new QVBoxLayout(body_->widget());
    root->setSpacing(6);
    lab_titolo = Named(new QLabel(this), "Lab_titolo");
    QFont titleFont = lab_titolo->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    lab_titolo->setFont(titleFont);
    lab_sottotitolo = Named(new QLabel(this), "Lab_sottotitolo");
    root->addWidget(lab_titolo);
    root->addWidget(lab_sottotitolo);

    // Classes on the left; code, length, count and the generate buttons on the right.
    auto* top = new QHBoxLayout;
    auto* panSel = Named(Panel(this), "pan_sel");
    auto* sel = new QGridLayout(panSel);
    for (int k = 0; k < 5; ++k) {
        cb[k] = Named(new QCheckBox(panSel), kClassBoxes[k]);
        classImages[k] = Named(new QLabel(panSel), kClassImages[k]);
        sel->addWidget(cb[k], k, 0);
        sel->addWidget(classImages[k], k, 1);
        // k is captured by value, so each box reports its own class digit k + 1.
        connect(cb[k], &QCheckBox::toggled, this, [this, k](bool on) { ClassBoxChanged(k + 1, on); });
    }
    top->addWidget(panSel);
    auto* right = new QVBoxLayout;
    auto* runBox = Named(Panel(this), "pan_run");
    auto* run = new QGridLayout(runBox);
    Img_led = Named(new QLabel(runBox), "Img_led");
    Led1 = Named(new QLabel(QStringLiteral("1234 Max Chr = 40"), runBox), "Led1");
    lab_leng = Named(new QLabel(runBox), "lab_leng");
    Spn_Max = Named(new QSpinBox(runBox), "Spn_Max");
    // The length runs 5..40 here. NormaliseClassCode lowers the maximum to the code's maxLength.
    Spn_Max->setRange(5, 40);
    lab_nume = Named(new QLabel(runBox), "lab_nume");
    Spinum = Named(new QSpinBox(runBox), "Spinum");
    Spinum->setRange(1, 40);
    auto* ledRow = new QHBoxLayout;
    ledRow->addWidget(Img_led);
    ledRow->addWidget(Led1, 1);
    run->addLayout(ledRow, 0, 0, 1, 2);
    run->addWidget(lab_leng, 1, 0);
    run->addWidget(Spn_Max, 1, 1);
    run->addWidget(lab_nume, 2, 0);
    run->addWidget(Spinum, 2, 1);
    // A new length throws away the shown result and its figures, which no longer match it.
    connect(Spn_Max, &QSpinBox::valueChanged, this, [this] { ResetResultDisplay(); });
    right->addWidget(runBox);
    auto* panGen = Named(new QWidget(this), "pan_gen");
    auto* gen = new QHBoxLayout(panGen);
    gen->setContentsMargins(0, 0, 0, 0);
    SbGen = Button(panGen, "SbGen", QStringLiteral("Vorlex"), "media-flash");
    SbGen->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SbGen->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    SbAnnu = Button(panGen, "SbAnnu", QStringLiteral("X"), "process-stop");
    gen->addWidget(SbGen, 1);
    gen->addWidget(SbAnnu);
    connect(SbGen, &QToolButton::clicked, this, &TFrmGenera::SbGenClick);
    connect(SbAnnu, &QToolButton::clicked, this, &TFrmGenera::SbAnnuClick);
    right->addWidget(panGen);
    right->addStretch(1);
    top->addLayout(right, 1);
    root->addLayout(top);

    // Options and the legend of the characters the filters keep out.
    auto* panOp = Named(Panel(this), "pan_op");
    auto* op = new QGridLayout(panOp);
    cb7 = Named(new QCheckBox(panOp), "cb7");
    cb8 = Named(new QCheckBox(panOp), "cb8");
    Cb_dizio = Named(new QCheckBox(panOp), "Cb_dizio");
    Lab_dizio = Named(new QLabel(panOp), "Lab_dizio");
    Cbx3 = Named(new QComboBox(panOp), "Cbx3");
    // Three items whose texts ApplyFormTexts sets later. Only their index is passed to the
    // dictionary calls.
    Cbx3->addItems({QString(), QString(), QString()});
    Cbcont = Named(new QCheckBox(panOp), "Cbcont");
    Cb_Chart = Named(new QCheckBox(panOp), "Cb_Chart");
    op->addWidget(cb7, 0, 0);
    op->addWidget(cb8, 0, 1);
    op->addWidget(Cbcont, 1, 0);
    op->addWidget(Cb_Chart, 1, 1);
    op->addWidget(Cb_dizio, 2, 0);
    auto* dictionaryRow = new QHBoxLayout;
    dictionaryRow->addWidget(Lab_dizio);
    dictionaryRow->addWidget(Cbx3, 1);
    op->addLayout(dictionaryRow, 2, 1);
    const char* legendNames[6] = {"lab_non", "lab_dop", "lab_sim", "lab_inseq", "lab_seq", "lab_indiz"};
    auto* legendRow = new QHBoxLayout;
    for (int i = 0; i < 6; ++i) {
        legend[i] = Named(new QLabel(panOp), legendNames[i]);
        legend[i]->setEnabled(i == 0); // the legend reads as a note, its heading in full
        legendRow->addWidget(legend[i]);
    }
    legendRow->addStretch(1);
    op->addLayout(legendRow, 3, 0, 1, 2);
    // Toggling the suggestion clears the last suggested word and its length.
    connect(Cb_dizio, &QCheckBox::clicked, this, [this] {
        Lab_utildiz->clear();
        Lab_numdiz->clear();
    });
    connect(Cbcont, &QCheckBox::clicked, this, [this] {
        // Toggling precision restarts its counting and clears the three precision figures.
        analysis_.ResetPrecision();
        Lab_num->clear();
        Lab_cont->clear();
        Lab_pre->clear();
    });
    // Any click on the count-chart box hides Chart2. ShowAnalysis shows it again at the next run,
    // if the box is ticked.
    connect(Cb_Chart, &QCheckBox::clicked, this, [this] { Chart2->Clear(); });
    root->addWidget(panOp);

    // The generated and the custom password with their ratings.
    auto* panPas = Named(Panel(this), "pan_pas");
    auto* pas = new QGridLayout(panPas);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    lab_for = Named(new QLabel(panPas), "lab_for");
    Edit1 = Named(new QLineEdit(panPas), "Edit1");
    Edit1->setReadOnly(true);
    // 40 matches Spn_Max's largest value.
    Edit1->setMaxLength(40);
    Edit1->setFont(fixed);
    // Without a context menu, copy and paste reach the field only through the keys that
    // eventFilter handles.
    Edit1->setContextMenuPolicy(Qt::NoContextMenu);
    Lab_Car = Named(new QLabel(panPas), "Lab_Car");
    Lab_Car->setAlignment(Qt::AlignCenter);
    Lab_Car->setMinimumWidth(32);
    Sb_Piu = Button(panPas, "Sb_Piu", QStringLiteral("+"));
    Sb_Meno = Button(panPas, "Sb_Meno", QStringLiteral("\u2212"));
    lab_per = Named(new QLabel(panPas), "lab_per");
    // The custom password is shown like the generated one; its text is kept encrypted all the same.
    Edit2 = Named(new TAklEdit(panPas), "Edit2");
    Edit2->SetProtectedDisplay(false);
    Edit2->setEchoMode(QLineEdit::Normal);
    Edit2->setReadOnly(true);
    // Entering the custom field leaves the clipboard alone: a password just copied with the
    // copy button stays there until its countdown ends.
    Edit2->SetEmptiesClipboardOnFocus(false);
    Edit2->setFont(fixed);
    Sbuno = Button(panPas, "Sbuno", QStringLiteral("1"));
    Sbuno->setToolTip(QStringLiteral("Dictionary control 1"));
    Sbtutti = Button(panPas, "Sbtutti", QStringLiteral("3"));
    Sbtutti->setToolTip(QStringLiteral("Dictionary control 3"));
    Sbcont = Button(panPas, "Sbcont", QStringLiteral("\u21C4"));
    Lab_totper = Named(new QLabel(panPas), "Lab_totper");
    Pan0 = Named(new QLabel(panPas), "Pan0");
    JvGradient3 = Named(new GradientBar(panPas), "JvGradient3");
    JvGradient3->setFixedSize(90, 12);
    JvGradient3->hide();
    Pan1 = Named(new QLabel(panPas), "Pan1");
    Pan_par = Named(new QLabel(panPas), "Pan_par");
    Pan_chr = Named(new QLabel(panPas), "Pan_chr");
    Pnl_Dizio = Named(new QLabel(panPas), "Pnl_Dizio");
    pas->addWidget(lab_for, 0, 0);
    pas->addWidget(Edit1, 0, 1);
    pas->addWidget(Lab_Car, 0, 2);
    pas->addWidget(Sb_Piu, 0, 3);
    pas->addWidget(Sb_Meno, 0, 4);
    pas->addWidget(lab_per, 1, 0);
    pas->addWidget(Edit2, 1, 1);
    pas->addWidget(Sbuno, 1, 2);
    pas->addWidget(Sbtutti, 1, 3);
    pas->addWidget(Sbcont, 1, 4);
    auto* ratingRow = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Lab_totper, Pan0, JvGradient3, Pan1, Pan_par, Pan_chr})
        ratingRow->addWidget(w);
    ratingRow->addStretch(1);
    ratingRow->addWidget(Pnl_Dizio);
    pas->addLayout(ratingRow, 2, 1, 1, 4);
    pas->setColumnStretch(1, 1);
    // Both fields' events pass through eventFilter. Focus decides which one the copy button takes,
    // the copy and paste keys are caught, and clicks or keys in Edit1 update the zoomed character.
    Edit1->installEventFilter(this);
    Edit2->installEventFilter(this);
    connect(Edit1, &QLineEdit::textChanged, this, &TFrmGenera::Edit1Change);
    // The custom field reports edits through passwordEdited, which Edit2Change uses to rate them.
    connect(Edit2, &TAklEdit::passwordEdited, this, &TFrmGenera::Edit2Change);
    PasswordToolkit::Members kit;
    kit.password = Edit2;
    // The toolkit holds only the custom field. PasswordHost then configures it with the shell's
    // messages, box, sounds, program folder and keys.
    kit_ = std::make_unique<PasswordToolkit>(kit);
    PasswordHost host{services_.shell.messages, services_.shell.box, services_.shell.sounds};
    host.programFolder = services_.shell.programFolder;
    host.keys = services_.shell.Keys();
    host.keysProblem = services_.shell.KeysProblem();
    host.Configure(*kit_);
    // The caret is tracked so that SbcontClick can put it back after reversing a field with a
    // selection.
    connect(Edit2, &QLineEdit::cursorPositionChanged, this, [this](int, int p) { selstart_ = p; });
    connect(Sb_Piu, &QToolButton::clicked, this, &TFrmGenera::Sb_PiuClick);
    connect(Sb_Meno, &QToolButton::clicked, this, &TFrmGenera::Sb_MenoClick);
    connect(Sbuno, &QToolButton::clicked, this, &TFrmGenera::SbunoClick);
    connect(Sbtutti, &QToolButton::clicked, this, &TFrmGenera::SbtuttiClick);
    connect(Sbcont, &QToolButton::clicked, this, &TFrmGenera::SbcontClick);
    root->addWidget(panPas);

    // Results of the run, each figure under its caption.
    auto* results = Named(Panel(this), "pan_ris");
    auto* res = new QGridLayout(results);
    // Captions are disabled labels, so they read dimmed beside their figures.
    const auto caption = [results](const QString& text) {
        auto* l = new QLabel(text + QLatin1Char(':'), results);
        l->setEnabled(false);
        return l;
    };
    const FixedTexts::Id numCaptions[5] = {FixedTexts::Id::GeneratorMade, FixedTexts::Id::GeneratorComplete,
                                           FixedTexts::Id::GeneratorIncomplete, FixedTexts::Id::GeneratorRatio,
                                           FixedTexts::Id::GeneratorLength};
    const char* numNames[5] = {"pan_num0", "pan_num1", "pan_num2", "pan_num3", "pan_num4"};
    for (int i = 0; i < 5; ++i) {
        pan_num[i] = Named(new QLabel(results), numNames[i]);
        // Row 0 pairs the five run captions with pan_num[0..4]. Row 1 pairs the class names with
        // the class counters. Each caption takes column 2i and its figure column 2i + 1.
        res->addWidget(caption(FixedTexts::Text(numCaptions[i])), 0, 2 * i);
        res->addWidget(pan_num[i], 0, 2 * i + 1);
        classCounters[i] = Named(new QLabel(QStringLiteral("0"), results), kClassCounters[i]);
        res->addWidget(caption(ClassCountChart::ClassName(i).trimmed()), 1, 2 * i);
        res->addWidget(classCounters[i], 1, 2 * i + 1);
    }
    pan_ins = Named(new QLabel(results), "pan_ins");
    Pan_med = Named(new QLabel(results), "Pan_med");
    JvGradient2 = Named(new GradientBar(results), "JvGradient2");
    JvGradient2->setFixedSize(90, 12);
    JvGradient2->hide();
    Pan_bit = Named(new QLabel(results), "Pan_bit");
    Lab_spia = Named(new QLabel(results), "Lab_spia");
    Lab_utildiz = Named(new QLabel(results), "Lab_utildiz");
    Lab_utildiz->setFont(fixed);
    Lab_numdiz = Named(new QLabel(results), "Lab_numdiz");
    Lab_num = Named(new QLabel(results), "Lab_num");
    Lab_cont = Named(new QLabel(results), "Lab_cont");
    Lab_pre = Named(new QLabel(results), "Lab_pre");
    auto* ratedRow = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{pan_ins, Pan_med, JvGradient2, Pan_bit})
        ratedRow->addWidget(w);
    ratedRow->addStretch(1);
    res->addLayout(ratedRow, 2, 0, 1, 10);
    auto* suggestionRow = new QHBoxLayout;
    suggestionRow->addWidget(caption(FixedTexts::Text(FixedTexts::Id::GeneratorSuggestion)));
    suggestionRow->addWidget(Lab_utildiz);
    suggestionRow->addWidget(Lab_numdiz);
    suggestionRow->addStretch(1);
    // ApplyFormTexts sets its text from the same language row as Cbcont's caption.
    precisionCaption_ = caption(QString());
    suggestionRow->addWidget(precisionCaption_);
    suggestionRow->addWidget(Lab_pre);
    suggestionRow->addWidget(caption(FixedTexts::Text(FixedTexts::Id::GeneratorChecked)));
    suggestionRow->addWidget(Lab_num);
    suggestionRow->addWidget(caption(FixedTexts::Text(FixedTexts::Id::GeneratorFlagged)));
    suggestionRow->addWidget(Lab_cont);
    res->addLayout(suggestionRow, 3, 0, 1, 10);
    res->addWidget(Lab_spia, 4, 0, 1, 10);
    // Only the figure columns (the odd ones) stretch, so the captions keep their width.
    for (int c = 1; c < 10; c += 2)
        res->setColumnStretch(c, 1);
    root->addWidget(results);

    // Clipboard.
    auto* clipRow = new QHBoxLayout;
    lab_clb = Named(new QLabel(this), "lab_clb");
    Lab_board = Named(new QLabel(this), "Lab_board");
    Image15 = Named(new QLabel(this), "Image15");
    // Hidden at first. ShowClipboard shows it while the clipboard object reports its icon on.
    Image15->setPixmap(QIcon(IconPath("appointment")).pixmap(16, 16));
    Image15->hide();
    Sbclip = Button(this, "Sbclip", QStringLiteral("C"), "edit-copy");
    Sbpulclip = Button(this, "Sbpulclip", QStringLiteral("P"), "edit-clear");
    clipRow->addWidget(lab_clb);
    clipRow->addWidget(Sbclip);
    clipRow->addWidget(Sbpulclip);
    clipRow->addWidget(Image15);
    clipRow->addWidget(Lab_board, 1);
    root->addLayout(clipRow);
    // Each countdown tick calls Timer1Timer, which hands it to the clipboard object. onChanged
    // then refreshes the status label and the icon.
    countdown_ = std::make_unique<QtCountdownTimer>([this] { Timer1Timer(); });
    clip_ = std::make_unique<GeneratorClipboard>(services_.shell.clipboard, *countdown_, services_.shell.language);
    clip_->onChanged = [this] { ShowClipboard(); };
    connect(Sbclip, &QToolButton::clicked, this, &TFrmGenera::SbclipClick);
    connect(Sbpulclip, &QToolButton::clicked, this, &TFrmGenera::SbpulclipClick);

    // Lists.
    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    Lw1 = PasswordList(PageControl1, "Lw1");
    Lw2 = PasswordList(PageControl1, "Lw2");
    PageControl1->addTab(Lw1, QStringLiteral("Vorlex..."));
    // The second tab, the custom list, gets its caption in ApplyFormTexts.
    PageControl1->addTab(Lw2, QString());
    PageControl1->setMinimumHeight(170);
    // The charts stand beside the lists, so that the window's first size holds them whole.
    auto* listArea = new QHBoxLayout;
    listArea->addWidget(PageControl1, 1);
    root->addLayout(listArea, 1);
    auto* listRow = new QHBoxLayout;
    Lab_vorl = Named(new QLabel(this), "Lab_vorl");
    Lab_pers = Named(new QLabel(this), "Lab_pers");
    SbInser = Button(this, "SbInser", QStringLiteral("+"), "list-add");
    Sbdel = Button(this, "Sbdel", QStringLiteral("\u2212"));
    SbPul = Button(this, "SbPul", QStringLiteral("X"), "user-trash");
    SbSalva = Button(this, "SbSalva", QStringLiteral("S"), "document-save");
    listRow->addWidget(Lab_vorl);
    listRow->addWidget(Lab_pers);
    listRow->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{SbInser, Sbdel, SbPul, SbSalva})
        listRow->addWidget(w);
    root->addLayout(listRow);
    connect(SbInser, &QToolButton::clicked, this, &TFrmGenera::SbInserClick);
    connect(Sbdel, &QToolButton::clicked, this, &TFrmGenera::SbdelClick);
    connect(SbPul, &QToolButton::clicked, this, &TFrmGenera::SbPulClick);
    connect(SbSalva, &QToolButton::clicked, this, &TFrmGenera::SbSalvaClick);
    for (QTreeWidget* list : {Lw1, Lw2}) {
        auto* menu = new QMenu(list);
        menu->setObjectName(list == Lw1 ? QStringLiteral("PopupMenu2") : QStringLiteral("PopupMenu3"));
        // ListChanged counts these actions, skipping separators. The sixth, "Cancella lista",
        // stays enabled without a selection, and every other action needs a selected row.
        menu->addAction(QStringLiteral("Inserisci password nella clipboard..."), this, &TFrmGenera::SbclipClick);
        menu->addSeparator();
        menu->addAction(QStringLiteral("Pulisci clipboard"), this, &TFrmGenera::SbpulclipClick);
        menu->addSeparator();
        menu->addAction(QStringLiteral("Cancella password"), this, &TFrmGenera::SbdelClick);
        menu->addSeparator();
        menu->addAction(list == Lw1 ? QStringLiteral("Personalizza password...") : QStringLiteral("Modifica password..."),
                        this, [this, list] { TakeRowIntoCustom(list); });
        menu->addSeparator();
        menu->addAction(QStringLiteral("Salva lista"), this, &TFrmGenera::SbSalvaClick);
        menu->addSeparator();
        menu->addAction(QStringLiteral("Cancella lista"), this, &TFrmGenera::SbPulClick);
        (list == Lw1 ? popup2_ : popup3_) = menu;
        connect(list, &QTreeWidget::customContextMenuRequested, this, [this, list](const QPoint& at) {
            // An empty list opens no menu.
            if (list->topLevelItemCount() > 0)
                MenuOf(list)->popup(list->viewport()->mapToGlobal(at));
        });
        // A change of selection refreshes the list's counter and its menu's enabled actions.
        connect(list, &QTreeWidget::itemSelectionChanged, this, [this, list] { ListChanged(list); });
    }

    // Charts of the last password and the button row.
    pan_graf = Named(new QWidget(this), "pan_graf");
    auto* graf = new QVBoxLayout(pan_graf);
    graf->setContentsMargins(0, 0, 0, 0);
    Chart1 = new ClassPresenceChart(pan_graf);
    Chart1->setToolTip(QStringLiteral("|Valori totali di ogni singolo gruppo comprendente l'insieme"));
    Chart2 = new ClassCountChart(pan_graf);
    // A hidden chart keeps its room: the window does not change its shape when they appear.
    for (GeneratorChart* chart : std::initializer_list<GeneratorChart*>{Chart1, Chart2}) {
        QSizePolicy policy = chart->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        chart->setSizePolicy(policy);
        graf->addWidget(chart);
    }
    // The charts sit to the right of the tabs in the list area.
    listArea->addWidget(pan_graf);
    auto* panBut = Named(new QWidget(this), "Pan_but");
    auto* but = new QHBoxLayout(panBut);
    but->setContentsMargins(9, 4, 9, 9);
    SbOk = Button(panBut, "SbOk", QStringLiteral("&Ok"));
    SbClose = Button(panBut, "SbClose", QString());
    SbHelp = Button(panBut, "SbHelp", QString());
    but->addWidget(SbHelp);
    but->addStretch(1);
    for (QToolButton* b : {SbOk, SbClose, SbHelp})
        b->setMinimumWidth(90);
    but->addWidget(SbOk);
    but->addWidget(SbClose);
    connect(SbOk, &QToolButton::clicked, this, &TFrmGenera::SbOkClick);
    // Close rejects the dialog, which hides it, so hideEvent saves the settings as it does for Ok.
    connect(SbClose, &QToolButton::clicked, this, &QDialog::reject);
    connect(SbHelp, &QToolButton::clicked, this, [this] {
        services_.shell.ShowHelp(kHelpContext);
    });
    // The button row stays in view under the page, which scrolls on a small screen.
    layout()->addWidget(panBut);
    panels[0] = panGen;
    panels[1] = panSel;
    panels[2] = panBut;
    panels[3] = pan_graf;
    panels[4] = panOp;
    panels[5] = panPas;
}

// Sets every caption and tooltip from the language table. showEvent calls it at each real opening,
// before the settings are loaded.
void TFrmGenera::ApplyFormTexts()
{
    const LanguageTable& l = services_.shell.language;
    const QString colon = QStringLiteral(":");
    lab_titolo->setText(l.Row(389));
    lab_sottotitolo->setText(l.Row(390));
    Lab_dizio->setText(l.Row(261) + colon);
    for (int k = 0; k < 5; ++k)
        cb[k]->setText(l.Row(391 + k));
    lab_leng->setText(l.Row(396) + QLatin1Char(' ') + l.Row(262) + colon);
    lab_nume->setText(l.Row(397) + colon);
    Cb_Chart->setText(l.Row(398));
    for (int i = 0; i < 6; ++i)
        legend[i]->setText(l.Row(399 + i));
    Cb_dizio->setText(l.Row(405) + colon);
    Cbcont->setText(l.Row(406) + colon);
    precisionCaption_->setText(l.Row(406) + colon);
    lab_clb->setText(l.Row(207) + colon);
    lab_for->setText(l.Row(407) + colon);
    lab_per->setText(l.Row(408) + QLatin1Char(' ') + l.Row(262) + colon);
    PageControl1->setTabText(1, l.Row(409) + QStringLiteral("..."));
    for (QTreeWidget* list : {Lw1, Lw2})
        list->setHeaderLabels({l.Row(169), QStringLiteral("INS"), QStringLiteral("CHR")});
    cb7->setText(l.Row(410));
    cb8->setText(l.Row(411));
    const std::pair<QToolButton*, int> hints[] = {{Sb_Piu, 413}, {Sb_Meno, 414}, {Sbcont, 279}, {SbInser, 415},
                                                  {SbGen, 416},  {SbAnnu, 417},  {Sbclip, 418}, {Sbpulclip, 108},
                                                  {Sbdel, 324},  {SbPul, 289},   {SbSalva, 419}};
    // Each button gets the tooltip of the language row it is paired with above.
    for (const auto& [button, row] : hints)
        button->setToolTip(l.Row(row));
    for (int i = 0; i < 3; ++i)
        Cbx3->setItemText(i, l.Row(586 + i));
    // The leading & marks the caption's first letter as the button's shortcut.
    SbClose->setText(QStringLiteral("&") + l.Row(275));
    SbHelp->setText(QStringLiteral("&") + l.Row(276));
    SbClose->setToolTip(l.Row(275));
    SbHelp->setToolTip(l.Row(276));
}

void TFrmGenera::showEvent(QShowEvent* event)
{
    // An iconified window given back by the window manager is still open as it was left.
    if (event->spontaneous()) {
        QDialog::showEvent(event);
        return;
    }
    // A real opening refreshes texts, settings, options and displays in this order, then sizes the
    // window.
    ApplyFormTexts();
    setWindowTitle(QString());
    // The countdown is kept within 1..60 seconds, so a setting of 0 gives 1 and a setting of 90
    // gives 60.
    clip_->seconds = std::clamp(services_.clipboardSeconds, 1, 60);
    // Ticking the boxes from the settings rebuilds labCb_ through their toggled signals. A box
    // already in the stored state emits nothing, and its digit in labCb_ stays as the last opening
    // left it.
    LoadGeneratorSettings();
    ShellServices::Call(services_.shell.onDialogShown);
    // Sending a saved list to the file-encryption window is not offered when that window opened
    // the generator.
    cb8->setEnabled(services_.caller != GeneratorCaller::FileEncryption);
    kit_->ApplyAntiKeylogger(services_.shell.AntiKeylogger());
    services_.shell.config.LoadListConf();
    // The window always opens with an empty result, whatever the last opening left.
    ResetResultDisplay();
    ScreenFit::Fit(this, body_, body_->widget()->sizeHint(), kMinimumHeight);
    QDialog::showEvent(event);
    // The page takes its last size only once shown, and the buttons under it need room too.
    QTimer::singleShot(0, this, [this] { ScreenFit::Grow(this, body_); });
}

void TFrmGenera::hideEvent(QHideEvent* event)
{
    // Iconified by the window manager, the window stays open as it is.
    if (event->spontaneous()) {
        QDialog::hideEvent(event);
        return;
    }
    // The countdown's timer goes with the window: the program's guard finishes a copy still
    // counting down.
    if (clip_->Running())
        clip_->FinishAtClose(services_.shell.clipboardGuard);
    // The shell is told the dialog closed on every real hide, whether by Ok, Close or Escape.
    ShellServices::Call(services_.shell.onDialogClosed);
    // The caller falls back to the main window, so an opener must set it again before each
    // opening. cb8 is usable again for such an opening.
    services_.caller = GeneratorCaller::MainWindow;
    cb8->setEnabled(true);
    SaveGeneratorSettings();
    QDialog::hideEvent(event);
}

void TFrmGenera::LoadGeneratorSettings()
{
    const GeneratorSettings s = GeneratorSettings::Load(services_.shell.config.Reader());
    // A stored index outside 0..2 takes the nearest valid item.
    Cbx3->setCurrentIndex(std::clamp(s.Cbx3, 0, 2));
    for (int k = 0; k < 5; ++k)
        cb[k]->setChecked(s.classes[static_cast<std::size_t>(k)]);
    cb7->setChecked(s.cb7);
    cb8->setChecked(s.cb8);
    // The length is set after the classes, so it is held to the maximum their code allows.
    Spn_Max->setValue(s.Spn_Max);
    // The suggestion is ticked only where the current code allows it, because NormaliseClassCode
    // disabled the box otherwise. A stored false leaves the box as it was.
    if (s.Cb_dizio)
        Cb_dizio->setChecked(Cb_dizio->isEnabled());
    Cbcont->setChecked(s.Cbcont);
    Cb_Chart->setChecked(s.Cb_Chart);
    Spinum->setValue(s.Spinum);
}

void TFrmGenera::SaveGeneratorSettings()
{
    GeneratorSettings s;
    for (int k = 0; k < 5; ++k)
        s.classes[static_cast<std::size_t>(k)] = cb[k]->isChecked();
    s.cb7 = cb7->isChecked();
    s.Spn_Max = Spn_Max->value();
    s.cb8 = cb8->isChecked();
    s.Cbx3 = Cbx3->currentIndex();
    s.Cb_dizio = Cb_dizio->isChecked();
    s.Cbcont = Cbcont->isChecked();
    s.Cb_Chart = Cb_Chart->isChecked();
    s.Spinum = Spinum->value();
    (void)s.Save(services_.shell.config);
}

void TFrmGenera::ClassBoxChanged(int digit, bool ticked)
{
    // Any change of classes first throws away the shown result.
    ResetResultDisplay();
    // The digit is appended or removed, and the string is then put in ascending order. Ticking 3
    // and then 1 gives "31", which becomes "13".
    if (ticked)
        labCb_ += QChar(u'0' + digit);
    else
        labCb_.remove(QChar(u'0' + digit));
    NormaliseClassCode();
}

void TFrmGenera::NormaliseClassCode()
{
    labCb_ = GeneratorTables::NormaliseClassCode(labCb_);
    Lab_utildiz->clear();
    Lab_numdiz->clear();
    Lab_num->clear();
    Lab_cont->clear();
    Lab_pre->clear();
    // The box is enabled and flagDizio_ cleared before the lookup. A code with no table row
    // therefore leaves the suggestion allowed and Spn_Max's maximum unchanged.
    Cb_dizio->setEnabled(true);
    flagDizio_ = false;
    if (const GeneratorTables::ClassCodeInfo* info = GeneratorTables::FindClassCode(labCb_.toInt())) {
        // Lowering the maximum also cuts a larger current length down to it, which emits
        // valueChanged and clears the result again.
        Spn_Max->setMaximum(info->maxLength);
        Led1->setText(GeneratorTables::LengthCaption(*info));
        if (!info->dictionary) {
            Cb_dizio->setChecked(false);
            Cb_dizio->setEnabled(false);
        }
        flagDizio_ = info->flagDizio;
    }
    // The work lists are emptied, so the next generation builds them for the new classes.
    routines_.ResetWorkLists();
}

void TFrmGenera::ResetResultDisplay()
{
    ClearCharts();
    routines_.ResetWorkLists();
    Edit1->clear();
    // The statistics, the figures and the password counter labCon_ start over. The next ratio and
    // count then cover only the passwords made after this point.
    analysis_.ResetStatistics();
    figures_ = {};
    labCon_ = 0;
    for (QLabel* l : classCounters)
        l->setText(QStringLiteral("0"));
    for (QLabel* l : {Lab_utildiz, Lab_numdiz, Lab_spia, Lab_num, Lab_cont, Lab_pre, Lab_Car})
        l->clear();
    for (QLabel* image : classImages)
        image->setText(QStringLiteral("\u25CB"));
    Img_led->setText(QStringLiteral("\u25CB"));
}

void TFrmGenera::SbGenClick()
{
    // With no class ticked, a message is shown and there is no run.
    if (labCb_.isEmpty()) {
        services_.shell.messages.MsgSelectSets();
        return;
    }
    // The generated field becomes the copy button's source again.
    selclip_ = true;
    // A running clipboard countdown ends through the same call as the clear-clipboard button,
    // before new passwords appear.
    clip_->Stop();
    // More than one password turns listing on, so the run's passwords land in Lw1, and that tab is
    // brought to the front.
    if (Spinum->value() > 1)
        cb7->setChecked(true);
    if (cb7->isChecked())
        PageControl1->setCurrentIndex(0);
    const int count = Spinum->value();
    const int code = labCb_.toInt();
    const bool listed = cb7->isChecked();
    const bool suggest = Cb_dizio->isChecked();
    const bool precision = Cbcont->isChecked();
    // The whole run is made first and shown once: the window takes no input meanwhile (it
    // runs within one frame), so the list, the figures and the charts are filled and painted
    // once per run, not once per password.
    QList<QTreeWidgetItem*> rows;
    std::optional<DictionarySuggestion::Result> suggestion;
    PrecisionFigures checked;
    QString last;
    bool failed = false;
    int made = 0;
    Lab_Car->clear(); // emptied with the work lists at every password
    for (int i = 1; i <= count; ++i) {
        // Each password starts from emptied work lists.
        routines_.ResetWorkLists();
        // With the suggestion on, a word is drawn for each password, but only the last one drawn
        // is shown.
        if (suggest)
            suggestion = SuggestDictionaryWord();
        routines_.Spn_Max = Spn_Max->value();
        // A password the routines cannot finish ends the run. The passwords made so far are still
        // shown, and the error box follows.
        if (routines_.GeneratePassword(code) != GenerationRoutines::Outcome::Done) {
            failed = true;
            break;
        }
        last = routines_.Edit1;
        // figures_ is replaced by each password's analysis, so the display shows the last
        // password's.
        figures_ = analysis_.AnalyseGeneratedPassword(last, Ticked(), Spn_Max->value());
        // labCon_ counts every password since the last reset, across runs, and is shown as the
        // number made.
        ++labCon_;
        // Precision is counted for every password, but only the last call's figures are shown.
        if (precision)
            checked = UpdatePrecision();
        if (listed)
            rows.append(NewRow(last));
        ++made;
    }
    // Edit1 shows the run's last password, or an empty text when none was made.
    Edit1->setText(last);
    if (suggest) {
        // A missing or empty dictionary gives no suggestion; the run goes on.
        Lab_utildiz->setText(suggestion ? suggestion->text : QString());
        Lab_numdiz->setText(suggestion ? suggestion->lengthText : QString());
    }
    // The figures, list rows and custom field change only when at least one password was made.
    if (made > 0) {
        ShowAnalysis();
        // The ratio uses the complete and incomplete counts of the last analysis. For 1 incomplete
        // and 2 complete it shows "00,50".
        pan_num[3]->setText(RatioText(figures_.Incomplete, figures_.Complete));
        pan_num[0]->setText(QString::number(labCon_));
        if (precision) {
            Lab_num->setText(QString::number(checked.Checked));
            Lab_cont->setText(QString::number(checked.FlaggedCount));
            Lab_pre->setText(checked.PercentText);
        }
        if (!rows.isEmpty()) {
            // All rows go in with one call, and the list scrolls to the newest.
            Lw1->addTopLevelItems(rows);
            Lw1->scrollToItem(rows.last());
            ListChanged(Lw1);
        }
        // Language row 677 or 678 is shown, depending on whether the last password covered every
        // ticked class.
        pan_ins->setText(services_.shell.language.Row(figures_.Covered ? 677 : 678));
        // The last password is also written into the custom field, as its starting text.
        SetCustomText(last);
    }
    // Only the local copy is wiped: Edit1 keeps showing the password.
    SecureWipe(last);
    // The status line gives the number this run made, even after a failure.
    Lab_spia->setText(QLatin1Char(' ') + services_.shell.language.Row(679) + QStringLiteral(": ") + QString::number(made)
                      + QLatin1Char(' ') + services_.shell.language.Row(204));
    // The run's figures may widen the page: the window grows with it as far as the screen allows
    // (once the layout has taken them).
    QTimer::singleShot(0, this, [this] { ScreenFit::Grow(this, body_); });
    // The error comes after the display is updated, so the box appears over the partial result.
    if (failed)
        services_.shell.box.Show(MessageBoxHost::Type::Error, FixedTexts::Text(FixedTexts::Id::GenerationFailed),
                                 MessageBoxHost::Buttons::Ok);
}

std::optional<DictionarySuggestion::Result> TFrmGenera::SuggestDictionaryWord()
{
    // Uses the routines' own random source, with the current dictionary choice, upper-case flag,
    // class code and length.
    return DictionarySuggestion::Suggest(suggestionWords_, Cbx3->currentIndex(), routines_.Random(), flagDizio_,
                                         labCb_.toInt(), Spn_Max->value());
}

CharacterClasses TFrmGenera::Ticked() const
{
    CharacterClasses ticked{};
    // Index d - 1 is true when digit d appears in labCb_, so "135" gives true, false, true, false,
    // true.
    for (int d = 1; d <= GeneratorTables::kClassCount; ++d)
        ticked[static_cast<std::size_t>(d - 1)] = labCb_.contains(QChar(u'0' + d));
    return ticked;
}

void TFrmGenera::ShowAnalysis()
{
    Pan_bit->setText(figures_.Rating.BitsText);
    Pan_med->setText(figures_.Rating.ClassWord);
    JvGradient2->SetColour(figures_.Rating.BarColor);
    for (std::size_t k = 0; k < 5; ++k) {
        classCounters[k]->setText(QString::number(figures_.Counts[k]));
        classImages[k]->setText(figures_.Present[k] ? QStringLiteral("\u25CF") : QStringLiteral("\u25CB"));
    }
    Img_led->setText(figures_.Covered ? QStringLiteral("\u25CF") : QStringLiteral("\u25CB"));
    pan_num[1]->setText(QString::number(figures_.Complete));
    pan_num[2]->setText(QString::number(figures_.Incomplete));
    // Ok becomes usable here, once a password has been analysed.
    SbOk->setEnabled(true);
    Chart1->SetPresence(figures_.Present);
    // Chart1 is updated at every analysis, Chart2 only while Cb_Chart is ticked.
    if (Cb_Chart->isChecked())
        Chart2->SetValues(figures_.Counts);
}

PrecisionFigures TFrmGenera::UpdatePrecision()
{
    // Only the characters the password took from the final list are looked at.
    const std::vector<int> used = routines_.UsedNumbers();
    // The analysis gets the used codes and their count.
    return analysis_.UpdatePrecision(Ticked(), used, static_cast<int>(used.size()));
}

void TFrmGenera::ClearCharts()
{
    Chart1->Clear();
    Chart2->Clear();
}

void TFrmGenera::SbAnnuClick()
{
    // Clears the shown password and figures. Unlike ResetResultDisplay, it keeps the statistics,
    // labCon_ and the class marks, so the next run goes on counting from them.
    routines_.ResetWorkLists();
    Edit1->clear();
    for (QLabel* l : classCounters)
        l->setText(QStringLiteral("0"));
    for (QLabel* l : {Lab_utildiz, Lab_numdiz, Lab_num, Lab_cont, Lab_pre, Lab_spia, Lab_Car})
        l->clear();
    ClearCharts();
}

void TFrmGenera::Edit1Change()
{
    const QString text = Edit1->text();
    // pan_num[4] shows the generated password's length in characters.
    pan_num[4]->setText(QString::number(text.size()));
    if (text.isEmpty()) {
        // An emptied generated field also wipes the custom password and clears the run's figures,
        // including the length just set.
        Edit2->Wipe();
        for (QLabel* l : {pan_ins, Pan_med, Pan_bit})
            l->clear();
        for (QLabel* l : pan_num)
            l->clear();
    }
    JvGradient2->setVisible(!text.isEmpty());
    // Nothing can be typed into the custom field before a password has been generated.
    Edit2->setReadOnly(text.isEmpty());
}

QString TFrmGenera::CustomText(bool selectionOnly) const
{
    // CustomText returns a plain QString, and every caller here wipes it after use.
    SecureBytes clear = Edit2->Password();
    std::size_t from = 0, length = clear.size();
    if (selectionOnly) {
        // One byte per character: the field holds Windows-1252 text.
        from = std::min(static_cast<std::size_t>(std::max(0, Edit2->selectionStart())), clear.size());
        // A selection past the text is clamped. With 10 bytes, start 8 and length 5 give from 8
        // and length 2, and a start beyond the end gives an empty text.
        length = std::min(static_cast<std::size_t>(Edit2->selectionLength()), clear.size() - from);
    }
    // fromRawData does not copy, so decoding must happen while clear is still alive, as it does
    // here.
    return Cp1252Codec::Decode(
        QByteArray::fromRawData(reinterpret_cast<const char*>(clear.data() + from), static_cast<qsizetype>(length)));
}

void TFrmGenera::SetCustomText(const QString& text)
{
    QByteArray bytes = Cp1252Codec::Encode(text);
    Edit2->WritePassword(AsBytes(bytes));
    // The encoded buffer is wiped right after the write.
    SecureWipe(bytes);
}

void TFrmGenera::Edit2Change()
{
    const int length = Edit2->PasswordLength();
    // Eight bits per character, so 12 characters show "96 Bit Key".
    Pan_par->setText(QString::number(8 * length) + QStringLiteral(" Bit Key"));
    Pan_chr->setText(QString::number(length));
    // An empty field clears every rating, including the two figures just set.
    if (length == 0) {
        for (QLabel* l : {Pnl_Dizio, Pan0, Pan1, Pan_par, Pan_chr})
            l->clear();
    } else {
        EvaluateStrength();
    }
    JvGradient3->setVisible(length > 0);
}

void TFrmGenera::EvaluateStrength()
{
    QString text = CustomText();
    const StrengthRating rating =
        StrengthMeter::EvaluateStrength(text, {.CapAbove100 = true, .BitsFromLength = Spn_Max->value()});
    SecureWipe(text);
    Pan1->setText(rating.BitsText);
    // Right after a run the custom rating shows the generated password's.
    int total = selclip_ ? figures_.Rating.Total : rating.Total;
    // Any total above 100 is shown as 97, so 120 becomes 97.
    if (total > 100)
        total = 97;
    Lab_totper->setText(QString::number(total));
    // The class word and the bar colour follow the shown total, so they match the figure.
    const StrengthLevel level = StrengthMeter::ClassOf(total);
    Pan0->setText(StrengthMeter::ClassWord(level));
    JvGradient3->SetColour(StrengthMeter::BarColor(level));
}

void TFrmGenera::SbunoClick()
{
    if (Edit2->PasswordLength() == 0)
        return;
    QString text = CustomText();
    // Checks the custom text against the dictionary chosen in Cbx3 and shows the word found.
    Pnl_Dizio->setText(dictionary_.CheckDictionary(text, Cbx3->currentIndex()).Word);
    SecureWipe(text);
}

void TFrmGenera::SbtuttiClick()
{
    if (Edit2->PasswordLength() == 0)
        return;
    QString text = CustomText();
    // The same check against all dictionaries.
    Pnl_Dizio->setText(dictionary_.CheckAllDictionaries(text).Word);
    SecureWipe(text);
}

void TFrmGenera::SbcontClick()
{
    if (Edit2->PasswordLength() == 0)
        return;
    if (Edit2->hasSelectedText()) {
        // With a selection, the caret goes back where cursorPositionChanged last left it. Without
        // one, the field takes focus with the caret at the end and nothing selected.
        const int caret = selstart_;
        Edit2->ReversePassword();
        Edit2->setCursorPosition(caret);
    } else {
        Edit2->ReversePassword();
        Edit2->setFocus();
        Edit2->end(false);
    }
    // The reversed text is rated again, and the last dictionary result is cleared, since it was
    // for the old order.
    if (Edit2->PasswordLength() > 0) {
        Pnl_Dizio->clear();
        EvaluateStrength();
    }
}

void TFrmGenera::Sb_PiuClick()
{
    // The zoom changes only while Lab_Car shows a character.
    if (Lab_Car->text().isEmpty())
        return;
    zoom_ = std::min(zoom_ + 1, 4);
    QFont f = Lab_Car->font();
    // zoom_ steps through 0..4 and selects sizes 10, 12, 14, 18 or 24 points. From step 1 (12
    // points), one press gives 14, and step 4 is the ceiling.
    f.setPointSize(std::array{10, 12, 14, 18, 24}[static_cast<std::size_t>(zoom_)]);
    Lab_Car->setFont(f);
}

void TFrmGenera::Sb_MenoClick()
{
    if (Lab_Car->text().isEmpty())
        return;
    // Step 0, 10 points, is the floor.
    zoom_ = std::max(zoom_ - 1, 0);
    QFont f = Lab_Car->font();
    f.setPointSize(std::array{10, 12, 14, 18, 24}[static_cast<std::size_t>(zoom_)]);
    Lab_Car->setFont(f);
}

void TFrmGenera::ShowZoomedCharacter()
{
    // The character just before the caret; with the caret at the start, the first one.
    const QString text = Edit1->text();
    if (text.isEmpty()) {
        Lab_Car->clear();
        return;
    }
    // The caret is clamped to 1..size, so index p - 1 is always inside the text. Caret 0 shows the
    // first character, and caret 5 in "abcdef" shows 'e'.
    const int p = std::clamp(Edit1->cursorPosition(), 1, static_cast<int>(text.size()));
    Lab_Car->setText(QString(text[p - 1]));
}

bool TFrmGenera::eventFilter(QObject* watched, QEvent* event)
{
    // The zoom follows the user's click or key in the generated password, never the program's
    // own writes to it (those leave the caret wherever the text's length puts it). The caret has
    // moved by the press before the release comes.
    if (watched == Edit1 && (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyRelease)) {
        ShowZoomedCharacter();
    } else if (event->type() == QEvent::FocusIn) {
        // Focus picks the copy button's source: Edit1 sets selclip_, and Edit2 clears it.
        selclip_ = watched == Edit1;
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The cast holds for both watched fields, because Edit2's TAklEdit is used as a QLineEdit
        // throughout.
        auto* edit = static_cast<QLineEdit*>(watched);
        if (key->matches(QKeySequence::Paste)) {
            // Nothing is pasted into the password fields; a text on the clipboard is emptied.
            if (services_.shell.clipboard.HoldsText())
                clip_->Stop();
            // Returning true keeps the key from reaching the field.
            return true;
        }
        if (key->matches(QKeySequence::Copy)) {
            // A copy from a password field is secret and cleared after the countdown.
            QString selected = !edit->hasSelectedText() ? QString()
                               : watched == Edit2      ? CustomText(true)
                                                       : edit->selectedText();
            clip_->Copy(selected);
            SecureWipe(selected);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmGenera::SbclipClick()
{
    // selclip_ picks the source: Edit1 after a run or its focus, the custom field after it took
    // focus or a row. An empty source copies nothing.
    if (selclip_ && !Edit1->text().isEmpty())
        clip_->Copy(Edit1->text());
    else if (!selclip_ && Edit2->PasswordLength() > 0) {
        QString text = CustomText();
        clip_->Copy(text);
        SecureWipe(text);
    }
}

void TFrmGenera::SbpulclipClick()
{
    clip_->Stop();
}

void TFrmGenera::Timer1Timer()
{
    clip_->Tick();
}

void TFrmGenera::ShowClipboard()
{
    Lab_board->setText(clip_->statusText);
    Image15->setVisible(clip_->iconShown);
}

QTreeWidget* TFrmGenera::ActiveList() const
{
    // Tab 1 holds the custom list Lw2, and any other index means Lw1.
    return PageControl1->currentIndex() == 1 ? Lw2 : Lw1;
}

QLabel* TFrmGenera::CounterOf(QTreeWidget* list) const
{
    return list == Lw1 ? Lab_vorl : Lab_pers;
}

QMenu* TFrmGenera::MenuOf(QTreeWidget* list) const
{
    return list == Lw1 ? popup2_ : popup3_;
}

QTreeWidgetItem* TFrmGenera::NewRow(const QString& password) const
{
    // The row holds the password, the class code at the moment it is made, and the length in
    // characters. It is not yet in a list.
    auto* item = new QTreeWidgetItem(QStringList{password, labCb_, QString::number(password.size())});
    item->setTextAlignment(1, Qt::AlignCenter);
    item->setTextAlignment(2, Qt::AlignCenter);
    return item;
}

void TFrmGenera::AddRow(QTreeWidget* list, const QString& password)
{
    QTreeWidgetItem* item = NewRow(password);
    list->addTopLevelItem(item);
    list->scrollToItem(item);
    ListChanged(list);
}

void TFrmGenera::ListChanged(QTreeWidget* list)
{
    const int rows = list->topLevelItemCount();
    // An empty list shows no count instead of 0.
    CounterOf(list)->setText(rows == 0 ? QString() : QString::number(rows));
    const bool selected = !list->selectedItems().isEmpty();
    const QList<QAction*> actions = MenuOf(list)->actions();
    int item = 0;
    for (QAction* a : actions) {
        if (a->isSeparator())
            continue;
        // The counter skips separators, so index 5 is the sixth action, "Cancella lista", which
        // stays enabled without a selection.
        a->setEnabled(item++ == 5 || selected);
    }
}

void TFrmGenera::SbInserClick()
{
    if (Edit2->PasswordLength() == 0)
        return;
    // The custom tab is brought to the front so the new row is in view.
    PageControl1->setCurrentIndex(1);
    QString text = CustomText();
    AddRow(Lw2, text);
    SecureWipe(text);
}

void TFrmGenera::TakeRowIntoCustom(QTreeWidget* list)
{
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty())
        return;
    // The custom field becomes the copy button's source.
    selclip_ = false;
    SetCustomText(selected.first()->text(0));
}

void TFrmGenera::SbdelClick()
{
    QTreeWidget* list = ActiveList();
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    // Only the first selected row is removed, and only after the box confirms. The lists allow a
    // single selection.
    if (!selected.isEmpty() && services_.shell.box.AskBeforeRemoving(services_.shell.language.Row(324) + QStringLiteral("?")))
        delete selected.first();
    ListChanged(list);
    for (QLabel* counter : {Lab_vorl, Lab_pers})
        if (counter->text() == QLatin1String("0"))
            counter->clear();
}

void TFrmGenera::SbPulClick()
{
    QTreeWidget* list = ActiveList();
    const LanguageTable& l = services_.shell.language;
    const QString question = list == Lw1 ? l.Row(328) + QStringLiteral("Vorlex?")
                                         : l.Row(328) + QLatin1Char(' ') + l.Row(409) + QStringLiteral(" ?");
    // A list that is already empty asks nothing.
    if (list->topLevelItemCount() > 0 && services_.shell.box.AskBeforeRemoving(question))
        list->clear();
    CounterOf(list)->clear();
}

void TFrmGenera::SbSalvaClick()
{
    QTreeWidget* list = ActiveList();
    // An empty generated list is not saved. The custom list goes to the save dialog even when
    // empty.
    if (list == Lw1 && Lw1->topLevelItemCount() == 0)
        return;
    QStringList passwords;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        passwords << list->topLevelItem(i)->text(0);
    const QString title = services_.shell.language.Row(419) + QStringLiteral(": vdt, doc, rtf, txt, xls");
    QString path;
    // A save hook, when set, takes the place of the file dialog and receives the not-encrypted
    // note to show.
    if (services_.askSavePath) {
        path = services_.askSavePath(this, title, FixedTexts::Text(FixedTexts::Id::GeneratedListNotEncrypted));
    } else {
        QFileDialog dialog(this, title, QStringLiteral("Lista"),
                           QStringLiteral("vdt Files (*.vdt);;doc Files (*.doc);;rtf Files (*.rtf);;txt Files (*.txt);;"
                                          "xls Files (*.xls)"));
        // Only the non-native dialog has a Qt layout that the note can be added to.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("vdt"));
        // The warning goes on a row of its own under the fields: as the caption of a field it
        // widened the captions' column and squeezed "Cerca in" to its icon.
        auto* note = new QLabel(FixedTexts::Text(FixedTexts::Id::GeneratedListNotEncrypted), &dialog);
        note->setObjectName(QStringLiteral("listNote"));
        note->setWordWrap(true);
        // The note goes on a new row spanning every column of the dialog's grid.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
            grid->addWidget(note, grid->rowCount(), 0, 1, grid->columnCount());
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().first();
    }
    // A cancelled dialog writes nothing.
    if (path.isEmpty())
        return;
    QString error;
    if (!PasswordListFile::Write(path, passwords, &error)) {
        services_.shell.box.Show(MessageBoxHost::Type::Error, FixedTexts::Text(FixedTexts::Id::GeneratedListNotSaved).arg(error), MessageBoxHost::Buttons::Ok);
        return;
    }
    // The list goes to the file-encryption window only when cb8 is ticked and enabled, that is,
    // when that window did not open the generator, and when the hook is set.
    if (cb8->isChecked() && cb8->isEnabled() && services_.openFileEncryption)
        services_.openFileEncryption(path);
}

void TFrmGenera::SbOkClick()
{
    const GeneratorCaller caller = services_.caller;
    // The windows whose password field waits for one insist on a generated password; the main
    // window's command and the recipe window may close without.
    const bool waitsForPassword = caller == GeneratorCaller::EntryEditor || caller == GeneratorCaller::NewCardDialog
                               || caller == GeneratorCaller::FileEncryption;
    if (waitsForPassword && Edit1->text().isEmpty()) {
        services_.shell.messages.MsgGeneratePassword();
        return;
    }
    // A selected row wins over Edit1, and a Lw2 row wins over a Lw1 row, since it is read last.
    QString password = Edit1->text();
    if (!Lw1->selectedItems().isEmpty())
        password = Lw1->selectedItems().first()->text(0);
    if (!Lw2->selectedItems().isEmpty())
        password = Lw2->selectedItems().first()->text(0);
    // Nothing is handed back to the main window, nor when Edit1 is empty, even with a list row
    // selected.
    if (!Edit1->text().isEmpty() && caller != GeneratorCaller::MainWindow && services_.handBack) {
        GeneratedPassword handed;
        QByteArray utf8 = password.toUtf8();
        // The bytes are copied into wiped memory, and the temporary QByteArray is wiped. The
        // length counts the QString's UTF-16 units.
        handed.utf8.assign(utf8.begin(), utf8.end());
        SecureWipe(utf8);
        handed.length = static_cast<int>(password.size());
        services_.handBack(handed);
    }
    SecureWipe(password);
    // accept hides the window, so hideEvent saves the settings and resets the caller.
    accept();
}
