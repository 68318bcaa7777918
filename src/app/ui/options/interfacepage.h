#pragma once

#include "app/ui/options/optionspage.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;

// Page 9, "Interfaccia...": the colours and fonts of the group tree, the record grid and the work
// panels (put into the configuration at once, saved by the next save), the password column's
// led and hint, and one wave file for each program event (saved at once).
class InterfacePage : public OptionsPage {
    Q_OBJECT
public:
    InterfacePage(OptionsServices& services, QWidget* parent = nullptr);
    void ApplyCaptions(const LanguageTable& t) override;
    void Load(const OptionsSettings& settings) override;
    void Store(OptionsSettings& settings) const override;

    // The configuration line of an event node of Tw1 (0 for a group node).
    static int SoundLine(int node);

    QComboBox* Cbcol = nullptr;
    QPushButton* SbCol = nullptr;
    QPushButton* SbFont = nullptr;
    QPushButton* SbRip = nullptr;
    QCheckBox* Cb10 = nullptr;
    QCheckBox* Cb11 = nullptr;
    QCheckBox* Cb_ledcol = nullptr;
    QCheckBox* Cb_fum = nullptr;
    QTreeWidget* Tw1 = nullptr;
    QComboBox* Cbsong = nullptr;
    QPushButton* SbApri = nullptr;
    QPushButton* SbTest = nullptr;
    int Lab_Abs = -1;

    void FillSoundList();

private:
    void SbColClick();
    void SbFontClick();
    void SbRipClick();
    void Tw1Click();
    void ShowSoundChoice();
    void CbsongClick();
    void SbTestClick();
    void SbApriClick();
    void WriteSoundKey();
    void SaveNow();
    QString SoundFolder() const;

    QGroupBox* Gb4 = nullptr;
    QGroupBox* gbsca = nullptr;
    QLabel* Lab_even = nullptr;
    QLabel* lab_suoni = nullptr;
};
