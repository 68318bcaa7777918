#pragma once

#include "app/dictionaryletter.h"
#include "app/ui/options/optionspage.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Page 10, "Dizionari...": looks a word up in a dictionary's letter file, tells how many words
// the letter holds, and adds an absent word to the file at once.
class DictionaryPage : public OptionsPage {
    Q_OBJECT
public:
    DictionaryPage(OptionsServices& services, QWidget* parent = nullptr);
    void ApplyCaptions(const LanguageTable& t) override;
    void Load(const OptionsSettings& settings) override;
    void Store(OptionsSettings& settings) const override;
    void PageShown() override;

    QComboBox* Cbdiz = nullptr;
    QLineEdit* EdRic = nullptr;
    QLabel* Lab_vol = nullptr;
    QLabel* Lab_pre = nullptr;
    QPushButton* SbAg = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EdRicChange();
    void SbAgClick();
    QGroupBox* Gb10 = nullptr;
    QGroupBox* Gb_rap = nullptr;
    QLabel* lab_ric = nullptr;
    DictionaryLetter letter_;
};
