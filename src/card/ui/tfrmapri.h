#pragma once

#include "card/ui/carddialogparts.h"
#include "common/ui/windowtitle.h"
#include "crypto/securebytes.h"

#include <QDialog>

#include <memory>

class CardActions;
struct CardDamage;
struct CardModel;
class RecentCardsMenu;
struct CardServices;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class PasswordKeyFiles;
class PasswordToolkit;
class SafetyPanel;
class TAklEdit;
class VirtualGridPage;

// The open and unlock dialog: asks for the master key of the card named by the main window's
// Lab_path. With no card in memory the card is read from its file; with a locked card in
// memory the typed key is compared with the card's master passphrase and the card is shown
// again; with a locked card and another card chosen, the chosen card is read first and the
// locked one let go only once that has worked.
//
// The key field is a protected edit run by the password toolkit (grids, decoys, the safety
// panel); the key leaves it only at submission, in wiped memory, and the key-file button
// fills it from a key file.
class TFrmApri : public QDialog {
    Q_OBJECT
public:
    TFrmApri(CardServices& services, CardActions& commands, RecentCardsMenu& recent, QWidget* parent);
    ~TFrmApri() override;

    TAklEdit* Edit1() const { return m_edit1; }
    QLineEdit* Edit4() const { return m_edit4; }
    QPushButton* SbApri() const { return m_sbApri; }
    QSlider* TrackBar1() const { return m_trackBar1; }
    QLabel* Pb1() const { return m_pb1; }
    VirtualGridPage* Grids() const { return m_grids; }
    SafetyPanel* Safety() const { return m_safety; }
    QTabWidget* PageControl1() const { return m_pages; }
    PasswordToolkit& Toolkit() const { return *m_kit; }
    QLineEdit* Edit3() const { return m_edit3; }
    QCheckBox* Cb1() const { return m_cb1; }
    QCheckBox* Cb3() const { return m_cb3; }
    QPushButton* SbOk() const { return m_buttons.ok; }
    QPushButton* SbClose() const { return m_buttons.close; }
    QLabel* LabAes() const { return m_labAes; }
    QLabel* LabRound() const { return m_labRound; }
    QLabel* CapsWarning() const { return m_capsWarning; }
    // The line that names the question left waiting under a locked card (hidden when none).
    QLabel* LabWaiting() const { return m_labWaiting; }
    QString Label2() const { return m_label2; }
    bool LabClose() const { return m_labClose; }
    // Whether the "Key round in progress" caption was on screen while a card was read.
    bool RoundsCaptionShown() const { return m_roundsCaptionShown; }

    // The submission of SbOk and of the tab stop after the key.
    void AcceptOpenKey();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyFormTexts();
    void ReadOpenOptions();
    void SaveOpenOptions();
    void UpdateCapsWarning();
    // At an unlock, names the question box the program waits on under the locked card, which
    // comes back in front once the key is typed.
    void ShowWaitingQuestion(bool unlocking);
    void Edit3Enter();
    bool OpenCard(const SecureBytes& key, bool overLockedCard);
    // Asks whether a card that looks damaged is opened all the same.
    bool OpenDamagedCard(const CardDamage& damage, const CardModel& card);
    void UnlockCard(const SecureBytes& key);
    void KeyRefused();

    CardServices& s_;
    CardActions& m_commands;
    RecentCardsMenu& m_recent;
    bool m_labClose = false;
    bool m_accepting = false; // AcceptOpenKey runs (the key rounds, the questions)
    bool m_submitAfterFill = false; // Tab reached the stop while a key file's key went in
    bool m_cb1Allowed = true;
    bool m_roundsCaptionShown = false;
    QString m_label2;
    WindowTitle m_title;
    QLabel* m_labPassw = nullptr;
    QLabel* m_labProt = nullptr;
    TAklEdit* m_edit1 = nullptr;
    QLineEdit* m_edit3 = nullptr;
    QLineEdit* m_edit4 = nullptr;
    QLabel* m_pb1 = nullptr;
    QLabel* m_image7 = nullptr;
    QLabel* m_labSafety = nullptr;
    SafetyPanel* m_safety = nullptr;
    VirtualGridPage* m_grids = nullptr;
    std::unique_ptr<PasswordToolkit> m_kit;
    std::unique_ptr<PasswordKeyFiles> m_keyFiles;
    QLabel* m_capsWarning = nullptr;
    QLabel* m_labWaiting = nullptr;
    QLabel* m_labAes = nullptr;
    QTabWidget* m_pages = nullptr;
    QGroupBox* m_gbOpen = nullptr;
    QCheckBox* m_cb1 = nullptr;
    QCheckBox* m_cb3 = nullptr;
    QPushButton* m_sbApri = nullptr;
    QLabel* m_labRound = nullptr;
    QLabel* m_labKey = nullptr;
    QSlider* m_trackBar1 = nullptr;
    CardDialogParts::Buttons m_buttons;
    CardDialogParts::KeyRounds m_rounds;
};
