#pragma once

#include "card/cardmodel.h"
#include "card/ui/carddialogparts.h"
#include "common/ui/windowtitle.h"

#include <QDialog>

struct CardServices;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

// The card-security window ("Parametri di sicurezza"): the cipher the open card is written
// with at its next save, the key-derivation rounds the configuration sets (shown only), and
// the anti-brute-force string, regenerated on request and saved whenever the window hides.
// A cipher other than the card's when the window closes, by Ok or Close, is an unsaved change
// of the card. It reaches the program through the card windows' services.
class TFrmSetting : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSetting(CardServices& services, QWidget* parent = nullptr);

    QComboBox* CbAlg() const { return m_cbAlg; }
    QLabel* LabString() const { return m_labString; }
    QLabel* LabRound() const { return m_roundLabels.round; }
    QLabel* Label13() const { return m_roundLabels.formula; }
    QLabel* LabSpin1() const { return m_roundLabels.spin1; }
    QLabel* LabSpin2() const { return m_roundLabels.spin2; }
    QLabel* LabStand() const { return m_roundLabels.stand; }
    QPushButton* Sbanti() const { return m_sbanti; }
    QPushButton* SbOk() const { return m_sbOk; }
    QPushButton* SbClose() const { return m_sbClose; }
    // `Lab_Alg`: the card's cipher when the window was shown.
    CardCipher LabAlg() const { return m_labAlg; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ApplyFormTexts();
    void ReadSecurityOptions();
    void CbAlgChange(int index);
    void SbantiClick();

    CardServices& s_;
    CardCipher m_labAlg = CardCipher::Rijndael;
    WindowTitle m_title;
    QLabel* m_labAlgo = nullptr;
    QComboBox* m_cbAlg = nullptr;
    QGroupBox* m_gbround = nullptr;
    QLabel* m_labNumpas = nullptr;
    QLabel* m_labBase = nullptr;
    QLabel* m_labCiclpas = nullptr;
    QLabel* m_labTotcic = nullptr;
    CardDialogParts::KeyRoundLabels m_roundLabels;
    QLabel* m_labElab = nullptr;
    QLabel* m_labString = nullptr;
    QLabel* m_labAbf = nullptr;
    QPushButton* m_sbanti = nullptr;
    QProgressBar* m_pb2 = nullptr;
    QPushButton* m_sbOk = nullptr;
    QPushButton* m_sbClose = nullptr;
    QPushButton* m_sbHelp = nullptr;
};
