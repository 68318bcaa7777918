#pragma once

#include "secureinput/ui/passwordhost.h"

#include <QString>

struct CardState;
class IniReader;
struct CardServices;
class QCheckBox;
class QComboBox;
class QDialog;
class QHBoxLayout;
class QLabel;
class QEvent;
class QLineEdit;
class QObject;
class QPushButton;
class QSlider;
class QVBoxLayout;
class QWidget;

// Gives a widget of a card window its object name.
template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The pieces that the card windows (open, new card / change master key, security parameters)
// build and run the same way: Caps Lock warning, the off-screen submit tab stop,
// the anti-keylogger slider, the Ok/Close/Help row, the key-rounds display and the cipher choice.
class CardDialogParts {
public:
    // "lab_caps", hidden until Caps Lock is found on; added to the column.
    static QLabel* AddCapsWarning(QWidget* parent, QVBoxLayout* column);
    // The warning shown beside the key fields while Caps Lock is on.
    static QString CapsLockWarning();
    static void UpdateCapsWarning(QLabel* warning, const CardServices& services);

    // The tab stop after the key fields, outside the visible area: reaching it submits.
    static QLineEdit* AddSubmitStop(QWidget* parent, const char* name, QObject* filter);
    // True for a focus-in that the tab keys brought (Tab or Shift+Tab), the only way the user
    // reaches the stop.
    static bool ReachedByTab(const QEvent* focusIn);

    // The edit outside the visible area, with no tab stop, that receives the slider's decoys.
    static QLineEdit* AddDecoyTarget(QWidget* parent, const char* name);
    // The password toolkit's view of the program, from the card services.
    static PasswordHost Host(const CardServices& services);
    // The key-file note: a key file is only as safe as the folder it is kept in.
    static QLabel* AddKeyFileNote(QWidget* parent);

    // The anti-keylogger slider (0 to 10) and its look when the window is shown: lit and at a
    // random place with the mode on, grey and disabled with it off.
    static QSlider* MakeAklSlider(QWidget* parent);
    static void ShowAkl(QLabel* caption, QSlider* slider, bool akl);

    struct Buttons {
        QPushButton* ok = nullptr;
        QPushButton* close = nullptr;
        QPushButton* help = nullptr;
    };
    // "SbOk", "SbClose" (rejects) and "SbHelp" (help page helpContext), added to the row.
    static Buttons AddButtons(QDialog* dialog, QHBoxLayout* row, const CardServices& services, int helpContext);
    static void ApplyButtonTexts(const Buttons& buttons, const CardServices& services);

    // Key-derivation rounds from the configuration file, each clamped to its range.
    struct KeyRounds {
        int archive = 3000;  // NorvArchiveRound, 3000..500000
        int password = 200;  // NorvPasswRound, 200..5000
        int standard = 20;   // NorvStandardArchive, 1..50
        int Total() const { return archive + standard * password; }
    };
    static KeyRounds ReadKeyRounds(const IniReader& ini, int passwordDefault);

    // The protection box: enabled by NorvUmbrixAlgorithmControl, on by activeKey.
    static void ReadUmbrixOption(const IniReader& ini, const char* activeKey, QCheckBox* box);

    struct KeyRoundLabels {
        QLabel* spin1 = nullptr;   // Lab_spin1
        QLabel* spin2 = nullptr;   // Lab_spin2
        QLabel* stand = nullptr;   // Lab_stand
        QLabel* round = nullptr;   // Lab_round
        QLabel* formula = nullptr; // Label13; none in the open dialog, which shows only the total
        bool blankBeforeRounds = false; // the card-security window: " 3000", " 200"; the formula shows them so
    };
    static void ShowKeyRounds(const KeyRoundLabels& labels, const KeyRounds& rounds);

    // The three ciphers of CbAlg, in Lab_Alg order.
    static void FillCiphers(QComboBox* combo);
    // The cipher chosen in CbAlg becomes the one the card is written with at the next save.
    static void CbAlgChange(CardState& card, int index);
};
