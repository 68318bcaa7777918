#pragma once

#include "autotype/autotypeengine.h"
#include "autotype/recipeoptions.h"
#include "autotype/recipereports.h"

#include <QDialog>

#include <memory>

class AklTextEdit;
class IconCache;
class PasswordToolkit;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class RecipeInstructionBar;
class SafetyPanel;
class StrengthMeterWidget;
class TAklEdit;
class VirtualGridPage;
struct AutoTypeServices;
struct RecipeTestFields;

// The recipe window ("Auto digitazione dei report"): writes, tests and keeps auto-typing
// reports (site, texts, auto-typing string) in a report list that can be saved to and opened
// from a list file (".lst"). The user name and password it holds for a test are never kept in
// a report; the password field is a protected field run by the password toolkit.
class TFrmAutocompo : public QDialog {
    Q_OBJECT
public:
    TFrmAutocompo(AutoTypeServices& services, QWidget* parent = nullptr);
    ~TFrmAutocompo() override;

    void ClearRecipeEditor();
    void ShowSelectedReport();
    void SbstringiuClick();
    void SbmodClick();
    void SbDeleteClick();
    void SbClearClick();
    void SbNuovoClick();
    void SbSalvaClick();
    void SbApriClick();
    void SbvorlClick();
    void Memo1Click();
    AutoTypeEngine::Outcome SbtestClick();
    // The demonstration ("Notepad Test"): fills the editor and types the demonstration recipe
    // into a small text window of the program's own, titled as the recipe's site.
    void sb_wordpClick();
    bool DemonstrationRunning() const { return labClose_; }
    // Stops the demonstration that runs where it is: it writes nothing more and starts no test.
    void StopDemonstration() { demoStopped_ = true; }
    // The demonstration's text window (null until the first demonstration).
    QPlainTextEdit* DemoText() const;

    const RecipeReports& Reports() const { return reports_; }
    QString StatusPanel(int n) const;
    // The pause after each character the demonstration writes into the editor (120 ms).
    int demoCharacterDelayMs = 120;

    static constexpr const char* kDemoSite = "Notepad";
    static constexpr const char* kDemoRecipe =
        "-sleep-5000-testo-0-enter-1-testo-1-enter-1-testo-2-enter-1-testo-3-enter-1-username-space-4-password-";
    static constexpr const char* kDemoUser = "Norvella";
    static constexpr const char* kDemoPassword = "Girasole";
    static QStringList DemoLines();

    QLabel* lab_titolo = nullptr;
    QLabel* lab_sottotitolo = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QCheckBox* Cb_stringa = nullptr;
    AklTextEdit* EdUser = nullptr;
    TAklEdit* Edit1 = nullptr;
    QCheckBox* cb1 = nullptr;
    QLabel* Image6 = nullptr;
    QLabel* Pan_chr = nullptr; // the password's length
    QLineEdit* EdSito = nullptr;
    QCheckBox* Cb_suf = nullptr;
    QLineEdit* EdLogin = nullptr;
    QTreeWidget* ListView1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    RecipeInstructionBar* Builder = nullptr;
    QComboBox* Cbx3 = nullptr;
    QToolButton* Sbuno = nullptr;
    QToolButton* Sbtutti = nullptr;
    QToolButton* SbCont = nullptr;
    QPushButton* Sbtest = nullptr;
    QPushButton* sb_wordp = nullptr;
    QLabel* Lab_test = nullptr;
    QLabel* Image2 = nullptr;
    StrengthMeterWidget* Meter = nullptr;
    SafetyPanel* Safety = nullptr;
    VirtualGridPage* TabSheet2 = nullptr;
    QMenu* ListPopup = nullptr;
    QToolButton* SbNuovo = nullptr;
    QToolButton* SbApri = nullptr;
    QToolButton* SbSalva = nullptr;
    QToolButton* Sbstringiu = nullptr;
    QToolButton* Sbmod = nullptr;
    QToolButton* SbDelete = nullptr;
    QToolButton* SbClear = nullptr;
    QToolButton* SbPul = nullptr;
    QToolButton* Sbvorl = nullptr;
    QPushButton* SbClose = nullptr;
    QPushButton* SbHelp = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    QWidget* BuildInstructionPage();
    void Wire();
    void ApplyFormTexts();
    void LoadRecipeOptions();
    void SaveRecipeOptions();
    void ShowProtectedDisplay();
    void FillList();
    void SetPanel(int n, const QString& text);
    void ClearPanels();
    void UpdateStateText(bool changedFieldFilled);
    void ShowReportCount();
    RecipeReports::Editor EditorNow() const;
    void Warn(const QString& text);
    void ListPopupAboutToShow();
    // False when the demonstration was stopped meanwhile.
    bool SlowType(QWidget* field, const QString& text);
    RecipeTestFields TestFields();

    AutoTypeServices& s_;
    std::unique_ptr<IconCache> icons_;
    std::unique_ptr<PasswordToolkit> kit_;
    RecipeReports reports_;
    RecipeOptions options_;
    QLabel* panels_[4] = {};
    QLabel* labUser_ = nullptr;
    QLabel* labPassword_ = nullptr;
    QLabel* labSite_ = nullptr;
    QLabel* labRecipe_ = nullptr;
    QWidget* demoWindow_ = nullptr;
    QPlainTextEdit* demoText_ = nullptr;
    bool labClose_ = false;
    bool demoStopped_ = false;
    bool labSelect_ = false;
    bool filling_ = false;
};
