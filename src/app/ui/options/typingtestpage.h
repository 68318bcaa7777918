#pragma once

#include "app/ui/options/optionspage.h"
#include "crypto/securebytes.h"

class QCheckBox;
class QLabel;
class QRadioButton;
class QSlider;
class TAklEdit;

// Page 4, "Umbrix + AKL...": the switches of protected typing and of the anti-keylogger, and a
// test field (the program's protected field) with what it holds shown beside it: the text
// encrypted under a key drawn afresh at every key, and the text with a stretch of that key.
// Nothing typed here is stored.
class TypingTestPage : public OptionsPage {
    Q_OBJECT
public:
    TypingTestPage(OptionsServices& services, QWidget* parent = nullptr);
    ~TypingTestPage() override;
    void ApplyCaptions(const LanguageTable& t) override;
    void Load(const OptionsSettings& settings) override;
    void Store(OptionsSettings& settings) const override;
    void PageShown() override;

    QCheckBox* Cb8 = nullptr;
    QRadioButton* Rbt1 = nullptr;
    QRadioButton* Rbt2 = nullptr;
    QSlider* Tb1 = nullptr;
    QCheckBox* CbAkl = nullptr;
    TAklEdit* Edit4 = nullptr;
    QCheckBox* Cbumbrix = nullptr;
    QLabel* Lab_key = nullptr;
    QLabel* Lab_strin = nullptr;
    QLabel* Label16 = nullptr;
    // `UmbrixTestKey`: the current test key (never stored).
    const SecureBytes& TestKey() const { return testKey_; }

private:
    void MakeTestKey();
    void Edit4Change();
    void CbumbrixClick();
    void FocusField();
    QLabel* lab_passwo = nullptr;
    QLabel* lab_pas = nullptr;
    SecureBytes testKey_;
};
