#pragma once

#include "card/ui/carddialogparts.h"
#include "crypto/securebytes.h"

#include <QDialog>

class CardActions;
struct CardDamage;
class RecentCardsMenu;
struct CardServices;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;

// The open and unlock dialog: asks for the master key of the card named by the main window's
// Lab_path. With no card in memory the card is read from its file; with a locked card in
// memory the typed key is compared with the card's master passphrase and the card is shown
// again; with a locked card and another card chosen, the chosen card is read first and the
// locked one let go only once that has worked.
//
// The key field is a plain masked line edit for now; the typed key is read only through
// TypedKey(), the one place the protected edit will take over.
class TFrmApri : public QDialog {
    Q_OBJECT
public:
    TFrmApri(CardServices& services, CardActions& commands, RecentCardsMenu& recent, QWidget* parent);

    QLineEdit* Edit1() const { return m_edit1; }
    QLineEdit* Edit3() const { return m_edit3; }
    QCheckBox* Cb1() const { return m_cb1; }
    QCheckBox* Cb3() const { return m_cb3; }
    QPushButton* SbOk() const { return m_buttons.ok; }
    QPushButton* SbClose() const { return m_buttons.close; }
    QLabel* LabAes() const { return m_labAes; }
    QLabel* LabRound() const { return m_labRound; }
    QLabel* CapsWarning() const { return m_capsWarning; }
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
    void Edit3Enter();
    bool OpenCard(const SecureBytes& key, bool overLockedCard);
    // Asks whether a card that looks damaged is opened all the same.
    bool OpenDamagedCard(const CardDamage& damage);
    void UnlockCard(const SecureBytes& key);
    void KeyRefused();
    SecureBytes TypedKey() const;

    CardServices& s_;
    CardActions& m_commands;
    RecentCardsMenu& m_recent;
    bool m_labClose = false;
    bool m_roundsCaptionShown = false;
    QString m_label2;
    CardDialogParts::Title m_title;
    QLabel* m_labPassw = nullptr;
    QLabel* m_labProt = nullptr;
    QLineEdit* m_edit1 = nullptr;
    QLineEdit* m_edit3 = nullptr;
    QLabel* m_capsWarning = nullptr;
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
