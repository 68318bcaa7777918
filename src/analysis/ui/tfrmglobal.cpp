/*
 * Runs the card safety statistics dialog. It shows a table over SafetyRowsModel, with counts per
 * strength band, an average band, the lowest and highest values, a pie chart, sort and reveal
 * buttons and a value or length filter that selects rows. Each show that the program itself causes
 * rebuilds the statistics from the card's records. A small card is done at once; a large one goes
 * to a BackgroundStatistics worker, whose result comes back in two queued steps, TakeStatistics
 * and then ShowStatistics. arrived_ holds a worker result between those steps, and statistics_
 * owns the statistics once they are shown. Hide cancels the worker and releases both. Sorting,
 * revealing and filtering act on statistics_ and then tell the model or the selection what
 * changed.
 */
#include "analysis/ui/tfrmglobal.h"

#include "analysis/safetystatistics.h"
#include "analysis/ui/analysisservices.h"
#include "analysis/ui/safetyrowsmodel.h"
#include "app/imagelist.h"
#include "card/cardsession.h"
#include "crypto/cryptoerror.h"
#include "common/ui/iconcache.h"
#include "common/ui/piechart.h"
#include "common/ui/plaincelldelegate.h"
#include "common/ui/windowtitle.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QItemSelection>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kHelpContext = 48;
// One set of colours serves the count labels, the pie slices and the average band, so all three
// always match.
const QColor kRed(0xFF, 0x00, 0x00);
const QColor kYellow(0xFF, 0xFF, 0x00);
const QColor kGreen(0x00, 0xFF, 0x00);

QColor BandColour(PasswordAnalysis::Band band)
{
    switch (band) {
    case PasswordAnalysis::Band::Red: return kRed;
    case PasswordAnalysis::Band::Yellow: return kYellow;
    case PasswordAnalysis::Band::Green: return kGreen;
    }
    return QColor();
}

// The count labels start at "0", as BuildSafetyRows resets them. The text is forced to black so it
// reads on red, yellow and green alike.
QLabel* Coloured(QWidget* parent, const char* name, const QColor& colour)
{
    auto* label = new QLabel(QStringLiteral("0"), parent);
    label->setObjectName(QLatin1String(name));
    label->setAutoFillBackground(true);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(48);
    label->setStyleSheet(QStringLiteral("background: %1; color: black;").arg(colour.name()));
    return label;
}

QPushButton* Button(QWidget* parent, const char* name)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    // The buttons never become the dialog's default, so Enter does not set off a sort, reveal or
    // close.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TFrmGlobal::TFrmGlobal(AnalysisServices& services, QWidget* parent) : QDialog(parent), s_(services)
{
    setObjectName(QStringLiteral("FrmGlobal"));
    setWindowFlag(Qt::Tool);
    auto* column = new QVBoxLayout(this);
    const WindowTitle title = WindowTitle::Add(this, column);
    Lab_titolo = title.title;
    lab_sottotitolo = title.subtitle;
    Lab_nome = new QLabel(this);
    Lab_nome->setObjectName(QStringLiteral("Lab_nome"));
    column->addWidget(Lab_nome);

    // Visible only while a worker builds the statistics of a large card.
    Lab_filling = new QLabel(QStringLiteral("Lettura delle password della scheda in corso..."), this);
    Lab_filling->setObjectName(QStringLiteral("Lab_filling"));
    Lab_filling->setVisible(false);
    column->addWidget(Lab_filling);

    auto* body = new QHBoxLayout;
    // The rows' pictures are made once each: the list asks for them at every paint of its rows.
    if (s_.shell.icons)
        icons_ = std::make_unique<IconCache>(*s_.shell.icons);
    model_ = new SafetyRowsModel(this);
    // The model gets its pictures through the window's cache. Without an image list, Icon gives
    // empty icons.
    model_->iconOf = [this](int icon) { return Icon(icon); };
    // A table view keeps nothing per row (a tree view lays out an item for every row when its
    // rows come, tens of milliseconds at a million entries); its rows are all one height.
    Lv_pas = new QTableView(this);
    Lv_pas->setObjectName(QStringLiteral("Lv_pas"));
    // Fixed rows of one height, font height plus 4, let the view place any row by arithmetic
    // rather than by asking each one.
    Lv_pas->verticalHeader()->hide();
    Lv_pas->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Lv_pas->verticalHeader()->setDefaultSectionSize(Lv_pas->fontMetrics().height() + 4);
    Lv_pas->setShowGrid(true);
    Lv_pas->setWordWrap(false);
    Lv_pas->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Lv_pas->setSelectionBehavior(QAbstractItemView::SelectRows);
    Lv_pas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One line a cell, laid out once (the style's own painting lays each cell's text out two or
    // three times); a revealed password is measured anew and never kept.
    Lv_pas->setItemDelegate(new PlainCellDelegate(
        {.secretColumns = {SafetyRowsModel::PasswordColumn}, .focusFrame = true}, Lv_pas));
    // The model is set before the column widths and before selectionModel() is used, because the
    // view creates its header sections and its selection model from the model it is given.
    Lv_pas->setModel(model_);
    Lv_pas->horizontalHeader()->setStretchLastSection(false);
    Lv_pas->setColumnWidth(SafetyRowsModel::Dna, 45);
    Lv_pas->setColumnWidth(SafetyRowsModel::PasswordColumn, 245);
    Lv_pas->setColumnWidth(SafetyRowsModel::Val, 40);
    Lv_pas->setColumnWidth(SafetyRowsModel::Chr, 40);
    Lv_pas->setMinimumWidth(390);
    // Both mouse clicks and keyboard moves of the current row refresh the group line at the
    // bottom.
    connect(Lv_pas, &QTableView::clicked, this, [this] { ShowRowGroup(); });
    connect(Lv_pas->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { ShowRowGroup(); });
    body->addWidget(Lv_pas, 1);

    auto* side = new QVBoxLayout;
    lab_pas = new QLabel(this);
    side->addWidget(lab_pas);
    auto* classes = new QHBoxLayout;
    Lab_scarse = Coloured(this, "Lab_scarse", kRed);
    Lab_buone = Coloured(this, "Lab_buone", kYellow);
    Lab_ottime = Coloured(this, "Lab_ottime", kGreen);
    classes->addWidget(Lab_scarse);
    classes->addWidget(Lab_buone);
    classes->addWidget(Lab_ottime);
    side->addLayout(classes);
    lab_glob = new QLabel(this);
    side->addWidget(lab_glob);
    auto* average = new QHBoxLayout;
    Shape2 = new QFrame(this);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    Shape2->setFixedSize(16, 16);
    Lab_percent = new QLabel(QStringLiteral("0"), this);
    Lab_percent->setObjectName(QStringLiteral("Lab_percent"));
    average->addWidget(Shape2);
    average->addWidget(Lab_percent);
    average->addStretch();
    side->addLayout(average);
    auto* bounds = new QHBoxLayout;
    bounds->addWidget(new QLabel(QStringLiteral("Pasw - +"), this));
    Lab_meno = new QLabel(this);
    Lab_meno->setObjectName(QStringLiteral("Lab_meno"));
    Lab_meno->setStyleSheet(QStringLiteral("color: red;"));
    Lab_piu = new QLabel(this);
    Lab_piu->setObjectName(QStringLiteral("Lab_piu"));
    Lab_piu->setStyleSheet(QStringLiteral("color: green;"));
    bounds->addWidget(Lab_meno);
    bounds->addWidget(Lab_piu);
    bounds->addStretch();
    side->addLayout(bounds);
    Chart1 = new PieChart(this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->SetTitle(QStringLiteral("Password type"));
    side->addWidget(Chart1, 1);

    auto* sorts = new QGridLayout;
    Sbcres = Button(this, "Sbcres");
    Sbdec = Button(this, "Sbdec");
    Sbcreschr = Button(this, "Sbcreschr");
    SbDecreschr = Button(this, "SbDecreschr");
    sorts->addWidget(Sbcres, 0, 0);
    sorts->addWidget(Sbdec, 0, 1);
    sorts->addWidget(Sbcreschr, 1, 0);
    sorts->addWidget(SbDecreschr, 1, 1);
    side->addLayout(sorts);
    // Qt calls the slots for one signal in the order they were connected. So the
    // selection-clearing connections made below run after each sort's SelectFirstRow, and undo its
    // selection.
    connect(Sbcres, &QPushButton::clicked, this, [this] { SortRows(true, true); });
    connect(Sbdec, &QPushButton::clicked, this, [this] { SortRows(true, false); });
    connect(Sbcreschr, &QPushButton::clicked, this, [this] { SortRows(false, true); });
    connect(SbDecreschr, &QPushButton::clicked, this, [this] { SortRows(false, false); });
    // SbcresMouseUp: the button let go over it, after its sort, leaves no row selected.
    for (QPushButton* b : {Sbcres, Sbdec, Sbcreschr, SbDecreschr})
        connect(b, &QPushButton::clicked, this, [this] { Lv_pas->selectionModel()->clearSelection(); });

    auto* reveal = new QHBoxLayout;
    Sbdecsin = Button(this, "Sbdecsin");
    Sbdectut = Button(this, "Sbdectut");
    Sbripris = Button(this, "Sbripris");
    reveal->addWidget(Sbdecsin);
    reveal->addWidget(Sbdectut);
    reveal->addWidget(Sbripris);
    side->addLayout(reveal);
    connect(Sbdecsin, &QPushButton::clicked, this, [this] { RevealSelected(); });
    // Revealing changes only the password column's text, so TextsChanged is enough. There is no
    // reset, and the selection stays.
    connect(Sbdectut, &QPushButton::clicked, this, [this] {
        if (!statistics_)
            return;
        statistics_->RevealAll(true);
        model_->TextsChanged();
    });
    connect(Sbripris, &QPushButton::clicked, this, [this] {
        if (!statistics_)
            return;
        statistics_->RevealAll(false);
        model_->TextsChanged();
    });

    Lab_global = new QLabel(QStringLiteral("Global safety archive"), this);
    Lab_global->setObjectName(QStringLiteral("Lab_global"));
    QFont bold = Lab_global->font();
    bold.setBold(true);
    Lab_global->setFont(bold);
    side->addWidget(Lab_global);
    Gb1 = new QGroupBox(this);
    Gb1->setObjectName(QStringLiteral("Gb1"));
    auto* filter = new QGridLayout(Gb1);
    RB1 = new QRadioButton(QStringLiteral("VAL"), Gb1);
    RB1->setObjectName(QStringLiteral("RB1"));
    RB2 = new QRadioButton(QStringLiteral("CHR"), Gb1);
    RB2->setObjectName(QStringLiteral("RB2"));
    Cbfiltval = new QComboBox(Gb1);
    Cbfiltval->setObjectName(QStringLiteral("Cbfiltval"));
    Cbfiltval->addItems(SafetyStatistics::OperatorTexts());
    // No operator is chosen until a range setter picks the first one at show.
    Cbfiltval->setCurrentIndex(-1);
    Cbval = new QComboBox(Gb1);
    Cbval->setObjectName(QStringLiteral("Cbval"));
    lab_sel = new QLabel(Gb1);
    Lab_resultval = new QLabel(Gb1);
    Lab_resultval->setObjectName(QStringLiteral("Lab_resultval"));
    filter->addWidget(RB1, 0, 0);
    filter->addWidget(RB2, 0, 1);
    filter->addWidget(Cbfiltval, 1, 0);
    filter->addWidget(Cbval, 1, 1);
    filter->addWidget(lab_sel, 2, 0);
    filter->addWidget(Lab_resultval, 2, 1);
    side->addWidget(Gb1);
    // activated fires only on the user's choice, not on setCurrentIndex. So the range setters
    // never run a filter by themselves; only picking a value or operator does.
    connect(RB1, &QRadioButton::clicked, this, [this] { SetValueFilterRange(); });
    connect(RB2, &QRadioButton::clicked, this, [this] { SetLengthFilterRange(); });
    connect(Cbval, &QComboBox::activated, this, [this] { ApplyRowFilter(); });
    connect(Cbfiltval, &QComboBox::activated, this, [this] { ApplyRowFilter(); });
    body->addLayout(side);
    column->addLayout(body, 1);

    auto* bottom = new QHBoxLayout;
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Lab_grp = new QLabel(this);
    Lab_grp->setObjectName(QStringLiteral("Lab_grp"));
    bottom->addWidget(Image2);
    bottom->addWidget(Lab_grp, 1);
    SbHelp = Button(this, "SbHelp");
    SbClose = Button(this, "SbClose");
    bottom->addWidget(SbHelp);
    bottom->addWidget(SbClose);
    column->addLayout(bottom);
    connect(SbClose, &QPushButton::clicked, this, &QDialog::close);
    connect(SbHelp, &QPushButton::clicked, this, [this] { s_.shell.ShowHelp(kHelpContext); });
    resize(780, 560);
}

// Defaulted here because icons_ is destroyed in this file, where its type is complete.
TFrmGlobal::~TFrmGlobal() = default;

QIcon TFrmGlobal::Icon(int index) const
{
    // Without an image list at construction, icons_ is null and every row shows an empty picture.
    return icons_ ? icons_->Icon(index) : QIcon();
}

void TFrmGlobal::ApplyFormTexts()
{
    const ShellServices& sh = s_.shell;
    Lab_titolo->setText(sh.Lingua(424));
    lab_sottotitolo->setText(sh.Lingua(425));
    Gb1->setTitle(sh.Lingua(426) + QStringLiteral(":"));
    lab_sel->setText(sh.Lingua(427) + QStringLiteral(":"));
    lab_pas->setText(sh.Lingua(204));
    lab_glob->setText(sh.Lingua(428));
    // headerData reads this text when a view asks for it. BuildSafetyRows, which runs right after
    // in showEvent, resets the model so the view asks again.
    model_->passwordHeader = sh.Lingua(169);
    Cbfiltval->setToolTip(sh.Lingua(435));
    Cbval->setToolTip(sh.Lingua(314));
    // Each button's text and tooltip are the same. A trailing " -" marks an ascending sort and "
    // +" a descending one, matching the SortRows calls.
    const std::pair<QPushButton*, QString> hints[] = {
        {Sbcres, sh.Lingua(206) + QStringLiteral(" -")},    {Sbdec, sh.Lingua(206) + QStringLiteral(" +")},
        {Sbcreschr, sh.Lingua(396) + QStringLiteral(" -")}, {SbDecreschr, sh.Lingua(396) + QStringLiteral(" +")},
        {Sbdecsin, sh.Lingua(432)},                         {Sbdectut, sh.Lingua(433)},
        {Sbripris, sh.Lingua(434)},
    };
    for (const auto& [button, text] : hints) {
        button->setToolTip(text);
        button->setText(text);
    }
    SbClose->setText(QStringLiteral("&") + sh.Lingua(275));
    SbHelp->setText(QStringLiteral("&") + sh.Lingua(276));
    SbClose->setToolTip(sh.Lingua(275));
    SbHelp->setToolTip(sh.Lingua(276));
    setWindowTitle(QString());
}

void TFrmGlobal::showEvent(QShowEvent* event)
{
    // An iconified window given back by the window manager is still open as it was left.
    if (event->spontaneous()) {
        QDialog::showEvent(event);
        return;
    }
    // Texts come before the rows, so the header text is in place when the model resets.
    // SetValueFilterRange comes last and selects the first row of whatever is loaded, which is
    // nothing while a worker is still running.
    QDialog::showEvent(event);
    ApplyFormTexts();
    ShellServices::Call(s_.shell.onDialogShown);
    BuildSafetyRows();
    SetValueFilterRange();
}

void TFrmGlobal::hideEvent(QHideEvent* event)
{
    // Iconified by the window manager, the window stays open as it is.
    if (event->spontaneous()) {
        QDialog::hideEvent(event);
        return;
    }
    ShellServices::Call(s_.shell.onDialogClosed);
    // No row text outlives the window's showing; statistics still being made are dropped. The
    // close never waits for the worker, and a large card's rows are freed on it.
    background_.Cancel();
    Lab_filling->setVisible(false);
    Lv_pas->unsetCursor();
    // The model lets go of the pointer before the statistics are released, so the view cannot read
    // rows that are being freed.
    model_->SetStatistics(nullptr);
    BackgroundStatistics::Release(std::move(arrived_));
    BackgroundStatistics::Release(std::move(statistics_));
    QDialog::hideEvent(event);
}

void TFrmGlobal::BuildSafetyRows()
{
    // The earlier worker and results are dropped first, so only statistics started by this show
    // can reach the table.
    background_.Cancel();
    model_->SetStatistics(nullptr);
    BackgroundStatistics::Release(std::move(arrived_));
    BackgroundStatistics::Release(std::move(statistics_));
    Lab_nome->setText(s_.cardName ? s_.cardName() : QString());
    for (QLabel* zero : {Lab_scarse, Lab_buone, Lab_ottime, Lab_percent})
        zero->setText(QStringLiteral("0"));
    CardSession& session = s_.session;
    const QList<EntryRecord>& records = session.Card().records;
    // The clear session key of this moment, for the cipher of whoever decrypts (the records
    // copied with it stay readable under it whatever the card's key becomes meanwhile).
    std::optional<SecureBytes> key;
    // When the session key cannot be had (CryptoError), key stays empty and the statistics are
    // made without a key.
    try {
        key = session.Keys().ClearSessionKey();
    } catch (const CryptoError&) {
        key.reset();
    }
    // Below kFillInBackgroundFrom records, the statistics are made on this thread and shown at
    // once. From that count up, the worker makes them while the window stays responsive.
    if (records.size() < kFillInBackgroundFrom) {
        statistics_ = BackgroundStatistics::Make(records, key, session.Keys().Lbrd());
        ShowStatistics();
        return;
    }
    Lab_filling->setVisible(true);
    Lv_pas->setCursor(Qt::BusyCursor);
    // The worker's callback may run off the GUI thread. A queued invokeMethod with this window as
    // context runs TakeStatistics on the window's own thread, and not at all once the window is
    // destroyed.
    background_.Start(records, std::move(key), session.Keys().Lbrd(), [this] {
        QMetaObject::invokeMethod(this, [this] { TakeStatistics(); }, Qt::QueuedConnection);
    });
}

void TFrmGlobal::TakeStatistics()
{
    // A result the window stopped waiting for (hidden meanwhile) is not shown: a cancelled
    // worker calls nothing back, and an event it posted before finds nothing to take.
    if (!background_.Finished())
        return;
    // Take hands over the worker's result. A null result ends the busy state and leaves the table
    // empty.
    arrived_ = background_.Take();
    if (!arrived_) {
        Lab_filling->setVisible(false);
        Lv_pas->unsetCursor();
        return;
    }
    // A large card's rows reach the table in this turn of the event loop (the table lays out a
    // header section for each of them), the figures, the selection, the chart and the paint in
    // the next one: the window answers in between, and neither turn holds it for long.
    model_->SetStatistics(arrived_.get());
    QMetaObject::invokeMethod(
        this,
        [this] {
            // This covers arrived_ having been emptied between the two turns, as BuildSafetyRows
            // or hideEvent do, so nothing is shown for it.
            if (!arrived_)
                return;
            statistics_ = std::move(arrived_);
            Lab_filling->setVisible(false);
            Lv_pas->unsetCursor();
            ShowStatistics();
        },
        Qt::QueuedConnection);
}

void TFrmGlobal::ShowStatistics()
{
    if (!statistics_)
        return;
    // On the worker path, TakeStatistics already pointed the model at these statistics. Skipping a
    // second SetStatistics avoids another reset and another layout of every row.
    if (model_->Statistics() != statistics_.get())
        model_->SetStatistics(statistics_.get());
    const SafetyStatistics& st = *statistics_;
    Lab_scarse->setText(QString::number(st.poor));
    Lab_buone->setText(QString::number(st.good));
    Lab_ottime->setText(QString::number(st.excellent));
    Lab_percent->setText(SafetyStatistics::AverageText(st.average));
    // The average's band picks the swatch colour from the same three colours as the count labels.
    const QColor band = BandColour(SafetyStatistics::AverageBand(st.average));
    Shape2->setStyleSheet(QStringLiteral("QFrame#Shape2 { background: %1; border: 1px solid black; }").arg(band.name()));
    Shape2->setProperty("fillColour", band);
    Lab_meno->setText(QString::number(st.lowest));
    Lab_piu->setText(QString::number(st.highest));
    // Row 0 becomes current here, so the group line then describes it.
    SelectFirstRow();
    ShowRowGroup();
    // The slice labels are the count texts just written, so the chart and the labels agree.
    Chart1->SetSlices({{st.poor, kRed, Lab_scarse->text()},
                       {st.good, kYellow, Lab_buone->text()},
                       {st.excellent, kGreen, Lab_ottime->text()}});
    // filled is emitted only after the figures, the selection and the chart are in place. A
    // missing statistics object never emits it.
    emit filled();
}

std::vector<int> TFrmGlobal::SelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : Lv_pas->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // selectedRows may list rows in the order they were selected, so they are sorted ascending
    // before being returned.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TFrmGlobal::SelectFirstRow()
{
    // Clearing first means an empty table ends with no selection at all.
    Lv_pas->selectionModel()->clearSelection();
    if (model_->rowCount() == 0)
        return;
    const QModelIndex first = model_->index(0, 0);
    // Making row 0 current with ClearAndSelect and Rows both selects the whole row and emits
    // currentRowChanged, which refreshes the group line.
    Lv_pas->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    Lv_pas->scrollTo(first);
}

void TFrmGlobal::SortRows(bool byValue, bool ascending)
{
    if (!statistics_)
        return;
    // Sort reorders the rows inside the statistics. The model reset then makes the view read every
    // row again, and the first row is selected anew.
    statistics_->Sort(byValue ? SafetyStatistics::Column::Value : SafetyStatistics::Column::Length, ascending);
    model_->Reset();
    SelectFirstRow();
    ShowRowGroup();
}

void TFrmGlobal::RevealSelected()
{
    if (!statistics_)
        return;
    // View rows are statistics rows one for one, since the model maps them directly. So each
    // selected index reveals its own entry.
    for (int row : SelectedRows())
        statistics_->SetRevealed(row, true);
    model_->TextsChanged();
}

void TFrmGlobal::SetValueFilterRange()
{
    Cbval->clear();
    // The value list offers 1 to 98 and restarts at 1. Nothing is filtered until the user picks a
    // value or an operator.
    for (int i = 1; i <= 98; ++i)
        Cbval->addItem(QString::number(i));
    Cbval->setCurrentIndex(0);
    if (Cbfiltval->currentIndex() < 0)
        Cbfiltval->setCurrentIndex(0);
    // RB1 is checked here because this also runs at each show, not only on its click.
    RB1->setChecked(true);
    SelectFirstRow();
}

void TFrmGlobal::SetLengthFilterRange()
{
    Cbval->clear();
    for (int i = 1; i <= 41; ++i)
        Cbval->addItem(QString::number(i));
    // The length list offers 1 to 41. Index 4 starts it at the value 5.
    Cbval->setCurrentIndex(4);
    if (Cbfiltval->currentIndex() < 0)
        Cbfiltval->setCurrentIndex(0);
    // Any selection from an earlier filter gives way to the first row.
    SelectFirstRow();
}

void TFrmGlobal::ApplyRowFilter()
{
    // Each run replaces the previous selection and result count. The count stays 0 when there are
    // no statistics or no operator.
    Lv_pas->selectionModel()->clearSelection();
    Lab_resultval->setText(QStringLiteral("0"));
    if (!statistics_ || Cbfiltval->currentIndex() < 0)
        return;
    const auto column = RB2->isChecked() ? SafetyStatistics::Column::Length : SafetyStatistics::Column::Value;
    // The operator is the combo's index, so OperatorTexts must list the operators in the order of
    // the Operator enum.
    const auto op = static_cast<SafetyStatistics::Operator>(Cbfiltval->currentIndex());
    const std::vector<int> rows = statistics_->Filter(column, op, Cbval->currentText().toInt());
    // Runs of passing rows become one selection range each.
    QItemSelection selection;
    // For example, passing rows {2, 3, 4, 9} become the ranges 2–4 and 9–9. One range per run
    // keeps the selection small when a filter passes most of a large card.
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        selection.select(model_->index(rows[i], 0), model_->index(rows[j], SafetyRowsModel::ColumnCount - 1));
        i = j + 1;
    }
    Lv_pas->selectionModel()->select(selection, QItemSelectionModel::Select);
    // Scrolls to the last passing row, so the end of the selection is in view.
    if (!rows.empty())
        Lv_pas->scrollTo(model_->index(rows.back(), 0));
    Lab_resultval->setText(QString::number(rows.size()));
    ShowRowGroup();
}

void TFrmGlobal::ShowRowGroup()
{
    if (!statistics_)
        return;
    // The current row, else the first selected one (listed only then: a filter may select
    // most of a large card).
    int row = Lv_pas->selectionModel()->currentIndex().row();
    // An index of -1 means no current row, so the selection is asked instead. Only then is the
    // whole selected list built.
    if (row < 0) {
        const QModelIndexList selected = Lv_pas->selectionModel()->selectedRows();
        row = selected.isEmpty() ? -1 : selected.first().row();
    }
    if (row < 0 || row >= statistics_->Count())
        return;
    // Each row keeps the group node of its entry. The group's name and picture come from the
    // card's group model.
    const int node = statistics_->Rows()[static_cast<std::size_t>(row)].group;
    const GroupModel& groups = s_.session.Card().groups;
    // When the node is not valid, the group line keeps whatever it showed before.
    if (!groups.IsValidNode(node))
        return;
    const int image = groups.ImageOf(node);
    Image2->setPixmap(Icon(image).pixmap(16, 16));
    Lab_grp->setText(groups.nodes.at(node).text + QStringLiteral(": node group [Index %1 - %2] ancestor type").arg(node).arg(image));
}
