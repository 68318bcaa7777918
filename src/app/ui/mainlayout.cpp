/*
 * Builds the main window's widget tree from the outside in: two fixed tool bars one above the
 * other, then a central column with the tree, grid and card panel, the summary row and the program
 * panel, then the status bar. Every widget that other code reaches is kept in a member and given
 * an object name. Size watches call GiveWay when the work area or the program panel resizes, and
 * FitCardPanel when the card panel's viewport or contents change, so parts step aside as the
 * window shrinks instead of overlapping. The tree and the grid are added later by AttachCardViews,
 * behind cover pages that stay the current page of their stacked widgets. ShowActivityChart
 * records whether the user wants the chart and lets FitCardPanel decide whether it fits.
 */
#include "app/ui/mainlayout.h"

#include "app/ui/mainactions.h"
#include "app/ui/panelcharts.h"
#include "workspace/ui/grouptreeview.h"
#include "common/ui/elidedlabel.h"
#include "common/ui/plaintextmemo.h"
#include "workspace/ui/recordgridview.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// Returns the same pointer with its own type, so a widget can be created, named and stored in one
// expression.
template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A framed, background-filled placeholder, used as a page of a stacked widget so that page can be
// shown while its real content is absent.
QWidget* Cover(QWidget* parent, const char* name)
{
    auto* cover = Named(new QFrame(parent), name);
    static_cast<QFrame*>(cover)->setFrameShape(QFrame::StyledPanel);
    cover->setAutoFillBackground(true);
    return cover;
}

// Runs a routine whenever the watched widget changes its size.
class ResizeWatch : public QObject {
public:
    // Calls onResize when the widget is resized, and with layoutToo when its layout asks for
    // another size (a child shown, hidden or grown).
    ResizeWatch(QWidget* watched, std::function<void()> onResize, bool layoutToo = false)
        : QObject(watched), m_onResize(std::move(onResize)), m_layoutToo(layoutToo)
    {
        // The watch is a child of the watched widget, so it is deleted together with it.
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // With layoutToo, a change in the watched widget's contents calls the routine even when
        // its outer size stays the same.
        if (event->type() == QEvent::Resize || (m_layoutToo && event->type() == QEvent::LayoutRequest))
            m_onResize();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onResize;
    bool m_layoutToo = false;
};

}  // namespace

// The Build steps must run before the column is filled, because they create Panel4, Sb1 and
// Panel1; the status bar is made after the central widget is set.
MainLayout::MainLayout(QMainWindow* window, const MainActions& actions)
{
    BuildToolBars(window, actions);
    auto* central = Named(new QWidget(window), "MainArea");
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    BuildWorkArea(central);
    BuildSummaryRow(central);
    BuildProgramPanel(central);
    // From the bottom up: status bar (the window's own), program panel, summary row.
    column->addWidget(Panel4, 1);
    column->addWidget(Sb1);
    column->addWidget(Panel1);
    window->setCentralWidget(central);
    BuildStatusBar(window);
    // Both watches lead to GiveWay, which reads both widths, so a resize of either part re-checks
    // everything.
    new ResizeWatch(Panel4, [this] { GiveWay(); });
    new ResizeWatch(Panel1, [this] { GiveWay(); });
}

void MainLayout::GiveWay()
{
    // The grid keeps the room: the tree narrows first, then the card panel steps aside.
    const int width = Panel4->width();
    // Integer arithmetic: a work area 700 pixels wide gives 700 * 2 / 7 = 200, which is then
    // clamped between kTreeMinWidth and kTreeWidth.
    const int tree = std::clamp(width * 2 / 7, kTreeMinWidth, kTreeWidth);
    // Set only when it changes: a new fixed width lays Panel4 out again, and that can come back
    // here as another resize.
    if (TreeArea->width() != tree)
        TreeArea->setFixedWidth(tree);
    // Panscheda is 190 wide, so at width 800 with a tree of 228 the grid would get 800 - 228 - 190
    // = 382; below kGridMinWidth the whole card panel's room is hidden.
    CardPanelRoom->setVisible(width - tree - Panscheda->width() >= kGridMinWidth);
    // The program panel drops the tips, then the bulletin, before its parts overlap.
    const int panel = Panel1->width();
    // Each threshold is checked against the program panel's current width: below kTipsFrom the
    // tips go, and below kBulletinFrom the bulletin goes too.
    TipArea->setVisible(panel >= kTipsFrom);
    Gb_bol->setVisible(panel >= kBulletinFrom);
}

void MainLayout::BuildToolBars(QMainWindow* window, const MainActions& actions)
{
    ToolBar1 = Named(new QToolBar(window), "ToolBar1");
    ToolBar2 = Named(new QToolBar(window), "ToolBar2");
    // Neither bar can be moved or floated, and hiding its toggle action keeps it out of the
    // window's tool-bar context menu.
    for (QToolBar* bar : {ToolBar1, ToolBar2}) {
        bar->setMovable(false);
        bar->setFloatable(false);
        bar->setIconSize(QSize(24, 24));
        bar->setFixedHeight(34);
        bar->toggleViewAction()->setVisible(false);
    }
    actions.FillToolBar1(ToolBar1);
    ToolBar1->addSeparator();
    // Pan3 is added first, so it is the page shown at the start; EdRic, at index 1, is the search
    // field behind it.
    SearchBox = Named(new QStackedWidget(ToolBar1), "SearchBox");
    SearchBox->setFixedWidth(160);
    Pan3 = Cover(SearchBox, "Pan3");
    EdRic = Named(new QLineEdit(SearchBox), "EdRic");
    SearchBox->addWidget(Pan3);
    SearchBox->addWidget(EdRic);
    ToolBar1->addWidget(SearchBox);
    img_port = Named(new QLabel(ToolBar1), "img_port");
    img_clp = Named(new QLabel(ToolBar1), "img_clp");
    ToolBar1->addWidget(img_port);
    ToolBar1->addWidget(img_clp);

    actions.FillToolBar2(ToolBar2);
    // widgetForAction gives nullptr when the action is not on the bar, so the rename is skipped
    // then.
    if (QWidget* lockButton = ToolBar2->widgetForAction(actions["Bloccosche"]))
        lockButton->setObjectName(QStringLiteral("Tb21"));
    ToolBar2->addSeparator();
    lab_ses = Named(new QLabel(QStringLiteral("00.00"), ToolBar2), "lab_ses");
    Lab_cron = Named(new QLabel(QStringLiteral("00 00 00"), ToolBar2), "Lab_cron");
    Lab_mouse = Named(new QLabel(QStringLiteral("00 00"), ToolBar2), "Lab_mouse");
    for (QLabel* l : {lab_ses, Lab_cron, Lab_mouse}) {
        l->setContentsMargins(6, 0, 6, 0);
        ToolBar2->addWidget(l);
    }
    Panlock = Named(new QWidget(ToolBar2), "Panlock");
    auto* lockRow = new QHBoxLayout(Panlock);
    lockRow->setContentsMargins(4, 0, 4, 0);
    Imglock = Named(new QLabel(Panlock), "Imglock");
    lockRow->addWidget(Imglock);
    // A widget on a tool bar is shown or hidden through the action addWidget returns, so both the
    // panel and that action start hidden.
    QAction* lockPanel = ToolBar2->addWidget(Panlock);
    lockPanel->setObjectName(QStringLiteral("PanlockItem"));
    Panlock->hide();
    lockPanel->setVisible(false);

    // CoolBar1: the two bars one above the other.
    window->addToolBar(Qt::TopToolBarArea, ToolBar1);
    // The break puts ToolBar2 on a row of its own below ToolBar1.
    window->addToolBarBreak(Qt::TopToolBarArea);
    window->addToolBar(Qt::TopToolBarArea, ToolBar2);
}

void MainLayout::BuildWorkArea(QWidget* parent)
{
    Panel4 = Named(new QWidget(parent), "Panel4");
    auto* row = new QHBoxLayout(Panel4);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(3);

    TreeArea = Named(new QStackedWidget(Panel4), "TreeArea");
    // Starts at its widest; GiveWay narrows it as the work area shrinks.
    TreeArea->setFixedWidth(kTreeWidth);
    Pan1 = Cover(TreeArea, "Pan1");
    TreeArea->addWidget(Pan1);
    TreeArea->setCurrentWidget(Pan1);
    row->addWidget(TreeArea);

    Panel2 = Named(new QWidget(Panel4), "Panel2");
    auto* right = new QHBoxLayout(Panel2);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(3);
    GridArea = Named(new QStackedWidget(Panel2), "GridArea");
    Pan2 = Cover(GridArea, "Pan2");
    GridArea->addWidget(Pan2);
    GridArea->setCurrentWidget(Pan2);
    right->addWidget(GridArea, 1);

    Panscheda = Named(new QWidget(Panel2), "Panscheda");
    Panscheda->setFixedWidth(190);
    // Starts disabled, with its width fixed at 190; GiveWay counts on that width.
    Panscheda->setEnabled(false);
    auto* outer = new QVBoxLayout(Panscheda);
    outer->setContentsMargins(0, 0, 0, 0);
    // A low window scrolls the panel instead of squeezing its boxes, so the alphabet's dates and
    // the expiry pie stay whole; the activity chart steps aside first (FitCardPanel).
    CardPanelScroll = Named(new QScrollArea(Panscheda), "CardPanelScroll");
    CardPanelScroll->setFrameShape(QFrame::NoFrame);
    // widgetResizable makes the content follow the viewport's width, so the panel only ever
    // scrolls vertically.
    CardPanelScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CardPanelScroll->setWidgetResizable(true);
    auto* content = Named(new QWidget, "CardPanelContent");
    auto* card = new QVBoxLayout(content);
    card->setContentsMargins(0, 0, 0, 0);
    Gb1 = Named(new QGroupBox(content), "Gb1");
    auto* g1 = new QVBoxLayout(Gb1);
    Lab_datalfa = Named(new QLabel(Gb1), "Lab_datalfa");
    Dt1 = Named(new QLabel(Gb1), "Dt1");
    Lab_datalfa->setMouseTracking(true);
    Dt1->setMouseTracking(true);
    g1->addWidget(Lab_datalfa);
    g1->addWidget(Dt1);
    card->addWidget(Gb1);
    Gb2 = Named(new QGroupBox(content), "Gb2");
    auto* g2 = new QGridLayout(Gb2);
    const char* buttons[] = {"Sbatt", "Sbinsca", "SbScad", "SbNeut"};
    const char* labels[] = {"lab_scatti", "lab_scain", "lab_scadu", "Lab_scaneu"};
    for (int i = 0; i < 4; ++i) {
        auto* b = Named(new QToolButton(Gb2), buttons[i]);
        auto* l = Named(new QLabel(Gb2), labels[i]);
        expiryButtons << b;
        expiryLabels << l;
        g2->addWidget(b, i, 0);
        g2->addWidget(l, i, 1);
    }
    card->addWidget(Gb2);
    Chart3 = new ActivityChart(content);
    card->addWidget(Chart3, 1);
    CardPanelScroll->setWidget(content);
    outer->addWidget(CardPanelScroll);
    // Two watches: one for a change of the viewport's height, and one, with layout requests, for a
    // change of the boxes' own needs.
    new ResizeWatch(CardPanelScroll->viewport(), [this] { FitCardPanel(); });
    new ResizeWatch(content, [this] { FitCardPanel(); }, true);
    // The card panel shows when the user wants it (Panscheda) and the window has room (its room).
    CardPanelRoom = Named(new QWidget(Panel2), "CardPanelRoom");
    auto* room = new QVBoxLayout(CardPanelRoom);
    room->setContentsMargins(0, 0, 0, 0);
    // Moved into CardPanelRoom so there are two separate switches: Panscheda's own visibility and
    // the room GiveWay shows or hides.
    Panscheda->setParent(CardPanelRoom);
    room->addWidget(Panscheda);
    right->addWidget(CardPanelRoom);
    row->addWidget(Panel2, 1);
}

void MainLayout::FitCardPanel()
{
    QWidget* content = CardPanelScroll->widget();
    const int spacing = content->layout()->spacing();
    // Worked through: box heights of 120 and 140 with spacing 6 give 266, and a chart needing 100
    // adds 106, so the chart shows from a viewport height of 372.
    const int boxes = Gb1->minimumSizeHint().height() + spacing + Gb2->minimumSizeHint().height();
    const int chart = spacing + Chart3->minimumSizeHint().height();
    const bool room = CardPanelScroll->viewport()->height() >= boxes + chart;
    const bool shown = room && m_activityChart;
    // Toggled only when the state really changes: showing or hiding the chart asks the content for
    // a new layout, which the watch on the content turns into another call here.
    if (Chart3->isHidden() == shown)
        Chart3->setVisible(shown);
}

void MainLayout::ShowActivityChart(bool shown)
{
    // Only recorded here; FitCardPanel still hides the chart when there is not enough height.
    m_activityChart = shown;
    FitCardPanel();
}

void MainLayout::BuildSummaryRow(QWidget* parent)
{
    Sb1 = Named(new QFrame(parent), "Sb1");
    static_cast<QFrame*>(Sb1)->setFrameShape(QFrame::StyledPanel);
    // The fixed height of the summary row leaves any extra height to the work area above it.
    Sb1->setFixedHeight(47);
    auto* row = new QHBoxLayout(Sb1);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(4);
    // Five cells, each an upper and a lower line beside its icon.
    // Each cell ends in its fixed pictures (Image6 and Image7, Image10, Image14, Image15, Image17
    // and Image18), shown while the cell has something to show.
    auto cell = [&](QLabel* icon, const char* upper, const char* lower, QLabel** upperLabel, QLabel** lowerLabel,
                    int stretch, std::initializer_list<std::pair<QLabel**, const char*>> fixed = {}) {
        auto* frame = new QFrame(Sb1);
        frame->setFrameShape(QFrame::StyledPanel);
        auto* inner = new QHBoxLayout(frame);
        inner->setContentsMargins(4, 0, 4, 0);
        // The first cell passes no icon; any icon given is made a child of this cell's frame.
        if (icon) {
            icon->setParent(frame);
            icon->setFixedSize(18, 18);
            inner->addWidget(icon);
        }
        auto* lines = new QVBoxLayout;
        lines->setSpacing(0);
        // A narrow window cuts the texts with "…" (the whole text in the tip), never mid-word.
        *upperLabel = Named(new ElidedLabel(frame), upper);
        *lowerLabel = Named(new ElidedLabel(frame), lower);
        lines->addWidget(*upperLabel);
        lines->addWidget(*lowerLabel);
        inner->addLayout(lines, 1);
        // Each fixed picture is created here, stored through its pointer and kept at 18 by 18,
        // after the two text lines.
        for (const auto& [picture, name] : fixed) {
            *picture = Named(new QLabel(frame), name);
            (*picture)->setFixedSize(18, 18);
            inner->addWidget(*picture);
        }
        // The stretching cell takes only the room the others leave: its own long texts would
        // otherwise squeeze the counts and the dates.
        if (stretch > 0)
            frame->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Only the group's cell gets stretch 1; the other cells take their width from their texts.
        row->addWidget(frame, stretch);
    };
    // Each cell takes the width of its texts (the counts with their numbers, the dates, the
    // countdown with its seconds); the group's cell takes what is left over.
    cell(nullptr, "Lab_nodi", "Lab_pass", &Lab_nodi, &Lab_pass, 0, {{&Image6, "Image6"}, {&Image7, "Image7"}});
    // Made without a parent; cell() puts it into its frame.
    Image8 = Named(new QLabel, "Image8");
    cell(Image8, "Lab_group", "Lab_valut", &Lab_group, &Lab_valut, 1, {{&Image10, "Image10"}});
    Image13 = Named(new QLabel, "Image13");
    cell(Image13, "Lab_dizionari", "Lab_acqui", &Lab_dizionari, &Lab_acqui, 0, {{&Image14, "Image14"}});
    Image16 = Named(new QLabel, "Image16");
    cell(Image16, "Lab_ins", "Lab_scad", &Lab_ins, &Lab_scad, 0, {{&Image15, "Image15"}});
    Image19 = Named(new QLabel, "Image19");
    cell(Image19, "Lab_desc", "Lab_clipbo", &Lab_desc, &Lab_clipbo, 0, {{&Image17, "Image17"}, {&Image18, "Image18"}});
}

// Must come after the constructor. Inserting at index 0 moves the covers to index 1, so the covers
// are made current again and stay shown until other code switches the pages.
void MainLayout::AttachCardViews(GroupTreeView* tree, RecordGridView* grid)
{
    Tw2 = tree;
    Lv_pas = grid;
    TreeArea->insertWidget(0, tree);
    GridArea->insertWidget(0, grid);
    tree->setMouseTracking(true);
    grid->setMouseTracking(true);
    TreeArea->setCurrentWidget(Pan1);
    GridArea->setCurrentWidget(Pan2);
}

void MainLayout::BuildProgramPanel(QWidget* parent)
{
    Panel1 = Named(new QFrame(parent), "Panel1");
    static_cast<QFrame*>(Panel1)->setFrameShape(QFrame::StyledPanel);
    // A fixed height, like the summary row, so a window that grows gives the extra room to the
    // work area.
    Panel1->setFixedHeight(141);
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(4, 2, 4, 2);

    // Tips, with the language-pack panel laid over them while a pack is active.
    TipArea = Named(new QStackedWidget(Panel1), "TipArea");
    // The tips page is added first and so is the one shown; Pantip is the second page.
    TipArea->setFixedWidth(250);
    auto* tips = Named(new QWidget(TipArea), "TipPage");
    auto* tipColumn = new QVBoxLayout(tips);
    tipColumn->setContentsMargins(0, 0, 0, 0);
    auto* tipHead = new QHBoxLayout();
    Lab_tip = Named(new QLabel(tips), "Lab_tip");
    Sbtipdown = Named(new QToolButton(tips), "Sbtipdown");
    Sbtipup = Named(new QToolButton(tips), "Sbtipup");
    // The left arrow is on Sbtipdown and the right arrow on Sbtipup.
    Sbtipdown->setArrowType(Qt::LeftArrow);
    Sbtipup->setArrowType(Qt::RightArrow);
    tipHead->addWidget(Lab_tip, 1);
    tipHead->addWidget(Sbtipdown);
    tipHead->addWidget(Sbtipup);
    tipColumn->addLayout(tipHead);
    stip = Named(new PlainTextMemo(tips), "stip");
    stip->setReadOnly(true);
    tipColumn->addWidget(stip, 1);
    Pantip = Named(new QWidget(TipArea), "Pantip");
    auto* packColumn = new QVBoxLayout(Pantip);
    packColumn->setContentsMargins(0, 0, 0, 0);
    gbpack = Named(new QGroupBox(Pantip), "gbpack");
    auto* packBox = new QVBoxLayout(gbpack);
    Lab_pack = Named(new QLabel(gbpack), "Lab_pack");
    List_pack = Named(new QListWidget(gbpack), "List_pack");
    packBox->addWidget(Lab_pack);
    packBox->addWidget(List_pack, 1);
    packColumn->addWidget(gbpack);
    TipArea->addWidget(tips);
    TipArea->addWidget(Pantip);
    row->addWidget(TipArea);

    Gb_op = Named(new QGroupBox(Panel1), "Gb_op");
    auto* options = new QGridLayout(Gb_op);
    const char* names[] = {"SbNorv", "Sbcifra", "Sbcicli", "SbUmbrix", "SbPaswmem",
                           "Sbmemsic", "Sbcomp", "SbEsten", "SbInter", "Sbdizio"};
    for (int i = 0; i < 10; ++i) {
        auto* b = Named(new QToolButton(Gb_op), names[i]);
        b->setIconSize(QSize(22, 22));
        optionButtons << b;
        // Two rows of five buttons: index 7 ("SbEsten") goes to row 7 / 5 = 1, column 7 % 5 = 2.
        options->addWidget(b, i / 5, i % 5);
    }
    row->addWidget(Gb_op);

    auto* safety = Named(new QGroupBox(Panel1), "Gb_sicurezza");
    auto* grid = new QGridLayout(safety);
    const char* captions[] = {"AKL", "ABFA", "UMBRIX"};
    QLabel** pictures[] = {&Imgakl, &ImgAbfa, &Imumbrix};
    const char* pictureNames[] = {"Imgakl", "ImgAbfa", "Imumbrix"};
    for (int i = 0; i < 3; ++i) {
        auto* caption = new QLabel(QString::fromLatin1(captions[i]), safety);
        *pictures[i] = Named(new QLabel(safety), pictureNames[i]);
        (*pictures[i])->setFixedSize(20, 20);
        // Each row has its picture in column 0 and its caption in column 1; the chart fills column
        // 2 across all three rows.
        grid->addWidget(*pictures[i], i, 0);
        grid->addWidget(caption, i, 1);
    }
    Chart1 = new SafetyChart(safety);
    // Fixed at its own size hint, so the grid cannot squeeze or widen the chart.
    Chart1->setFixedWidth(Chart1->sizeHint().width());
    grid->addWidget(Chart1, 0, 2, 3, 1);
    row->addWidget(safety);

    Gb_bol = Named(new QGroupBox(Panel1), "Gb_bol");
    // StrongFocus lets the bulletin box take focus by click or by Tab.
    Gb_bol->setFocusPolicy(Qt::StrongFocus);
    auto* bulletin = new QVBoxLayout(Gb_bol);
    Memo4 = Named(new PlainTextMemo(Gb_bol), "Memo4");
    Memo4->setReadOnly(true);
    bulletin->addWidget(Memo4, 1);
    auto* links = new QHBoxLayout();
    Lab_new = Named(new QLabel(Gb_bol), "Lab_new");
    Lab_new->setMargin(2);
    links->addWidget(Lab_new);
    // Named SpeedButton1 to SpeedButton7 and kept in order in linkButtons.
    for (int i = 1; i <= 7; ++i) {
        auto* b = new QToolButton(Gb_bol);
        b->setObjectName(QStringLiteral("SpeedButton") + QString::number(i));
        linkButtons << b;
        links->addWidget(b);
    }
    // The stretch keeps the label and the buttons packed to the left.
    links->addStretch(1);
    bulletin->addLayout(links);
    row->addWidget(Gb_bol, 1);
}

void MainLayout::BuildStatusBar(QMainWindow* window)
{
    QStatusBar* bar = window->statusBar();
    bar->setObjectName(QStringLiteral("Status1"));
    bar->setSizeGripEnabled(false);
    // The path panel takes the room left; the card name and the state panel are as wide as
    // their texts. Where the window is too narrow a panel shows its text cut, whole in its tooltip.
    for (int i = 0; i < 3; ++i) {
        auto* panel = new ElidedLabel(bar);
        panel->setObjectName(QStringLiteral("Status1Panel") + QString::number(i));
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setSizePolicy(i == 0 ? QSizePolicy::Ignored : QSizePolicy::Preferred, QSizePolicy::Preferred);
        Status1 << panel;
        bar->addWidget(panel, i == 0 ? 1 : 0);
    }
}
