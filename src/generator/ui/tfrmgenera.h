#pragma once

#include "app/dictionaryfile.h"
#include "generator/dictionarysuggestion.h"
#include "generator/generationroutines.h"
#include "generator/generatorclipboard.h"
#include "secureinput/dictionarycheck.h"
#include "secureinput/generatedpasswordanalysis.h"

#include <QDialog>

#include <memory>

class ClassCountChart;
class GradientBar;
class ClassPresenceChart;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QScrollArea;
class QWidget;
struct GeneratorServices;
class QtCountdownTimer;
class PasswordToolkit;
class TAklEdit;

// The password generator window: classes, length and count, the generation run with its rating,
// suggestion and precision, the generated and personal lists with saving, the clipboard copy with
// its countdown, the custom password with its rating, and the hand-back of Ok to the caller.
class TFrmGenera : public QDialog {
    Q_OBJECT
public:
    explicit TFrmGenera(GeneratorServices& services, QWidget* parent = nullptr);
    ~TFrmGenera() override;

    // Handlers, named as the program names them.
    void SbGenClick();
    void SbOkClick();
    void SbAnnuClick();
    void SbclipClick();
    void SbpulclipClick();
    void SbInserClick();
    void SbdelClick();
    void SbPulClick();
    void SbSalvaClick();
    void SbunoClick();
    void SbtuttiClick();
    void SbcontClick();
    void Sb_PiuClick();
    void Sb_MenoClick();
    void Timer1Timer();
    void TakeRowIntoCustom(QTreeWidget* list);

    const QString& Lab_Cb() const { return labCb_; }
    bool Lab_selclip() const { return selclip_; }
    const GeneratedPasswordFigures& Figures() const { return figures_; }
    const GeneratorClipboard& Clipboard() const { return *clip_; }

    // Controls.
    QLabel* lab_titolo = nullptr;
    QLabel* lab_sottotitolo = nullptr;
    QCheckBox* cb[5] = {};
    QLabel* classImages[5] = {}; // Image2, Image8, Image10, Image11, Image12
    QLabel* Img_led = nullptr;
    QLabel* Led1 = nullptr;
    QLabel* lab_leng = nullptr;
    QSpinBox* Spn_Max = nullptr;
    QLabel* lab_nume = nullptr;
    QSpinBox* Spinum = nullptr;
    QCheckBox* cb7 = nullptr;
    QCheckBox* cb8 = nullptr;
    QCheckBox* Cb_dizio = nullptr;
    QLabel* Lab_dizio = nullptr;
    QComboBox* Cbx3 = nullptr;
    QCheckBox* Cbcont = nullptr;
    QCheckBox* Cb_Chart = nullptr;
    QLabel* legend[6] = {}; // lab_non, lab_dop, lab_sim, lab_inseq, lab_seq, lab_indiz
    QToolButton* SbGen = nullptr;
    QToolButton* SbAnnu = nullptr;
    QLabel* lab_for = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Lab_Car = nullptr;
    QToolButton* Sb_Piu = nullptr;
    QToolButton* Sb_Meno = nullptr;
    QLabel* lab_per = nullptr;
    TAklEdit* Edit2 = nullptr;
    QToolButton* Sbuno = nullptr;
    QToolButton* Sbtutti = nullptr;
    QToolButton* Sbcont = nullptr;
    QLabel* Lab_totper = nullptr;
    QLabel* Pan0 = nullptr;
    GradientBar* JvGradient3 = nullptr;
    QLabel* Pan1 = nullptr;
    QLabel* Pan_par = nullptr;
    QLabel* Pan_chr = nullptr;
    QLabel* Pnl_Dizio = nullptr;
    QLabel* pan_num[5] = {};
    QLabel* pan_ins = nullptr;
    QLabel* Pan_med = nullptr;
    GradientBar* JvGradient2 = nullptr;
    QLabel* Pan_bit = nullptr;
    QLabel* Lab_spia = nullptr;
    QLabel* Lab_utildiz = nullptr;
    QLabel* Lab_numdiz = nullptr;
    QLabel* Lab_num = nullptr;
    QLabel* Lab_cont = nullptr;
    QLabel* Lab_pre = nullptr;
    QLabel* classCounters[5] = {}; // Lb_num, Lb_min, Lb_mai, Lb_spe, Lb_asci
    QLabel* lab_clb = nullptr;
    QLabel* Lab_board = nullptr;
    QLabel* Image15 = nullptr;
    QToolButton* Sbclip = nullptr;
    QToolButton* Sbpulclip = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QTreeWidget* Lw1 = nullptr;
    QTreeWidget* Lw2 = nullptr;
    QLabel* Lab_vorl = nullptr;
    QLabel* Lab_pers = nullptr;
    QToolButton* SbInser = nullptr;
    QToolButton* Sbdel = nullptr;
    QToolButton* SbPul = nullptr;
    QToolButton* SbSalva = nullptr;
    QWidget* pan_graf = nullptr;
    ClassPresenceChart* Chart1 = nullptr;
    ClassCountChart* Chart2 = nullptr;
    QToolButton* SbOk = nullptr;
    QToolButton* SbClose = nullptr;
    QToolButton* SbHelp = nullptr;
    QWidget* panels[6] = {}; // pan_gen, pan_sel, Pan_but, pan_graf, pan_op, pan_pas

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int kMinimumHeight = 300;
    QScrollArea* body_ = nullptr;
    void Build();
    void ApplyFormTexts();
    void LoadGeneratorSettings();
    void SaveGeneratorSettings();
    void ClassBoxChanged(int digit, bool ticked);
    void NormaliseClassCode();
    void ResetResultDisplay();
    std::optional<DictionarySuggestion::Result> SuggestDictionaryWord();
    // The figures of the last generated password on the window.
    void ShowAnalysis();
    // The precision check of the last generated password, counted.
    PrecisionFigures UpdatePrecision();
    void Edit1Change();
    // Lab_Car: the character of Edit1 at its caret.
    void ShowZoomedCharacter();
    void Edit2Change();
    void EvaluateStrength();
    // The custom password in clear (or its selected part), for the moment of one use: the
    // caller wipes it.
    QString CustomText(bool selectionOnly = false) const;
    // A whole password into the custom field.
    void SetCustomText(const QString& text);
    CharacterClasses Ticked() const;
    // A row of a password list, not yet in a list.
    QTreeWidgetItem* NewRow(const QString& password) const;
    void AddRow(QTreeWidget* list, const QString& password);
    void ListChanged(QTreeWidget* list);
    void ShowClipboard();
    void ClearCharts();
    QTreeWidget* ActiveList() const;
    QLabel* CounterOf(QTreeWidget* list) const;
    QMenu* MenuOf(QTreeWidget* list) const;

    GeneratorServices& services_;
    GenerationRoutines routines_;
    GeneratedPasswordAnalysis analysis_;
    GeneratedPasswordFigures figures_; // of the last generated password
    int labCon_ = 0;                   // Lab_Con
    DictionaryCheck dictionary_;
    // The suggestions' letter files, each read once while the window is open.
    DictionaryWordCache suggestionWords_;
    std::unique_ptr<QtCountdownTimer> countdown_; // Timer1
    std::unique_ptr<GeneratorClipboard> clip_;
    std::unique_ptr<PasswordToolkit> kit_; // runs the custom password field
    QString labCb_;
    bool selclip_ = false;
    bool flagDizio_ = false;
    int zoom_ = 0;          // Lab_Pm
    int selstart_ = 0;      // Lab_selstart
    QMenu* popup2_ = nullptr;
    QMenu* popup3_ = nullptr;
    QLabel* precisionCaption_ = nullptr;
};
