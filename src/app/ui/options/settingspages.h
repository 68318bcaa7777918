/*
 * Declares the option pages built in settingspages.cpp, each an OptionsPage that overrides the
 * caption, load and store calls. The widgets that carry settings are public members named after
 * the window's controls, so code outside a page can reach them. Group boxes and caption labels
 * stay private. Pages that set focus, reset an indicator or clear a choice on each visit also
 * override PageShown.
 */
#pragma once

#include "app/ui/options/optionspage.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;

// Page 1, "Sicurezza...": what inactivity does and after how many minutes.
class SecurityPage : public OptionsPage {
    Q_OBJECT
public:
    SecurityPage(OptionsServices& services, QWidget* parent = nullptr);
    void ApplyCaptions(const LanguageTable& t) override;
    void Load(const OptionsSettings& settings) override;
    void Store(OptionsSettings& settings) const override;
    void PageShown() override;

    // Minutes of inactivity, at most two digits and possibly empty.
    QLineEdit* Edit1 = nullptr;
    // Rb1, rb2, rb6 and rb3 match LockCard, CloseCard, Minimize and CloseProgram; when none is
    // checked, Store gives None.
    QRadioButton* Rb1 = nullptr;
    QRadioButton* rb2 = nullptr;
    QRadioButton* rb6 = nullptr;
    QRadioButton* rb3 = nullptr;
    QCheckBox* cb3 = nullptr;
    QCheckBox* cb9 = nullptr;

private:
    QGroupBox* Gb1 = nullptr;
    QLabel* Lab_dopo = nullptr;
};

// Page 2, "Cifratura...": the anti-brute-force string and the file-encryption switches.
class EncryptionPage : public OptionsPage {
    Q_OBJECT
public:
    EncryptionPage(OptionsServices& services, QWidget* parent = nullptr);
    void ApplyCaptions(const LanguageTable& t) override;
    void Load(const OptionsSettings& settings) override;
    void Store(OptionsSettings& settings) const override;
    void PageShown() override;

    // Holds the anti-brute-force string that Store writes; only SbantiClick changes it.
    QLabel* Lab_string = nullptr;
    QPushButton* Sbanti = nullptr;
    // Range 0 to 50000: filled in one step by SbantiClick and emptied by PageShown.
    QProgressBar* Pb2 = nullptr;
    QCheckBox* Cb17 = nullptr;
    QCheckBox* Cb18 = nullptr;
    QCheckBox* Cb19 = nullptr;
    QCheckBox* cb20 = nullptr;
    // Enabled only while cb20 is checked, and stored as false when disabled.
    QCheckBox* Cb21 = nullptr;

private:
    void SbantiClick();
    QGroupBox* Gb8 = nullptr;
    QGroupBox* Gb9 = nullptr;
};

// Page 3, "Cicli di chiave...": the key rounds of the master key.
class KeyRoundsPage : public OptionsPage {
    Q_OBJECT
public:
    KeyRoundsPage(OptionsServices& services, QWidget* parent = nullptr);
    void ApplyCaptions(const LanguageTable& t) override;
    void Load(const OptionsSettings& settings) override;
    void Store(OptionsSettings& settings) const override;
    void PageShown() override;

    // Base rounds, 3000 to 500000; Sbase and Sbdef reset it to 3000.
    QSpinBox* SpinEdit1 = nullptr;
    // Rounds per password, 200 to 5000; Sbase1 and Sbdef reset it to 200.
    QSpinBox* SpinEdit2 = nullptr;
    // Choices 1 to 50. A choice writes its number into labels.stand, and the list is cleared on
    // Load and on each visit.
    QComboBox* Cbstand = nullptr;
    QPushButton* Sbdef = nullptr;
    QPushButton* Sbase = nullptr;
    QPushButton* Sbase1 = nullptr;
    QPushButton* Sbase2 = nullptr;
    CardDialogParts::KeyRoundLabels labels; // Lab_spin1, Lab_spin2, Lab_stand, Lab_tot, Label13

private:
    void ShowRounds();
    // The standard count read from labels.stand, 20 when the text holds no number.
    int Standard() const;
    QGroupBox* gb_pas = nullptr;
    QLabel* lab_stan = nullptr;
    QLabel* lab_numpas = nullptr;
    QLabel* lab_sele = nullptr;
    QLabel* lab_ciclab = nullptr;
    QLabel* lab_ciclpas = nullptr;
    QLabel* lab_cicltot = nullptr;
};

// Page 5, "Password in memoria...": when the passwords in memory are encrypted again.
class ReencryptionPage : public OptionsPage {
    Q_OBJECT
public:
    ReencryptionPage(OptionsServices& services, QWidget* parent = nullptr);
    void ApplyCaptions(const LanguageTable& t) override;
    void Load(const OptionsSettings& settings) override;
    void Store(OptionsSettings& settings) const override;

    QCheckBox* Cb_ev1 = nullptr;
    QRadioButton* Rb_even1 = nullptr;
    QRadioButton* Rb_even2 = nullptr;
    QCheckBox* Cb_ev2 = nullptr;
    // Minutes for clock re-encryption, two digits, usable only while Cb_ev2 is checked.
    QLineEdit* Edit6 = nullptr;
    QCheckBox* Cb_ev3 = nullptr;
    QCheckBox* Cb_ev4 = nullptr;
    QCheckBox* Cb_ev5 = nullptr;
    QCheckBox* Cb_ev6 = nullptr;
    QCheckBox* Cb_ev7 = nullptr;

private:
    // Enables the mouse buttons with Cb_ev1 and the minutes field with Cb_ev2.
    void Enable();
    QGroupBox* gb_even = nullptr;
    QLabel* lab_ora = nullptr;
    QLabel* lab_ora1 = nullptr;
    QLabel* lab_altre = nullptr;
};

// Page 6, "Memoria...": clipboard clearing, what is kept encrypted in memory, printing.
class MemoryPage : public OptionsPage {
    Q_OBJECT
public:
    MemoryPage(OptionsServices& services, QWidget* parent = nullptr);
    void ApplyCaptions(const LanguageTable& t) override;
    void Load(const OptionsSettings& settings) override;
    void Store(OptionsSettings& settings) const override;
    void PageShown() override;
    // `PageControl1Exit`: an empty value or one below 5 becomes "5", one above 60 "60".
    void ClampSeconds();

    QRadioButton* rb4 = nullptr;
    QRadioButton* rb5 = nullptr;
    // Seconds for timed clipboard clearing, enabled while rb5 rather than rb4 is chosen.
    QLineEdit* Edit2 = nullptr;
    // cb1 and cb7 are disabled and always loaded as checked; Store writes neither.
    QCheckBox* cb1 = nullptr;
    QCheckBox* cb7 = nullptr;
    QCheckBox* Cb2 = nullptr;
    QCheckBox* Cbtempore = nullptr;
    // Usable only while Cbtempore is checked.
    QCheckBox* Cbcancella = nullptr;
    QCheckBox* Cb4 = nullptr;

private:
    void Rb4Click();
    void Rb5Click();
    QGroupBox* Gb2 = nullptr;
    QGroupBox* Gb3 = nullptr;
    QLabel* lab_sper = nullptr;
};

// Page 7, "Compressione...": compression levels and the size limit of packed files.
class CompressionPage : public OptionsPage {
    Q_OBJECT
public:
    CompressionPage(OptionsServices& services, QWidget* parent = nullptr);
    void ApplyCaptions(const LanguageTable& t) override;
    void Load(const OptionsSettings& settings) override;
    void Store(OptionsSettings& settings) const override;

    // Cblevel and Cbackup hold indexes 0 to 3 of the same four captioned levels.
    QComboBox* Cblevel = nullptr;
    // Size in KB, digits only with no length limit.
    QLineEdit* Edit3 = nullptr;
    QCheckBox* Cb15 = nullptr;
    QCheckBox* Cb16 = nullptr;
    QComboBox* Cbackup = nullptr;

private:
    QGroupBox* Gb6 = nullptr;
    QGroupBox* Gb7 = nullptr;
    QLabel* lab_comp = nullptr;
};
