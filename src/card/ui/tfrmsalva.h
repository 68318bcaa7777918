#pragma once

#include "card/ui/carddialogparts.h"
#include "crypto/securebytes.h"

#include <QDialog>

class CardActions;
struct CardServices;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;

// The new-card and change-master-key dialog: the master key typed twice, the card's cipher
// and the key rounds. In save mode (Label1 "0") accepting writes the card under a file name
// still to be chosen; in change mode (Label1 "1", opened by the change-master-key command)
// it only replaces the master key of the open card, which the next save writes.
//
// The two key fields are plain masked line edits for now; every read of the typed key goes
// through TypedKey(), the one place the protected edit will take over.
class TFrmSalva : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxKeyLength = 40;
    static constexpr int kMinKeyLength = 5;

    TFrmSalva(CardServices& services, CardActions& commands, QWidget* parent);

    // "0" save, "1" change master key.
    QString Label1() const { return m_label1; }

    QLineEdit* Edit1() const { return m_edit1; }
    QLineEdit* Edit3() const { return m_edit3; }
    QLineEdit* Edit5() const { return m_edit5; }
    QCheckBox* Cb1() const { return m_cb1; }
    QComboBox* CbAlg() const { return m_cbAlg; }
    QPushButton* SbOk() const { return m_buttons.ok; }
    QPushButton* SbClose() const { return m_buttons.close; }
    QLabel* CapsWarning() const { return m_capsWarning; }
    QLabel* LabRound() const { return m_roundLabels.round; }
    QTabWidget* PageControl1() const { return m_pages; }

    // The acceptance of SbOk and of the tab stop after the confirmation field.
    void AcceptMasterKey();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyFormTexts();
    void ReadSaveOptions();
    void SaveMasterDialogOptions();
    void ClearMasterKeyFields();
    void UpdateCapsWarning();
    void Edit5Enter();
    // The typed key as Windows-1252 bytes.
    SecureBytes TypedKey(const QLineEdit* field) const;

    CardServices& s_;
    CardActions& m_commands;
    QString m_label1 = QStringLiteral("0");
    CardDialogParts::Title m_title;
    QLabel* m_labPasw = nullptr;
    QLabel* m_labVer = nullptr;
    QLineEdit* m_edit1 = nullptr;
    QLineEdit* m_edit3 = nullptr;
    QLineEdit* m_edit5 = nullptr;
    QLabel* m_capsWarning = nullptr;
    QLabel* m_label4 = nullptr;
    QLabel* m_labTab = nullptr;
    QTabWidget* m_pages = nullptr;
    QLabel* m_labAlgo = nullptr;
    QComboBox* m_cbAlg = nullptr;
    QGroupBox* m_gbround = nullptr;
    CardDialogParts::KeyRoundLabels m_roundLabels;
    QLabel* m_labKeilog = nullptr;
    QSlider* m_trackBar1 = nullptr;
    QCheckBox* m_cb1 = nullptr;
    QCheckBox* m_cb3 = nullptr;
    QLabel* m_labDizio = nullptr;
    QComboBox* m_cbx3 = nullptr;
    CardDialogParts::Buttons m_buttons;
    QPushButton* m_sbVorl = nullptr;
    QPushButton* m_sbSalva = nullptr;
};
