#pragma once

#include "analysis/backgroundstatistics.h"

#include <QDialog>
#include <QIcon>

#include <memory>

struct AnalysisServices;
class IconCache;
class PieChart;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableView;
class SafetyRowsModel;
class SafetyStatistics;

// The card safety statistics window: every password of the open card with its stored strength
// and its length, counted into poor, good and excellent, averaged, sorted and filtered; chosen
// rows may show their clear password. The passwords are held under the statistics' own key
// while the window is shown and dropped with it at hide. A large card's statistics are made on
// a worker: the window opens at once, says it is filling, and shows them once they are made.
class TFrmGlobal : public QDialog {
    Q_OBJECT
public:
    explicit TFrmGlobal(AnalysisServices& services, QWidget* parent = nullptr);
    ~TFrmGlobal() override;

    QLabel* Lab_titolo = nullptr;
    QLabel* lab_sottotitolo = nullptr;
    QLabel* Lab_nome = nullptr;
    QLabel* lab_pas = nullptr;
    QLabel* lab_glob = nullptr;
    QLabel* lab_sel = nullptr;
    QLabel* Lab_scarse = nullptr;
    QLabel* Lab_buone = nullptr;
    QLabel* Lab_ottime = nullptr;
    QLabel* Lab_percent = nullptr;
    QFrame* Shape2 = nullptr;
    QLabel* Lab_meno = nullptr;
    QLabel* Lab_piu = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Lab_grp = nullptr;
    QLabel* Lab_resultval = nullptr;
    QTableView* Lv_pas = nullptr;
    PieChart* Chart1 = nullptr;
    QLabel* Lab_global = nullptr; // the filter panel's fixed caption
    QLabel* Lab_filling = nullptr; // shown while the statistics are being made
    QGroupBox* Gb1 = nullptr;
    QRadioButton* RB1 = nullptr;
    QRadioButton* RB2 = nullptr;
    QComboBox* Cbfiltval = nullptr;
    QComboBox* Cbval = nullptr;
    QPushButton* Sbcres = nullptr;
    QPushButton* Sbdec = nullptr;
    QPushButton* Sbcreschr = nullptr;
    QPushButton* SbDecreschr = nullptr;
    QPushButton* Sbdecsin = nullptr;
    QPushButton* Sbdectut = nullptr;
    QPushButton* Sbripris = nullptr;
    QPushButton* SbClose = nullptr;
    QPushButton* SbHelp = nullptr;

    // From this many entries on the statistics are made on a worker.
    static constexpr int kFillInBackgroundFrom = 2048;

    // Null while the window is hidden and while it is filling.
    const SafetyStatistics* Statistics() const { return statistics_.get(); }
    // The statistics are being made on the worker, or their rows are in the table and the rest
    // is shown in the next turn of the event loop.
    bool Filling() const { return background_.Running() || arrived_ != nullptr; }
    SafetyRowsModel* Model() const { return model_; }
    // The selected rows, in row order.
    std::vector<int> SelectedRows() const;

    void ApplyFormTexts();
    void BuildSafetyRows();
    void SetValueFilterRange();
    void SetLengthFilterRange();
    void ApplyRowFilter();
    void ShowRowGroup();

signals:
    // The statistics are shown (at once for a small card, else once the worker is done).
    void filled();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The picture of an entry icon index (none without the program's image list).
    QIcon Icon(int index) const;
    void SortRows(bool byValue, bool ascending);
    void SelectFirstRow();
    void RevealSelected();
    // The made statistics in the list, the counters, the bounds and the chart.
    void ShowStatistics();
    void TakeStatistics();

    AnalysisServices& s_;
    std::unique_ptr<SafetyStatistics> statistics_;
    BackgroundStatistics background_;
    // Taken from the worker, its rows in the table, the rest not yet shown.
    std::unique_ptr<SafetyStatistics> arrived_;
    std::unique_ptr<IconCache> icons_;
    SafetyRowsModel* model_ = nullptr;
};
