#pragma once

#include "crypto/securebytes.h"
#include "secureinput/ui/safetypanel.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class KeyInjector;
class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QSlider;
class QWidget;
class TAklEdit;
class VirtualGridPage;

// The password-field toolkit of one window, bound to that window's controls: the protection
// box and the display of its fields, the active field, the virtual-character grids, password
// reversal, the timed confirmation fill, the keylogger-confusion slider and the safety panel.
// Every password window runs this one piece of code; a window leaves out what it lacks.
class PasswordToolkit : public QObject {
    Q_OBJECT
public:
    struct Members {
        TAklEdit* password = nullptr;
        TAklEdit* confirmation = nullptr;  // two-field windows only
        QCheckBox* protectBox = nullptr;   // cb1, "Norvella Umbrix Algorithm"
        QWidget* protectImage = nullptr;   // visible exactly while the box is ticked
        VirtualGridPage* grids = nullptr;
        SafetyPanel* safety = nullptr;
        QSlider* slider = nullptr;         // TrackBar1
        QLineEdit* decoyEdit = nullptr;    // receives the slider's decoy keys
        QAbstractButton* reverse = nullptr;  // SbCont
        QAbstractButton* fill = nullptr;     // SbVer
        QList<QWidget*> lockedWhileFilling;  // Ok, Close: unusable until the fill ends
        QList<TAklEdit*> antiKeyloggerOnly;  // other anti-keylogger edits (the user name)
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
    TAklEdit* ActiveField() const { return active_; }
    // Grid click: the character goes in at the caret of the active field.
    void InsertVirtualCharacter(const QString& character);
    void ReversePassword();
    // FillConfirmation: one character every 120 ms; Ok, Close and Esc wait for it to end.
    void FillConfirmation();
    bool Filling() const { return fillTimer_.isActive(); }
    // A click on the slider: a decoy text typed into the decoy edit, then back to the field.
    void SliderDecoys();
    // Empties every field and wipes their keys (at hide).
    void WipeFields();

    static constexpr int kFillStepMs = 120;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<TAklEdit*> Fields() const;
    void ProtectBoxClicked();
    void CipherFailed();
    void FillStep();
    void EndFill();
    void BackToField();

    Members m_;
    QPointer<TAklEdit> active_;
    KeyInjector* keys_ = nullptr;
    QString problem_;
    bool akl_ = false;
    QTimer fillTimer_;
    int fillDone_ = 0;
    QTimer decoyWait_;
    int decoyExpected_ = 0;
    bool failing_ = false;
};
