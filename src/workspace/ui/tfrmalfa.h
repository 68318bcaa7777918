#pragma once

#include "workspace/personalalphabet.h"

#include <QDialog>

#include <functional>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QToolButton;
struct FindingServices;

// The personal alphabet window: a random alphabet or one built by hand from the pool grid, a
// test field that shows a text through it, its validity, and its print. Closing stores a
// complete alphabet into the card; an incomplete one is refused with a message and the card
// keeps the alphabet it had.
class TFrmAlfa : public QDialog {
    Q_OBJECT
public:
    TFrmAlfa(FindingServices& services, QWidget* parent = nullptr);

    const PersonalAlphabet& Alphabet() const { return alphabet_; }

    void SbGenClick();
    void SbRipClick();
    void SbClearClick();
    void SbPrintClick();
    // StoreAlphabet: true when the card now holds this alphabet.
    bool StoreAlphabet();

    // The alphabet's print preview (a test answers it).
    std::function<void(const PersonalAlphabet&)> previewAlphabet;

    QLabel* lab_titolo = nullptr;
    QLabel* lab_sottotitolo = nullptr;
    QTableWidget* Sg1 = nullptr; // pool: 21 columns x 9 rows
    QTableWidget* Sg2 = nullptr; // letters: 26 columns x 4 rows
    QTableWidget* Sg3 = nullptr; // digits: 10 columns x 2 rows
    QLineEdit* Edit1 = nullptr;  // test field
    QLabel* Lant = nullptr;      // its translation
    QSpinBox* Spinum = nullptr;
    QLabel* Lab_datalfa = nullptr;
    QLabel* Lab_day = nullptr;
    QLabel* Image1 = nullptr;    // validity status icon
    QDateEdit* Dt1 = nullptr;
    QToolButton* SbGen = nullptr;
    QToolButton* SbRip = nullptr;
    QToolButton* SbClear = nullptr;
    QToolButton* SbPrint = nullptr;
    QPushButton* SbOk = nullptr;
    QPushButton* SbClose = nullptr;
    QPushButton* SbHelp = nullptr;

    // The grid cell that shows the symbol of position p.
    static QPoint SymbolCell(int position, bool* digits);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void Build();
    void ApplyFormTexts();
    void ShowGrids();
    void ShowAlphabetValidity();
    void Translate();
    void PoolDoubleClicked(int row, int column);
    void SymbolDoubleClicked(QTableWidget* grid, int row, int column);
    int PositionAt(QTableWidget* grid, int row, int column) const;

    QLabel* labLetters_ = nullptr;
    QLabel* labNumbers_ = nullptr;
    QLabel* labGeneration_ = nullptr;
    QLabel* labDays_ = nullptr;
    QGroupBox* testBox_ = nullptr;
    QGroupBox* expiryBox_ = nullptr;

    FindingServices& s_;
    PersonalAlphabet alphabet_;
    PersonalAlphabet loaded_;
    QTableWidget* lastGrid_ = nullptr;
    bool stored_ = false;
};
