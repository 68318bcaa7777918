#pragma once

#include <QList>

class QAbstractButton;
class QBarSeries;
class QBarSet;
class QChart;
class QChartView;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMainWindow;
class QPlainTextEdit;
class QStackedWidget;
class QTableWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QWidget;
class MainActions;

// The visible parts of the main window, built once and named as the program's controls:
// two tool bars, the work area (group tree, record grid, card panel, each under its cover),
// the summary row, the program panel and the status bar. Only layout lives here.
class MainLayout {
public:
    MainLayout(QMainWindow* window, const MainActions& actions);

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
    QTreeWidget* Tw2 = nullptr;
    QWidget* Pan1 = nullptr;
    QWidget* Panel2 = nullptr;
    QStackedWidget* GridArea = nullptr;  // Lv_pas and the card panel under Pan2
    QTableWidget* Lv_pas = nullptr;
    QWidget* Pan2 = nullptr;
    QWidget* Panscheda = nullptr;
    QGroupBox* Gb1 = nullptr;
    QGroupBox* Gb2 = nullptr;
    QLabel* Lab_datalfa = nullptr;
    QLabel* Dt1 = nullptr;
    QList<QLabel*> expiryLabels;        // lab_scatti, lab_scain, lab_scadu, Lab_scaneu
    QList<QToolButton*> expiryButtons;  // Sbatt, Sbinsca, SbScad, SbNeut
    QChartView* Chart3 = nullptr;

    // summary row
    QWidget* Sb1 = nullptr;
    QLabel* Lab_group = nullptr;
    QLabel* Lab_valut = nullptr;
    QLabel* Lab_ins = nullptr;
    QLabel* Lab_scad = nullptr;
    QLabel* Lab_nodi = nullptr;
    QLabel* Lab_pass = nullptr;
    QLabel* Lab_clipbo = nullptr;
    QList<QLabel*> summaryCaptions;  // rows 203 to 208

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
    QChartView* Chart1 = nullptr;
    QBarSeries* Series1 = nullptr;
    QGroupBox* Gb_bol = nullptr;
    QPlainTextEdit* Memo4 = nullptr;
    QList<QToolButton*> linkButtons;  // SpeedButton1 .. SpeedButton7

    // status bar
    QList<QLabel*> Status1;  // three panels

private:
    void BuildToolBars(QMainWindow* window, const MainActions& actions);
    void BuildWorkArea(QWidget* parent);
    void BuildSummaryRow(QWidget* parent);
    void BuildProgramPanel(QWidget* parent);
    void BuildStatusBar(QMainWindow* window);
};
