#pragma once

#include "crypto/securebytes.h"
#include "secureinput/dictionarycheck.h"
#include "secureinput/strengthmeter.h"
#include "secureinput/ui/safetypanel.h"
#include "services/countdowntimer.h"
#include "services/generatorhook.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class AklTextEdit;
class KeyInjector;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QWidget;
class TAklEdit;
class StrengthMeterWidget;
class VirtualGridPage;

// The password-field toolkit of one window, bound to that window's controls: the protection
// box and the display of its fields, the active field, the virtual-character grids, password
// reversal, the timed confirmation fill, the keylogger-confusion slider, the safety panel, the
// strength meter and the dictionary check of the password.
// Every password window runs this one piece of code; a window leaves out what it lacks.
class PasswordToolkit : public QObject {
    Q_OBJECT
public:
    struct Members {
        TAklEdit* password = nullptr;
        TAklEdit* confirmation = nullptr;  // two-field windows only
        QCheckBox* protectBox = nullptr;   // cb1, "Norvella Umbrix Algorithm"
        QCheckBox* partialBox = nullptr;   // Cb3, "Password parziale"
        QLabel* partialLabel = nullptr;    // Pan_par: the selection's length while Cb3 is ticked
        QWidget* protectImage = nullptr;   // visible exactly while the box is ticked
        VirtualGridPage* grids = nullptr;
        SafetyPanel* safety = nullptr;
        QSlider* slider = nullptr;         // TrackBar1
        QLineEdit* decoyEdit = nullptr;    // receives the slider's decoy keys
        QAbstractButton* reverse = nullptr;  // SbCont
        QAbstractButton* fill = nullptr;     // SbVer
        QList<QWidget*> lockedWhileFilling;  // Ok, Close: unusable until the fill ends
        QList<AklTextEdit*> antiKeyloggerOnly;  // clear-text anti-keylogger edits (the user name)
        StrengthMeterWidget* meter = nullptr;  // rates the password at every change
        QLabel* lengthLabel = nullptr;         // the length (and bits) of the password
        QComboBox* dictionaryChoice = nullptr; // Cbx3: 0 Italian, 1 English, 2 Latin
        QAbstractButton* checkOne = nullptr;   // Sbuno "1": the chosen dictionary
        QAbstractButton* checkAll = nullptr;   // Sbtutti "3": all three dictionaries
        StrengthOptions strength;              // how this window's meter differs
    };

    PasswordToolkit(const Members& members, QObject* parent = nullptr);

    // Where decoys go; null sends none. `problem` is the sentence shown where they cannot
    // be sent (the slider is then greyed with it as its hint).
    void SetKeyInjector(KeyInjector* keys, const QString& problem);
    // At every show: the anti-keylogger mode of the fields and the slider.
    void ApplyAntiKeylogger(bool on);
    // After the protection box was set from the settings: the fields take its display.
    void ApplyProtectBox();
    // SafetyPanelRefresh; the main window's flags come from this hook.
    std::function<SafetyPanel::Flags()> safetyFlags;
    void RefreshSafety();
    // Called when a cipher failure emptied the fields (MsgUmbrixErrors).
    std::function<void()> onCipherFailure;

    // The field that reversal, grids and slider work on.
    TAklEdit* ActiveField() const;
    TAklEdit* PasswordField() const { return m_.password; }
    // Grid click: the character goes in at the caret of the active field.
    void InsertVirtualCharacter(const QString& character);
    // A mouse press on a grid: Caps Lock off, the dictionary verdict and its panel cleared.
    void GridPressed();
    void ReversePassword();
    // FillConfirmation: one character every 120 ms; Ok, Close and Esc wait for it to end.
    // A password of 4 characters or fewer is not copied, but the confirmation becomes the
    // field the grids and the slider work on all the same.
    void FillConfirmation();
    // The password field takes `text` (Windows-1252) one character every 120 ms, as the
    // confirmation fill does; its first `kept` characters are what the field holds already.
    // Keeping nothing empties both fields first. False (nothing changed) while a fill runs or
    // when the text is longer than a field.
    bool FillPassword(SecureBytes text, int kept);
    bool Filling() const { return fillTimer_ && fillTimer_->IsActive(); }
    // Called when a fill has run to its end (its field has the focus back); not when the
    // fields are emptied meanwhile.
    std::function<void()> onFillEnded;
    // Makes the timer of a fill, ticking every kFillStepMs (a Qt timer unless set; tests tick
    // their own). Used at the start of every fill.
    std::function<std::unique_ptr<CountdownTimer>(std::function<void()> step)> makeFillTimer;
    // One decoy text typed for the decoy edit, then back to the field (a mouse click on the
    // slider runs it twice).
    void SliderDecoys();
    // Empties every field and wipes their keys (at hide).
    void WipeFields();

    // EvaluateStrength: rates the password (taken in wiped memory and wiped at once) and shows
    // it on the meter and the length label; runs at every change of the password.
    void EvaluateStrength();
    const StrengthRating& Rating() const { return rating_; }
    // The dictionary buttons: the chosen dictionary, or all three. A hit makes the rating
    // "FACILE" with total 1 until the next change of the password.
    DictionaryVerdict CheckDictionary(bool all);
    const DictionaryVerdict& Verdict() const { return verdict_; }
    // Where the "Dizionari" folder is; the dictionary buttons look nothing up without one.
    void SetDictionaryFolder(const QString& programFolder);
    // Told once per window when a dictionary file is missing (treated as empty).
    std::function<void(const QString& path)> onDictionaryMissing;
    // The length label's text for a password of this many characters (default: the number).
    std::function<QString(int length)> lengthText;

    // A whole password put in by the program (a generated one, a key file): UTF-8 in, written
    // into the password and the confirmation together, or into neither; false when the fields
    // cannot hold it (a character outside Windows-1252 or unprintable, more than 40, a cipher
    // failure).
    bool TakePassword(const SecureBytes& utf8);
    // A password handed back by the generator: taken as TakePassword does and rated by this
    // window's meter like a typed one (a list row is not the password the generator rated last),
    // only the key bits are 8 x its length, until the password is changed again.
    bool TakeGenerated(const GeneratedPassword& generated);
    // The same with Windows-1252 bytes, into the password field only or into both.
    bool WritePassword(ByteView cp1252, bool withConfirmation);

    static constexpr int kFillStepMs = 120;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<TAklEdit*> Fields() const;
    void ProtectBoxClicked();
    void CipherFailed();
    void StartFill(TAklEdit* target);
    void FillStep();
    void EndFill();
    void ShowPartial();
    void BackToField();
    // EvaluateStrength with the meter's options given.
    void Rate(const StrengthOptions& options);

    Members m_;
    QPointer<TAklEdit> active_;
    KeyInjector* keys_ = nullptr;
    QString problem_;
    bool akl_ = false;
    std::unique_ptr<CountdownTimer> fillTimer_;
    QPointer<TAklEdit> fillTarget_;
    SecureBytes fillText_; // the key-file fill's text; empty: the confirmation copies the password
    int fillDone_ = 0;
    bool sliderClicked_ = false; // the left button went down on the slider
    bool failing_ = false;
    bool toggling_ = false;
    StrengthRating rating_;
    DictionaryVerdict verdict_;
    std::unique_ptr<DictionaryCheck> dictionaries_;
};
