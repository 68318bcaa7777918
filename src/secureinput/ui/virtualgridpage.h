#pragma once

#include "secureinput/gridlayout.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;
class RandomSource;

// The "Caratteri virtuali..." page: five grids of characters in a fresh random order each time
// the page is shown, on the refresh button and (with "Refresh ad ogni inserimento" ticked)
// after every character. A click on a filled cell hands its character on; the grids never
// take the focus, so the password field keeps its caret.
class VirtualGridPage : public QWidget {
    Q_OBJECT
public:
    explicit VirtualGridPage(QWidget* parent = nullptr);

    // FillVirtualGrids: a new random layout of all five grids.
    void FillVirtualGrids();
    // Call after a character went in: refills when the box asks for it.
    void AfterVirtualInsert();
    void SetRefreshHint(const QString& hint);
    void SetRefreshCaption(const QString& caption);

    QTableWidget* Grid(GridLayout::Grid grid) const;
    QCheckBox* Cb2() const { return cb2_; }
    QPushButton* Sbref() const { return sbref_; }
    QLabel* LabMou() const { return labMou_; }
    // The cell that holds this character (tests click it); null when no cell does.
    QTableWidget* FindCell(const QString& character, int* row, int* column) const;

signals:
    void characterChosen(const QString& character);
    // A mouse button went down on a grid (before any character is chosen).
    void gridPressed();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The grids are made when first needed (the page shown, a grid asked for): the card dialogs
    // that hold this page are made hidden at start, and ten tables are a good share of it.
    void EnsureGrids() const;
    void Fill() const;

    mutable QTableWidget* grids_[GridLayout::GridCount] = {};
    QWidget* placeholders_[GridLayout::GridCount] = {};
    QCheckBox* cb2_ = nullptr;
    QPushButton* sbref_ = nullptr;
    QLabel* labMou_ = nullptr;
};
