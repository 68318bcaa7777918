#pragma once

#include "common/ui/elidedlabel.h"

#include <QList>

class QAbstractButton;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMainWindow;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;
class QToolBar;
class QToolButton;
class QWidget;
class ActivityChart;
class GroupTreeView;
class MainActions;
class SafetyChart;
class RecordGridView;

// The visible parts of the main window, built once and named as the program's controls:
// two tool bars, the work area (group tree, record grid, card panel, each under its cover),
// the summary row, the program panel and the status bar. Only layout lives here.
class MainLayout {
public:
    MainLayout(QMainWindow* window, const MainActions& actions);

    // Puts the card workspace's group tree and record grid under their covers.
    void AttachCardViews(GroupTreeView* tree, RecordGridView* grid);
    // At small window sizes the record grid keeps its room and the side parts give way (done
    // at every resize).
    void GiveWay();
    // Hides the activity chart while the card panel is too low for it beside the two boxes.
    void FitCardPanel();
    // The activity chart's own state: hidden while the card panel is reset (no card, a new card
    // without entries, a lock), shown with its animation; room permitting (FitCardPanel).
    void ShowActivityChart(bool shown);
    static constexpr int kTreeWidth = 218;
    static constexpr int kTreeMinWidth = 130;
    static constexpr int kGridMinWidth = 360;
    static constexpr int kTipsFrom = 980;
    static constexpr int kBulletinFrom = 720;

    // tool-bar area
    QToolBar* ToolBar1 = nullptr;
    QToolBar* ToolBar2 = nullptr;
    QStackedWidget* SearchBox = nullptr;  // EdRic under its cover Pan3
    QLineEdit* EdRic = nullptr;
    QWidget* Pan3 = nullptr;
    QLabel* img_port = nullptr;
    QLabel* img_clp = nullptr;
    QLabel* lab_ses = nullptr;
    QLabel* Lab_cron = nullptr;
    QLabel* Lab_mouse = nullptr;
    QWidget* Panlock = nullptr;
    QLabel* Imglock = nullptr;

    // work area
    QWidget* Panel4 = nullptr;
    QStackedWidget* TreeArea = nullptr;  // Tw2 under Pan1
    GroupTreeView* Tw2 = nullptr;        // the card workspace's group tree
    QWidget* Pan1 = nullptr;
    QWidget* Panel2 = nullptr;
    QStackedWidget* GridArea = nullptr;  // Lv_pas and the card panel under Pan2
    RecordGridView* Lv_pas = nullptr;    // the card workspace's record grid
    QWidget* Pan2 = nullptr;
    QWidget* Panscheda = nullptr;
    QWidget* CardPanelRoom = nullptr;
    QScrollArea* CardPanelScroll = nullptr; // Panscheda's boxes, scrolled in a low window    // holds Panscheda while the window has room for it
    QGroupBox* Gb1 = nullptr;
    QGroupBox* Gb2 = nullptr;
    QLabel* Lab_datalfa = nullptr;
    QLabel* Dt1 = nullptr;
    QList<QLabel*> expiryLabels;        // lab_scatti, lab_scain, lab_scadu, Lab_scaneu
    QList<QToolButton*> expiryButtons;  // Sbatt, Sbinsca, SbScad, SbNeut
    ActivityChart* Chart3 = nullptr;

    // summary row: five cells of two lines, the texts and icons the card workspace gives
    QWidget* Sb1 = nullptr;
    QLabel* Lab_nodi = nullptr;
    QLabel* Lab_pass = nullptr;
    QLabel* Image8 = nullptr;   // group icon
    QLabel* Lab_group = nullptr;
    QLabel* Lab_valut = nullptr;
    QLabel* Image13 = nullptr;  // dictionary icon
    QLabel* Lab_dizionari = nullptr;
    QLabel* Lab_acqui = nullptr;
    QLabel* Image16 = nullptr;  // expiry icon
    QLabel* Lab_ins = nullptr;
    QLabel* Lab_scad = nullptr;
    QLabel* Image19 = nullptr;  // clipboard icon
    // The summary row's fixed pictures: Image6, Image7 (entry counts), Image10 (group),
    // Image14 (dictionary), Image15 (dates), Image17, Image18 (clipboard).
    QLabel* Image6 = nullptr;
    QLabel* Image7 = nullptr;
    QLabel* Image10 = nullptr;
    QLabel* Image14 = nullptr;
    QLabel* Image15 = nullptr;
    QLabel* Image17 = nullptr;
    QLabel* Image18 = nullptr;
    QLabel* Lab_desc = nullptr;
    QLabel* Lab_clipbo = nullptr;

    // program panel
    QWidget* Panel1 = nullptr;
    QStackedWidget* TipArea = nullptr;  // tips, or the language-pack panel Pantip over them
    QPlainTextEdit* stip = nullptr;
    QLabel* Lab_tip = nullptr;
    QToolButton* Sbtipdown = nullptr;
    QToolButton* Sbtipup = nullptr;
    QWidget* Pantip = nullptr;
    QGroupBox* gbpack = nullptr;
    QLabel* Lab_pack = nullptr;
    QListWidget* List_pack = nullptr;
    QGroupBox* Gb_op = nullptr;
    QList<QToolButton*> optionButtons;  // SbNorv .. Sbdizio, pages 1 to 10
    QLabel* Imgakl = nullptr;
    QLabel* ImgAbfa = nullptr;
    QLabel* Imumbrix = nullptr;
    SafetyChart* Chart1 = nullptr;
    QGroupBox* Gb_bol = nullptr;
    QPlainTextEdit* Memo4 = nullptr;
    QLabel* Lab_new = nullptr;           // the bulletin's news tag
    QList<QToolButton*> linkButtons;  // SpeedButton1 .. SpeedButton7

    // status bar
    QList<ElidedLabel*> Status1;  // three panels

private:
    bool m_activityChart = true;
    void BuildToolBars(QMainWindow* window, const MainActions& actions);
    void BuildWorkArea(QWidget* parent);
    void BuildSummaryRow(QWidget* parent);
    void BuildProgramPanel(QWidget* parent);
    void BuildStatusBar(QMainWindow* window);
};
