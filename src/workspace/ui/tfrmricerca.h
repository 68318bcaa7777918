#pragma once

#include "workspace/cardsearch.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
struct FindingServices;

// The search window: a text looked for in chosen fields of the selected group or of the whole
// card. A search with hits hands them over and closes the window; an empty value or no hit
// says so and leaves it open. The choices are read from the configuration file at every show
// and written back when the window hides.
class TFrmRicerca : public QDialog {
    Q_OBJECT
public:
    // selectedNode: the group selected in the main tree; gridHasRows: it shows entries.
    TFrmRicerca(FindingServices& services, int selectedNode, bool gridHasRows, QWidget* parent = nullptr);

    // The search (SbOk, Enter in the search field); true when it found something.
    bool SbOkClick();
    SearchQuery Query() const;
    int Score() const { return score_; }

    std::function<void(const SearchOutcome&)> onSearch;
    std::function<void()> removeSearchGroup;
    // The group the main tree shows once the earlier search-result group is gone, for the
    // search in "this group" (unset: the group given at construction).
    std::function<int()> selectedGroup;

    QLabel* lab_titolo = nullptr;
    QLabel* lab_sottotitolo = nullptr;
    QLineEdit* Edit1 = nullptr;
    QCheckBox* cb1 = nullptr; // identifier
    QCheckBox* cb2 = nullptr; // site
    QCheckBox* cb3 = nullptr; // user name
    QCheckBox* cb4 = nullptr; // password
    QCheckBox* cb5 = nullptr; // ignore case
    QCheckBox* cb6 = nullptr; // entry stamp
    QCheckBox* cb7 = nullptr; // group name (whole card)
    QCheckBox* cb8 = nullptr; // expiry stamp
    QCheckBox* cb9 = nullptr; // substitute word
    QRadioButton* rb1 = nullptr; // this group
    QRadioButton* rb2 = nullptr; // whole card
    QLabel* Lab_rec = nullptr;
    QLabel* Lab_pas = nullptr;
    QProgressBar* Edsic = nullptr;
    QPushButton* SbOk = nullptr;
    QPushButton* SbClose = nullptr;
    QPushButton* SbHelp = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Build();
    void ApplyFormTexts();
    void ReadSearchOptions();
    void ScopeChanged();
    void ScoreSearchFields();
    void EmptyAndFocus();

    QGroupBox* fields_ = nullptr;        // "Campi di ricerca..."
    QGroupBox* consultations_ = nullptr; // "Consultazioni"
    QLabel* labGroups_ = nullptr;
    QLabel* labRecords_ = nullptr;
    QLabel* labValue_ = nullptr;

    FindingServices& s_;
    int node_;
    bool gridHasRows_;
    int score_ = 0;
};
