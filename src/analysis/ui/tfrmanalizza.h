#pragma once

#include "analysis/passwordanalysis.h"
#include "crypto/securebytes.h"

#include <QDialog>

#include <array>

struct AnalysisServices;
class PieChart;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

// The password analysis window: the password of the entry selected in the main window taken
// apart character by character (classes, positions, repeated and neighbouring characters),
// with the strength rating and dictionary stored with the entry. Changes nothing in the card.
// The clear password lives in wiped memory while the window is shown and is wiped at hide.
class TFrmAnalizza : public QDialog {
    Q_OBJECT
public:
    explicit TFrmAnalizza(AnalysisServices& services, QWidget* parent = nullptr);
    ~TFrmAnalizza() override;

    QLabel* ImgTitle = nullptr;  // the header picture
    QLabel* ImgBit = nullptr;    // beside the bits text
    QLabel* ImgAcqui = nullptr;  // beside the rating text
    QLabel* lab_titolo = nullptr;
    QLabel* lab_sottotitolo = nullptr;
    QLabel* lab_pos = nullptr;
    QLabel* lab_numchr = nullptr;
    QLabel* lab_table = nullptr;
    QListWidget* List_pasw = nullptr;
    // Per class (digits, small letters, capitals, symbols, extended): position list, count label
    // and option.
    std::array<QListWidget*, 5> positionLists{};
    std::array<QLabel*, 5> countLabels{};
    std::array<QRadioButton*, 5> classOptions{};
    QWidget* gb1 = nullptr;
    QPushButton* Sbdop = nullptr;
    QPushButton* Sbseq = nullptr;
    QPushButton* Sbseqtast = nullptr;
    QTreeWidget* Lv_pas = nullptr;
    PieChart* Chart1 = nullptr;
    QComboBox* Listgrup = nullptr;
    QFrame* JvGradient2 = nullptr;
    QLabel* Lab_acqui = nullptr;
    QLabel* Lab_bit = nullptr;
    QPushButton* SbClose = nullptr;
    QPushButton* SbHelp = nullptr;

    const PasswordAnalysis& Analysis() const { return analysis_; }
    // The class whose option is checked.
    CharacterClass CheckedClass() const;
    // The strip positions selected now (0-based).
    std::vector<int> SelectedStrip() const;

    void ApplyFormTexts();
    void LoadEntryPassword();
    void AnalysePassword();
    void SbdopClick();
    void SbseqClick();
    void SbseqtastClick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SelectStrip(const std::vector<int>& indexes);
    // List_numMouseMove and the other four: a position list is usable only while it lists
    // something.
    void PositionListHovered(QListWidget* list);
    void PositionClicked(int cls, int row);
    void Lv_pasClick(int column);
    void FillTable();
    void FitTableHeight();
    void ShowRating();
    void Forget();

    AnalysisServices& s_;
    SecureBytes password_;   // Lab_pas
    PasswordAnalysis analysis_;
    int record_ = -1;
};
