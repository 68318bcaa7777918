/*
 * Runs the password analysis dialog. On each show that the program itself causes, it takes the
 * clear password of the record selected in the main window and puts one character into each strip
 * item. It then runs PasswordAnalysis on that password and fills the per-class position lists and
 * counts, the pie chart, the seven-column table and the rating stored with the record. The class
 * options, the three search buttons and clicks on position lists or table columns only change
 * which strip items or option are selected. Forget empties the password, the analysis and the
 * lists on hide and in the destructor. So LoadEntryPassword must run before AnalysePassword, and
 * the buttons act on what the last show loaded.
 */
#include "analysis/ui/tfrmanalizza.h"

#include "analysis/ui/analysisservices.h"
#include "app/imagelist.h"
#include "card/cardsession.h"
#include "foundation/cp1252codec.h"
#include "common/ui/piechart.h"
#include "common/ui/windowtitle.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kHelpContext = 48;

// Entry i describes class i + 1, matching the radio button ids, the order of positionLists and the
// CharacterClass values that CheckedClass returns.
struct ClassLook {
    const char* caption;      // above the position list and on the option
    const char* column;       // statistics table column
    const char* listName;
    const char* countName;
    const char* optionName;
    QColor colour;            // pie colour
};

// The fifth class has an invalid QColor, so AnalysePassword gives its pie slice the palette's
// tooltip base colour instead.
const ClassLook kClasses[5] = {
    {"0...9", "[1...0]", "List_num", "num", "RB1", QColor(0xFF, 0xFF, 0x00)},
    {"a...z", "[a...z]", "List_min", "min", "rb2", QColor(0xFF, 0x00, 0x00)},
    {"A...Z", "[A...Z]", "List_mai", "mai", "rb3", QColor(0x00, 0xFF, 0x00)},
    {"[|...\u00A7]", "[|...\u00A7]", "List_spe", "spe", "rb4", QColor(0xA6, 0xCA, 0xF0)},
    {"[{...\u00A6]", "[{...\u00A6]", "list_ascic", "ascic", "rb5", QColor()},
};

// Returns an empty icon when the shell has no image list, so the window still builds and shows
// without pictures.
QIcon IconOf(const ShellServices& shell, int index)
{
    return shell.icons ? QIcon(shell.icons->IconFile(index)) : QIcon();
}

QPixmap PictureOf(const ImageList* list, int index)
{
    // The picture is scaled to the list's own square size, Size by Size.
    return list ? QIcon(list->IconFile(index)).pixmap(list->Size(), list->Size()) : QPixmap();
}

QLabel* Picture(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QString CharacterText(std::uint8_t c)
{
    // Decodes one password byte as Windows-1252, so that a byte above 127 shows as its code page
    // character.
    return Cp1252Codec::Decode(QByteArray(1, static_cast<char>(c)));
}

QColor BandColour(PasswordAnalysis::Band band)
{
    // Picks the start colour of the rating gradient. A band outside the three cases falls through
    // to an invalid QColor.
    switch (band) {
    case PasswordAnalysis::Band::Red: return QColor(0xFF, 0x00, 0x00);
    case PasswordAnalysis::Band::Yellow: return QColor(0xFF, 0xFF, 0x00);
    case PasswordAnalysis::Band::Green: return QColor(0x00, 0xFF, 0x00);
    }
    return QColor();
}

} // namespace

TFrmAnalizza::TFrmAnalizza(AnalysisServices& services, QWidget* parent) : QDialog(parent), s_(services)
{
    setObjectName(QStringLiteral("FrmAnalizza"));
    setWindowFlag(Qt::Tool);
    auto* column = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    ImgTitle = Picture(this, "ImgTitle");
    header->addWidget(ImgTitle);
    auto* titles = new QVBoxLayout;
    const WindowTitle title = WindowTitle::Add(this, titles);
    header->addLayout(titles, 1);
    column->addLayout(header);
    lab_titolo = title.title;
    lab_sottotitolo = title.subtitle;

    // The password strip: one character per column; only the window changes its selection.
    List_pasw = new QListWidget(this);
    List_pasw->setObjectName(QStringLiteral("List_pasw"));
    List_pasw->setFlow(QListView::LeftToRight);
    List_pasw->setWrapping(false);
    List_pasw->setSelectionMode(QAbstractItemView::MultiSelection);
    List_pasw->setFocusPolicy(Qt::NoFocus);
    // Mouse presses go through the viewport, so the user cannot change the selection.
    // MultiSelection lets SelectStrip light several positions at once.
    List_pasw->viewport()->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Two text lines plus a margin is room for one row of items, since wrapping is off.
    List_pasw->setFixedHeight(List_pasw->fontMetrics().height() * 2 + 8);
    List_pasw->setUniformItemSizes(true);
    column->addWidget(List_pasw);

    auto* middle = new QHBoxLayout;
    auto* positions = new QVBoxLayout;
    lab_pos = new QLabel(this);
    positions->addWidget(lab_pos);
    auto* grid = new QGridLayout;
    gb1 = new QGroupBox(this);
    gb1->setObjectName(QStringLiteral("gb1"));
    auto* options = new QGridLayout(gb1);
    auto* group = new QButtonGroup(this);
    // Grid column i and option row i belong to class i + 1.
    for (int i = 0; i < 5; ++i) {
        const ClassLook& look = kClasses[i];
        auto* caption = new QLabel(QString::fromUtf8(look.caption), this);
        countLabels[i] = new QLabel(QStringLiteral("0"), this);
        countLabels[i]->setObjectName(QLatin1String(look.countName));
        positionLists[i] = new QListWidget(this);
        positionLists[i]->setObjectName(QLatin1String(look.listName));
        positionLists[i]->setMouseTracking(true);
        positionLists[i]->viewport()->setMouseTracking(true);
        // The filter sends each viewport's moves and enters to eventFilter, which enables a list
        // only while it has entries.
        positionLists[i]->viewport()->installEventFilter(this);
        positionLists[i]->setMinimumWidth(48);
        grid->addWidget(caption, 0, i);
        grid->addWidget(countLabels[i], 1, i);
        grid->addWidget(positionLists[i], 2, i);
        classOptions[i] = new QRadioButton(QString::fromUtf8(look.caption), gb1);
        classOptions[i]->setObjectName(QLatin1String(look.optionName));
        group->addButton(classOptions[i], i + 1);
        options->addWidget(classOptions[i], i, 0);
        // cls is copied into the lambda, because the loop variable i is gone by the time a click
        // arrives.
        const int cls = i + 1;
        connect(positionLists[i], &QListWidget::itemClicked, this, [this, cls](QListWidgetItem* item) {
            PositionClicked(cls, positionLists[cls - 1]->row(item));
        });
    }
    Sbdop = new QPushButton(gb1);
    Sbdop->setObjectName(QStringLiteral("Sbdop"));
    Sbseq = new QPushButton(gb1);
    Sbseq->setObjectName(QStringLiteral("Sbseq"));
    Sbseqtast = new QPushButton(gb1);
    Sbseqtast->setObjectName(QStringLiteral("Sbseqtast"));
    options->addWidget(Sbdop, 0, 1);
    options->addWidget(Sbseq, 1, 1);
    options->addWidget(Sbseqtast, 2, 1);
    connect(Sbdop, &QPushButton::clicked, this, &TFrmAnalizza::SbdopClick);
    connect(Sbseq, &QPushButton::clicked, this, &TFrmAnalizza::SbseqClick);
    connect(Sbseqtast, &QPushButton::clicked, this, &TFrmAnalizza::SbseqtastClick);
    positions->addLayout(grid, 1);
    middle->addLayout(positions, 3);
    middle->addWidget(gb1);

    auto* pie = new QVBoxLayout;
    lab_numchr = new QLabel(this);
    Chart1 = new PieChart(this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    pie->addWidget(lab_numchr);
    pie->addWidget(Chart1, 1);
    middle->addLayout(pie, 2);
    column->addLayout(middle, 1);

    lab_table = new QLabel(this);
    column->addWidget(lab_table);
    Lv_pas = new QTreeWidget(this);
    Lv_pas->setObjectName(QStringLiteral("Lv_pas"));
    Lv_pas->setRootIsDecorated(false);
    Lv_pas->setAlternatingRowColors(false);
    Lv_pas->setSelectionBehavior(QAbstractItemView::SelectRows);
    Lv_pas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The headers are ID, CHR and one column per class, seven in all. FillTable writes each row's
    // values into columns 2 onward, and Lv_pasClick maps those columns back to classes.
    QStringList headers{QStringLiteral("ID"), QStringLiteral("CHR")};
    for (const ClassLook& look : kClasses)
        headers << QString::fromUtf8(look.column);
    Lv_pas->setHeaderLabels(headers);
    Lv_pas->setColumnWidth(0, 45);
    Lv_pas->setColumnWidth(1, 295);
    // The five class columns take what is left of the window's width: no scroll bar at its
    // default size.
    for (int c = 2; c < Lv_pas->columnCount(); ++c)
        Lv_pas->setColumnWidth(c, 72);
    // At this point the table has no rows, so the height comes from the font-based row estimate.
    FitTableHeight();
    // Only the clicked column matters: it chooses a class option, whatever the row.
    connect(Lv_pas, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem*, int col) { Lv_pasClick(col); });
    column->addWidget(Lv_pas);

    auto* rating = new QHBoxLayout;
    Listgrup = new QComboBox(this);
    Listgrup->setObjectName(QStringLiteral("Listgrup"));
    // The combo only shows the record's dictionary, and LoadEntryPassword refills it on every
    // show.
    Listgrup->setEnabled(false);
    JvGradient2 = new QFrame(this);
    JvGradient2->setObjectName(QStringLiteral("JvGradient2"));
    JvGradient2->setFixedSize(120, 16);
    Lab_acqui = new QLabel(this);
    Lab_acqui->setObjectName(QStringLiteral("Lab_acqui"));
    Lab_bit = new QLabel(this);
    Lab_bit->setObjectName(QStringLiteral("Lab_bit"));
    ImgBit = Picture(this, "ImgBit");
    ImgAcqui = Picture(this, "ImgAcqui");
    rating->addWidget(Listgrup);
    rating->addWidget(JvGradient2);
    rating->addWidget(ImgAcqui);
    rating->addWidget(Lab_acqui);
    rating->addWidget(ImgBit);
    rating->addWidget(Lab_bit);
    rating->addStretch();
    SbHelp = new QPushButton(this);
    SbClose = new QPushButton(this);
    SbHelp->setAutoDefault(false);
    rating->addWidget(SbHelp);
    rating->addWidget(SbClose);
    column->addLayout(rating);
    connect(SbClose, &QPushButton::clicked, this, &QDialog::close);
    connect(SbHelp, &QPushButton::clicked, this, [this] { s_.shell.ShowHelp(kHelpContext); });
    resize(760, 520);
}

TFrmAnalizza::~TFrmAnalizza()
{
    // A window destroyed while still shown clears its password here, as a hide would.
    Forget();
}

CharacterClass TFrmAnalizza::CheckedClass() const
{
    // Returns None while no option is checked, as before the first show checks the first one.
    for (int i = 0; i < 5; ++i) {
        if (classOptions[i]->isChecked())
            return static_cast<CharacterClass>(i + 1);
    }
    return CharacterClass::None;
}

std::vector<int> TFrmAnalizza::SelectedStrip() const
{
    std::vector<int> rows;
    for (int i = 0; i < List_pasw->count(); ++i) {
        if (List_pasw->item(i)->isSelected())
            rows.push_back(i);
    }
    return rows;
}

void TFrmAnalizza::ApplyFormTexts()
{
    const ShellServices& sh = s_.shell;
    lab_titolo->setText(sh.Lingua(347));
    lab_sottotitolo->setText(sh.Lingua(348));
    lab_pos->setText(sh.Lingua(349));
    lab_numchr->setText(sh.Lingua(350));
    lab_table->setText(sh.Lingua(351));
    // gb1 is declared as QWidget*. The cast holds because the constructor creates it as a
    // QGroupBox.
    static_cast<QGroupBox*>(gb1)->setTitle(sh.Lingua(352));
    Sbdop->setToolTip(sh.Lingua(354));
    Sbseq->setToolTip(sh.Lingua(355));
    Sbseqtast->setToolTip(sh.Lingua(356));
    Sbdop->setText(sh.Lingua(354));
    Sbseq->setText(sh.Lingua(355));
    Sbseqtast->setText(sh.Lingua(356));
    // The leading ampersand makes the first letter of the language text the button's keyboard
    // mnemonic.
    SbClose->setText(QStringLiteral("&") + sh.Lingua(275));
    SbHelp->setText(QStringLiteral("&") + sh.Lingua(276));
    SbClose->setToolTip(sh.Lingua(275));
    SbHelp->setToolTip(sh.Lingua(276));
    setWindowTitle(QString());
}

void TFrmAnalizza::showEvent(QShowEvent* event)
{
    // An iconified window given back by the window manager is still open as it was left.
    if (event->spontaneous()) {
        QDialog::showEvent(event);
        return;
    }
    // The texts are applied before the pictures and the data, on every show. So texts from the
    // shell's language table are fresh each time the window opens.
    QDialog::showEvent(event);
    ApplyFormTexts();
    // Digits are checked again on each show, so the search buttons start with that class whatever
    // was left checked before.
    classOptions[0]->setChecked(true);
    ShellServices::Call(s_.shell.onDialogShown);
    ImgTitle->setPixmap(PictureOf(s_.shell.largeIcons, 10));
    ImgBit->setPixmap(PictureOf(s_.shell.icons, 100));
    ImgAcqui->setPixmap(PictureOf(s_.shell.icons, 105));
    Sbdop->setIcon(IconOf(s_.shell, 114));
    Sbseq->setIcon(IconOf(s_.shell, 123));
    Sbseqtast->setIcon(IconOf(s_.shell, 29));
    // The loading must come first: AnalysePassword works on password_ and record_, which
    // LoadEntryPassword sets.
    LoadEntryPassword();
    AnalysePassword();
}

void TFrmAnalizza::hideEvent(QHideEvent* event)
{
    // Iconified by the window manager, the window stays open as it is.
    if (event->spontaneous()) {
        QDialog::hideEvent(event);
        return;
    }
    // The password is cleared before the shell's closed callback and before the base handler runs.
    Forget();
    ShellServices::Call(s_.shell.onDialogClosed);
    QDialog::hideEvent(event);
}

void TFrmAnalizza::Forget()
{
    password_.clear();
    password_.shrink_to_fit(); // the wiping allocator clears the bytes as they go
    // The analysis holds positions taken from the password, so it is emptied along with it.
    analysis_ = PasswordAnalysis();
    if (List_pasw)
        List_pasw->clear();
    for (QListWidget* list : positionLists) {
        if (list)
            list->clear();
    }
}

void TFrmAnalizza::LoadEntryPassword()
{
    // Starting from a cleared state means an early return leaves an empty strip, empty lists and
    // record_ at -1.
    Forget();
    // The password and its rating come from the one record selected in the main window.
    record_ = s_.SelectedRecord();
    const QList<EntryRecord>& records = s_.session.Card().records;
    // When nothing is selected or the index is out of range, record_ becomes -1. ShowRating then
    // reads no stored rating.
    if (record_ < 0 || record_ >= records.size()) {
        record_ = -1;
        return;
    }
    // When the session gives no clear password, password_ stays empty from Forget, and the strip
    // stays empty. The dictionary combo is still filled.
    if (std::optional<SecureBytes> clear = s_.session.ClearPassword(record_))
        password_ = std::move(*clear);
    for (std::uint8_t c : password_)
        List_pasw->addItem(CharacterText(c));
    const EntryRecord& r = records.at(record_);
    Listgrup->clear();
    const QString index = r.Field(DictionaryIndex);
    // A dictionary index text of "0", "1" or "2" picks its own icon. Any other text, including an
    // empty field, takes icon 13.
    const int icon = index == QLatin1String("0") ? 101 : index == QLatin1String("1") ? 102 : index == QLatin1String("2") ? 103 : 13;
    Listgrup->addItem(IconOf(s_.shell, icon), r.Field(DictionaryName));
}

void TFrmAnalizza::AnalysePassword()
{
    // Every class list and count is rebuilt from this result. An empty password gives zero counts,
    // empty lists and five zero slices.
    analysis_ = PasswordAnalysis::Analyse(AsBytes(password_));
    std::vector<PieChart::Slice> slices;
    for (int i = 0; i < 5; ++i) {
        const PasswordAnalysis::ClassCount& count = analysis_.Count(static_cast<CharacterClass>(i + 1));
        positionLists[i]->clear();
        for (int k : count.positions)
            positionLists[i]->addItem(QString::number(k));
        countLabels[i]->setText(QString::number(count.Occurrences()));
        // An invalid colour from the class table is replaced by the palette colour, so every slice
        // gets a usable colour.
        const QColor colour = kClasses[i].colour.isValid() ? kClasses[i].colour : palette().color(QPalette::ToolTipBase);
        // Each slice is labelled with its class's count text, so the chart and the labels show the
        // same figures.
        slices.push_back({count.Occurrences(), colour, countLabels[i]->text()});
    }
    FillTable();
    ShowRating();
    Chart1->SetSlices(std::move(slices));
}

void TFrmAnalizza::FillTable()
{
    Lv_pas->clear();
    // Rows 1, 3, 5 and so on (counted from 0) get the same light blue as the statistics window's
    // list.
    const QColor odd(0xEC, 0xEC, 0xFF);
    int index = 0;
    for (const PasswordAnalysis::TableRow& row : analysis_.Table()) {
        auto* item = new QTreeWidgetItem(Lv_pas);
        item->setIcon(0, IconOf(s_.shell, row.icon));
        item->setText(0, QStringLiteral(" "));
        item->setText(1, s_.shell.Lingua(row.labelRow));
        for (int c = 0; c < row.values.size(); ++c) {
            item->setText(2 + c, row.values.at(c));
            item->setTextAlignment(2 + c, Qt::AlignCenter);
        }
        if (index++ % 2 == 1) {
            for (int c = 0; c < Lv_pas->columnCount(); ++c)
                item->setBackground(c, odd);
        }
    }
    FitTableHeight();
}

void TFrmAnalizza::FitTableHeight()
{
    // The header and the four rows, whole.
    constexpr int kRows = 4;
    // With rows present, the real row height is used. Otherwise the font height (at least 16, for
    // the icon) plus 6 is used. For example, font 13 gives a row of 22. With a header of 24 and a
    // frame of 1, the height is 24 + 88 + 2 + 2 = 116.
    const int row = Lv_pas->topLevelItemCount() > 0 ? Lv_pas->sizeHintForRow(0)
                                                    : std::max(Lv_pas->fontMetrics().height(), 16) + 6;
    const int header = Lv_pas->header()->sizeHint().height();
    Lv_pas->setFixedHeight(header + kRows * row + 2 * Lv_pas->frameWidth() + 2);
}

void TFrmAnalizza::ShowRating()
{
    QString strength;
    QString strengthClass;
    // Without a record, the strength and class strings stay empty, and Lab_acqui shows nothing.
    if (record_ >= 0) {
        const EntryRecord& r = s_.session.Card().records.at(record_);
        strength = r.Field(StrengthValue);
        strengthClass = r.Field(StrengthClass);
    }
    // The gradient colour follows the strength stored in the record, not this analysis. Lab_bit,
    // by contrast, comes from the analysed length.
    const QColor start = BandColour(PasswordAnalysis::BandOf(PasswordAnalysis::StoredStrength(strength)));
    JvGradient2->setStyleSheet(QStringLiteral("QFrame#JvGradient2 { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                                              "stop:0 %1, stop:1 grey); }")
                                   .arg(start.name()));
    JvGradient2->setProperty("startColour", start);
    Lab_acqui->setText(strengthClass);
    Lab_bit->setText(PasswordAnalysis::BitsText(analysis_.Length()));
}

void TFrmAnalizza::SelectStrip(const std::vector<int>& indexes)
{
    // Clearing first means each click shows only its own positions. An index past the strip's end
    // has no item and is skipped.
    List_pasw->clearSelection();
    for (int i : indexes) {
        if (QListWidgetItem* item = List_pasw->item(i))
            item->setSelected(true);
    }
}

void TFrmAnalizza::SbdopClick()
{
    // Finding repeats needs the password bytes as well as the analysis. The two neighbour searches
    // use the analysis alone.
    SelectStrip(analysis_.RepeatedIndexes(CheckedClass(), AsBytes(password_)));
}

void TFrmAnalizza::SbseqClick()
{
    SelectStrip(analysis_.AlphabeticNeighbourIndexes(CheckedClass()));
}

void TFrmAnalizza::SbseqtastClick()
{
    SelectStrip(analysis_.KeyboardNeighbourIndexes(CheckedClass()));
}

void TFrmAnalizza::PositionClicked(int cls, int row)
{
    // cls is 1-based, as the option ids are, so its list sits at cls - 1.
    QListWidget* list = positionLists[cls - 1];
    if (row < 0 || row >= list->count())
        return;
    // Position entries are 1-based texts. For example, the entry "3" selects strip index 2, the
    // third character.
    SelectStrip({list->item(row)->text().toInt() - 1});
    // Only the clicked list keeps a selection, so one position is highlighted across the five
    // lists.
    for (int i = 0; i < 5; ++i) {
        if (i != cls - 1)
            positionLists[i]->clearSelection();
    }
    classOptions[cls - 1]->setChecked(true);
}

bool TFrmAnalizza::eventFilter(QObject* watched, QEvent* event)
{
    // Only moves and enters over a position list's viewport matter. The event is then handed to
    // QDialog's own filter rather than consumed here.
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        for (QListWidget* list : positionLists) {
            if (list && watched == list->viewport())
                PositionListHovered(list);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmAnalizza::PositionListHovered(QListWidget* list)
{
    // This is decided at each hover, not when the lists are filled, so a list's state follows what
    // AnalysePassword last put in it.
    const bool listed = list->count() > 0;
    list->setEnabled(listed);
    list->viewport()->setCursor(listed ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TFrmAnalizza::Lv_pasClick(int column)
{
    // Table columns 2 to 6 hold classes 1 to 5. For example, column 4 gives cls 3 and checks the
    // option at index 2. ID and CHR give 0 or lower and are ignored.
    const int cls = column - 1;
    if (cls >= 1 && cls <= 5)
        classOptions[cls - 1]->setChecked(true);
}
