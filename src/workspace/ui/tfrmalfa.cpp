/*
 * Edits a personal alphabet in a dialog: Sg1 holds the pool of symbols, Sg2 maps letters and Sg3
 * maps digits, each with a label row above each symbol row. Each non-spontaneous show loads the
 * card's alphabet into both loaded_ and alphabet_. Every edit then changes alphabet_, and
 * ShowGrids and ShowAlphabetValidity redraw the grids, the test translation and the validity
 * fields. done, reached by OK, Close or Esc, runs StoreAlphabet once per opening, guarded by
 * stored_, before the dialog closes. SymbolCell and PositionAt convert in both directions between
 * alphabet positions and grid cells.
 */
#include "workspace/ui/tfrmalfa.h"

#include "app/eventsounds.h"
#include "app/imagelist.h"
#include "app/languagetable.h"
#include "app/messageboxhost.h"
#include "card/cardmodel.h"
#include "common/ui/windowtitle.h"
#include "crypto/randomsource.h"
#include "foundation/fixedtexts.h"
#include "workspace/ui/cardprinter.h"
#include "workspace/ui/findingservices.h"
#include "workspace/ui/workspaceservices.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Every cell gets an item, so later item(r, c) calls within the grid never return null. The fixed
// size matches the default 24x20 sections plus 4 pixels; for example, Sg1's 21 columns give 508
// pixels. With scrollbars off, the whole grid is always in view.
QTableWidget* Grid(QWidget* parent, int rows, int columns, const char* name)
{
    auto* g = new QTableWidget(rows, columns, parent);
    g->setObjectName(QString::fromLatin1(name));
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->horizontalHeader()->setMinimumSectionSize(10);
    g->horizontalHeader()->setDefaultSectionSize(24);
    g->verticalHeader()->setDefaultSectionSize(20);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setFixedSize(columns * 24 + 4, rows * 20 + 4);
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            g->setItem(r, c, item);
        }
    return g;
}

} // namespace

TFrmAlfa::TFrmAlfa(FindingServices& services, QWidget* parent) : QDialog(parent), s_(services)
{
    setObjectName(QStringLiteral("TFrmAlfa"));
    Build();
    previewAlphabet = [this](const PersonalAlphabet& a) {
        CardPrinter::PreviewAlphabet(this, a, s_.workspace.shell.language, s_.workspace.shell.programFolder);
    };
}

// Positions 0 to 25 map to Sg2 row 1, 26 to 51 to Sg2 row 3, and 52 onward to Sg3 row 1; the point
// holds the column in x and the row in y. For example, p = 30 gives column 4, row 3 of Sg2; the
// label for that symbol sits one row above.
QPoint TFrmAlfa::SymbolCell(int p, bool* digits)
{
    *digits = p >= 52;
    if (p < 26)
        return {p, 1};
    if (p < 52)
        return {p - 26, 3};
    return {p - 52, 1};
}

// The inverse of SymbolCell. Sg2 row 3, column 4 gives 26 + 4 = 30. Label rows and any other grid
// give -1.
int TFrmAlfa::PositionAt(QTableWidget* grid, int row, int column) const
{
    if (grid == Sg2 && (row == 1 || row == 3))
        return (row == 1 ? 0 : 26) + column;
    if (grid == Sg3 && row == 1)
        return 52 + column;
    return -1;
}

void TFrmAlfa::Build()
{
    auto* layout = new QVBoxLayout(this);
    const WindowTitle title = WindowTitle::Add(this, layout);
    lab_titolo = title.title;
    lab_sottotitolo = title.subtitle;
    Sg1 = Grid(this, 9, 21, "Sg1");
    const QStringList& pool = PersonalAlphabet::Pool();
    for (int c = 0; c < 21; ++c)
        for (int r = 0; r < 9; ++r)
            Sg1->item(r, c)->setText(pool.value(9 * c + r));
    layout->addWidget(Sg1);
    Sg2 = Grid(this, 4, 26, "Sg2");
    Sg3 = Grid(this, 2, 10, "Sg3");
    // The label rows take each position's character and the button colour, which sets them apart
    // from the symbol rows below.
    for (int p = 0; p < PersonalAlphabet::kCharacters; ++p) {
        bool digits = false;
        const QPoint cell = SymbolCell(p, &digits);
        QTableWidget* g = digits ? Sg3 : Sg2;
        g->item(cell.y() - 1, cell.x())->setText(QString(PersonalAlphabet::CharacterAt(p)));
        g->item(cell.y() - 1, cell.x())->setBackground(palette().button());
    }
    labLetters_ = new QLabel(this);
    layout->addWidget(labLetters_);
    layout->addWidget(Sg2);

    // The digits, and beside them the buttons that make, restore, clear and print the alphabet.
    auto* digitsRow = new QHBoxLayout;
    auto* digitColumn = new QVBoxLayout;
    labNumbers_ = new QLabel(this);
    digitColumn->addWidget(labNumbers_);
    digitColumn->addWidget(Sg3);
    digitsRow->addLayout(digitColumn);
    digitsRow->addStretch();
    auto* making = new QVBoxLayout;
    labGeneration_ = new QLabel(this);
    making->addWidget(labGeneration_);
    auto* tools = new QHBoxLayout;
    SbGen = new QToolButton(this);
    SbRip = new QToolButton(this);
    SbClear = new QToolButton(this);
    SbPrint = new QToolButton(this);
    for (QToolButton* b : {SbGen, SbRip, SbClear, SbPrint}) {
        b->setIconSize(QSize(24, 24));
        tools->addWidget(b);
    }
    making->addLayout(tools);
    making->addStretch();
    digitsRow->addLayout(making);
    layout->addLayout(digitsRow);

    auto* lower = new QHBoxLayout;
    testBox_ = new QGroupBox(this);
    auto* test = new QVBoxLayout(testBox_);
    Edit1 = new QLineEdit(testBox_);
    Edit1->setMaxLength(30);
    Lant = new QLabel(testBox_);
    Lant->setTextInteractionFlags(Qt::TextSelectableByMouse);
    test->addWidget(Edit1);
    test->addWidget(Lant);
    test->addStretch();
    lower->addWidget(testBox_, 1);

    expiryBox_ = new QGroupBox(this);
    auto* validity = new QFormLayout(expiryBox_);
    Spinum = new QSpinBox(expiryBox_);
    Spinum->setRange(PersonalAlphabet::kMinValidity, PersonalAlphabet::kMaxValidity);
    if (auto* typed = Spinum->findChild<QLineEdit*>())
        typed->setReadOnly(true); // arrows only
    Lab_datalfa = new QLabel(expiryBox_);
    Dt1 = new QDateEdit(expiryBox_);
    Dt1->setReadOnly(true);
    Dt1->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // The blank special text shows when the date is at its minimum, which ShowAlphabetValidity
    // sets when there is no expiry.
    Dt1->setSpecialValueText(QStringLiteral(" "));
    Dt1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    Lab_day = new QLabel(expiryBox_);
    Image1 = new QLabel(expiryBox_);
    auto* left = new QHBoxLayout;
    left->addWidget(Image1);
    left->addWidget(Lab_day, 1);
    labDays_ = new QLabel(expiryBox_);
    validity->addRow(labDays_, Spinum);
    validity->addRow(FixedTexts::Text(FixedTexts::Id::AlphabetCreatedOn), Lab_datalfa);
    validity->addRow(FixedTexts::Text(FixedTexts::Id::AlphabetExpiresOn), Dt1);
    validity->addRow(FixedTexts::Text(FixedTexts::Id::AlphabetDaysLeft), left);
    lower->addWidget(expiryBox_);
    layout->addLayout(lower);

    auto* buttons = new QHBoxLayout;
    SbOk = new QPushButton(this);
    SbClose = new QPushButton(this);
    SbHelp = new QPushButton(this);
    buttons->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{SbOk, SbClose, SbHelp})
        buttons->addWidget(w);
    layout->addLayout(buttons);

    connect(SbGen, &QToolButton::clicked, this, &TFrmAlfa::SbGenClick);
    connect(SbRip, &QToolButton::clicked, this, &TFrmAlfa::SbRipClick);
    connect(SbClear, &QToolButton::clicked, this, &TFrmAlfa::SbClearClick);
    connect(SbPrint, &QToolButton::clicked, this, &TFrmAlfa::SbPrintClick);
    connect(SbOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(SbClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(SbHelp, &QPushButton::clicked, this, [this] {
        if (s_.workspace.shell.showHelp)
            s_.workspace.shell.showHelp(1);
    });
    connect(Sg1, &QTableWidget::cellDoubleClicked, this, &TFrmAlfa::PoolDoubleClicked);
    for (QTableWidget* g : {Sg2, Sg3}) {
        // The letter or digit grid clicked last is where the next pool double-click puts its
        // symbol.
        connect(g, &QTableWidget::cellClicked, this, [this, g] { lastGrid_ = g; });
        connect(g, &QTableWidget::cellDoubleClicked, this,
                [this, g](int row, int column) { SymbolDoubleClicked(g, row, column); });
    }
    // The pool cell under the cursor shows where its symbol is used.
    connect(Sg1, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        // A pool symbol that no position holds gives a negative holder, and nothing moves. The
        // null check covers the current cell being cleared, where the row and column are -1.
        const int holder = alphabet_.HolderOf(Sg1->item(row, column) ? Sg1->item(row, column)->text() : QString());
        if (holder < 0)
            return;
        bool digits = false;
        const QPoint cell = SymbolCell(holder, &digits);
        (digits ? Sg3 : Sg2)->setCurrentCell(cell.y(), cell.x());
    });
    connect(Edit1, &QLineEdit::textChanged, this, &TFrmAlfa::Translate);
    Edit1->installEventFilter(this);
    // QSpinBox emits only on a real change. The setValue in showEvent therefore reaches this, and
    // the alphabetDaysChosen hook, only when the loaded validity differs from the spin's value.
    connect(Spinum, &QSpinBox::valueChanged, this, [this](int days) {
        alphabet_.SetValidity(days);
        ShowAlphabetValidity();
        if (s_.alphabetDaysChosen)
            s_.alphabetDaysChosen(days);
    });
    ApplyFormTexts();
}

void TFrmAlfa::ApplyFormTexts()
{
    const LanguageTable& l = s_.workspace.shell.language;
    setWindowTitle(QString());   // the title row says it
    lab_titolo->setText(l.Row(332));
    lab_sottotitolo->setText(l.Row(333));
    expiryBox_->setTitle(l.Row(186));
    labDays_->setText(l.Row(334) + QStringLiteral(" 7 - 30:"));
    labLetters_->setText(l.Row(335) + QLatin1Char(':'));
    labNumbers_->setText(l.Row(336) + QLatin1Char(':'));
    testBox_->setTitle(l.Row(316) + QStringLiteral("..."));
    labGeneration_->setText(l.Row(337));
    SbGen->setToolTip(l.Row(339));
    SbRip->setToolTip(l.Row(340));
    SbClear->setToolTip(l.Row(328));
    SbPrint->setToolTip(l.Row(341));
    Spinum->setToolTip(l.Row(342));
    Dt1->setToolTip(l.Row(343));
    SbGen->setIcon(QIcon(ImageList::Path(24, "accessories-character-map")));
    SbRip->setIcon(QIcon(ImageList::Path(24, "view-refresh")));
    SbClear->setIcon(QIcon(ImageList::Path(24, "edit-clear")));
    SbPrint->setIcon(QIcon(ImageList::Path(24, "document-print")));
    SbOk->setText(QStringLiteral("&OK"));
    SbClose->setText(QLatin1Char('&') + l.Row(275));
    SbHelp->setText(QLatin1Char('&') + l.Row(276));
}

void TFrmAlfa::showEvent(QShowEvent* event)
{
    // An iconified window given back by the window manager is still open as it was left.
    if (event->spontaneous()) {
        QDialog::showEvent(event);
        return;
    }
    // The alphabet is reloaded from the card on each real opening, which discards any unstored
    // edits from the last one. Resetting stored_ lets done store again.
    QDialog::showEvent(event);
    WorkspaceServices::Call(s_.workspace.shell.onDialogShown);
    loaded_ = PersonalAlphabet::Load(s_.workspace.card.Listalfa);
    alphabet_ = loaded_;
    stored_ = false;
    // The spin is set before the grids are drawn; a change also runs the valueChanged handler
    // above.
    Spinum->setValue(alphabet_.Validity());
    ShowGrids();
    ShowAlphabetValidity();
}

void TFrmAlfa::hideEvent(QHideEvent* event)
{
    // Iconified by the window manager, the window stays open as it is.
    if (event->spontaneous()) {
        QDialog::hideEvent(event);
        return;
    }
    Edit1->clear();
    WorkspaceServices::Call(s_.workspace.shell.onDialogClosed);
    QDialog::hideEvent(event);
}

// accept and reject both end here, so OK, Close and Esc all store a complete alphabet. An
// incomplete one is refused with a message, and the dialog still closes.
void TFrmAlfa::done(int result)
{
    StoreAlphabet();
    QDialog::done(result);
}

void TFrmAlfa::ShowGrids()
{
    for (int p = 0; p < PersonalAlphabet::kCharacters; ++p) {
        bool digits = false;
        const QPoint cell = SymbolCell(p, &digits);
        (digits ? Sg3 : Sg2)->item(cell.y(), cell.x())->setText(alphabet_.Symbol(p));
    }
    Translate();
}

void TFrmAlfa::ShowAlphabetValidity()
{
    const QDate today = s_.workspace.Now().date();
    Lab_datalfa->setText(alphabet_.Created() ? alphabet_.Created()->toString(QStringLiteral("dd/MM/yyyy")) : QString());
    // The creation date's weekday as its hint.
    Lab_datalfa->setToolTip(alphabet_.Created() ? QLocale(QLocale::Italian).toString(*alphabet_.Created(), QStringLiteral("dddd"))
                                                : QString());
    // The date and validity lines as the card would keep them.
    const QStringList dated = alphabet_.Created()
                                ? QStringList{alphabet_.Created()->toString(QStringLiteral("dd/MM/yyyy")),
                                              QString::number(alphabet_.Validity())}
                                : QStringList();
    // When no expiry results, for example when there is no creation date, the day count is blank,
    // the date falls to its blank minimum and the icon is cleared.
    const auto e = AlphabetExpiry::Of(dated, today);
    Lab_day->setText(e ? QString::number(e->daysLeft) : QString());
    Dt1->setDate(e ? e->expires : Dt1->minimumDate()); // the minimum shows blank
    // The window's status icons 61, 69 and 62: the pictures of the card panel's active,
    // expiring and expired classes.
    if (!e) {
        Image1->clear();
        return;
    }
    const int icon = e->WindowIcon();
    // Any icon other than 61 or 69 shows the error picture.
    const char* picture = icon == 61 ? "weather-clear" : icon == 69 ? "dialog-warning" : "dialog-error";
    Image1->setPixmap(QIcon(ImageList::Path(24, picture)).pixmap(24, 24));
}

void TFrmAlfa::Translate()
{
    Lant->setText(alphabet_.Translate(Edit1->text()));
}

void TFrmAlfa::PoolDoubleClicked(int row, int column)
{
    // No target exists until Sg2 or Sg3 has been clicked, and a current cell on a label row gives
    // -1.
    const int target = lastGrid_ ? PositionAt(lastGrid_, lastGrid_->currentRow(), lastGrid_->currentColumn()) : -1;
    const QString symbol = Sg1->item(row, column)->text();
    if (target < 0 || !alphabet_.Assign(target, symbol))
        return; // a symbol in use is never given twice
    ShowGrids();
}

void TFrmAlfa::SymbolDoubleClicked(QTableWidget* grid, int row, int column)
{
    const int p = PositionAt(grid, row, column);
    if (p < 0)
        return;
    // Recording the grid makes the cleared position the target of the next pool double-click,
    // since its cell is now current.
    lastGrid_ = grid;
    alphabet_.Clear(p);
    ShowGrids();
}

void TFrmAlfa::SbGenClick()
{
    s_.workspace.shell.sounds.PlaySongAlgorithmAlphabet();
    // The new alphabet is dated today and takes the spin's validity; it replaces every manual
    // edit.
    alphabet_ = PersonalAlphabet::Random(RandomSource::System(), s_.workspace.Now().date(), Spinum->value());
    ShowGrids();
    ShowAlphabetValidity();
    Edit1->clear();
    Edit1->setFocus();
}

void TFrmAlfa::SbRipClick()
{
    // With no loaded alphabet there is nothing to restore, so the current symbols stay and only
    // the loaded creation date is taken back.
    if (!loaded_.IsEmpty())
        alphabet_ = loaded_;
    else
        alphabet_.SetCreated(loaded_.Created());
    ShowGrids();
    ShowAlphabetValidity();
    Edit1->clear();
    Edit1->setFocus();
}

void TFrmAlfa::SbClearClick()
{
    s_.workspace.shell.sounds.PlaySongMessage();
    // A refusal leaves the alphabet as it is.
    if (!s_.workspace.shell.box.AskBeforeRemoving(s_.workspace.shell.language.Row(328) + QLatin1Char('?')))
        return;
    alphabet_.ClearAll();
    Edit1->clear();
    ShowGrids();
}

void TFrmAlfa::SbPrintClick()
{
    if (previewAlphabet) {
        // hooks lives only while the preview runs.
        const ShellServices::DialogHooks hooks(s_.workspace.shell);
        previewAlphabet(alphabet_);
    }
}

bool TFrmAlfa::StoreAlphabet()
{
    // stored_ is set before the store is tried, so an incomplete alphabet warns once per opening
    // even if done runs again; showEvent clears the flag.
    if (stored_ || alphabet_.IsEmpty())
        return false; // nothing built: the card keeps what it had
    stored_ = true;
    const auto lines = alphabet_.Store(s_.workspace.Now().date());
    if (!lines) {
        s_.workspace.shell.sounds.PlaySongMessage();
        s_.workspace.shell.box.Show(MessageBoxHost::Type::Warning, FixedTexts::Text(FixedTexts::Id::AlphabetIncomplete), MessageBoxHost::Buttons::Ok);
        return false;
    }
    // The card and the session's modified flag change only when the lines differ. The protected
    // print hook is told in either case.
    if (*lines != s_.workspace.card.Listalfa) {
        s_.workspace.card.Listalfa = *lines;
        s_.workspace.session.MarkModified();
    }
    if (s_.protectedPrintAvailable)
        s_.protectedPrintAvailable(true);
    return true;
}

bool TFrmAlfa::eventFilter(QObject* watched, QEvent* event)
{
    // In the test field Esc empties the text (and so its translation) and Enter is dropped:
    // neither reaches the window, which would close on them.
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            Edit1->clear();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    // Every other key, and every other watched object, goes on to the dialog as usual.
    return QDialog::eventFilter(watched, event);
}
