#pragma once

#include "app/ui/options/optionspage.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// Page 8, "Estensioni...": the file types of cards and encrypted files on the desktop (a card
// opens in the program with a double click) and the program's shortcuts. Registering and
// removing act at once; the flags and boxes are stored by OK, which also makes the shortcut.
class AssociationsPage : public OptionsPage {
    Q_OBJECT
public:
    AssociationsPage(OptionsServices& services, QWidget* parent = nullptr);
    void ApplyCaptions(const LanguageTable& t) override;
    void Load(const OptionsSettings& settings) override;
    void Store(OptionsSettings& settings) const override;
    void PageShown() override;

    // `SbasClick` and `SbRimClick`.
    void Register();
    void Remove();
    // Step 1 of OK: the shortcut in the place chosen in Cbox1 (none chosen: nothing).
    void CreateChosenShortcut();

    QCheckBox* Cb5 = nullptr;
    QCheckBox* Cb6 = nullptr;
    QCheckBox* Cbpopup = nullptr;
    QPushButton* Sbas = nullptr;
    QPushButton* SbRim = nullptr;
    QPushButton* SbPul = nullptr;
    QComboBox* Cbox1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    // `Lab_cifra`, `Lab_scheda`: the types counted as registered; `Lab_din`: the last click changed one.
    bool Lab_cifra = false;
    bool Lab_scheda = false;
    bool Lab_din = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowRefusal(const QString& detail);
    QGroupBox* gbnorv = nullptr;
    QLabel* lab_source = nullptr;
    QLabel* lab_amb = nullptr;
};
