#pragma once

#include "card/ui/carddialogparts.h"
#include "common/ui/windowtitle.h"
#include "crypto/securebytes.h"

#include <QDialog>

#include <memory>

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
class PasswordKeyFiles;
class PasswordToolkit;
class SafetyPanel;
class StrengthMeterWidget;
class TAklEdit;
class VirtualGridPage;

// The new-card and change-master-key dialog: the master key typed twice, the card's cipher
// and the key rounds. In save mode (Label1 "0") accepting writes the card under a file name
// still to be chosen; in change mode (Label1 "1", opened by the change-master-key command)
// it only replaces the master key of the open card, which the next save writes.
//
// The two key fields are protected edits run by one password toolkit: grids, reversal, the
// timed confirmation fill, decoys, the safety panel, the strength meter and the dictionary
// check; the key is read from them only at acceptance and on the key-file button.
class TFrmSalva : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxKeyLength = 40;
    static constexpr int kMinKeyLength = 5;

    TFrmSalva(CardServices& services, CardActions& commands, QWidget* parent);
    ~TFrmSalva() override;

    // "0" save, "1" change master key.
    QString Label1() const { return m_label1; }

    TAklEdit* Edit1() const { return m_edit1; }
    TAklEdit* Edit3() const { return m_edit3; }
    QLineEdit* Edit6() const { return m_edit6; }
    QCheckBox* Cb3() const { return m_cb3; }
    QComboBox* Cbx3() const { return m_cbx3; }
    QSlider* TrackBar1() const { return m_trackBar1; }
    QPushButton* Sbvorl() const { return m_sbVorl; }
    QPushButton* SbSalva() const { return m_sbSalva; }
    QPushButton* SbCont() const { return m_sbCont; }
    QPushButton* SbVer() const { return m_sbVer; }
    QPushButton* Sbuno() const { return m_sbUno; }
    QPushButton* Sbtutti() const { return m_sbTutti; }
    VirtualGridPage* Grids() const { return m_grids; }
    SafetyPanel* Safety() const { return m_safety; }
    StrengthMeterWidget* Meter() const { return m_meter; }
    QLabel* PanChr() const { return m_panChr; }
    QLabel* PanPar() const { return m_panPar; }
    PasswordToolkit& Toolkit() const { return *m_kit; }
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
    void SbvorlClick();

    CardServices& s_;
    CardActions& m_commands;
    QString m_label1 = QStringLiteral("0");
    bool m_accepting = false; // AcceptMasterKey runs (its file dialog, the key rounds)
    bool m_submitAfterFill = false; // Tab reached the stop while the confirmation filled
    WindowTitle m_title;
    QLabel* m_labPasw = nullptr;
    QLabel* m_labVer = nullptr;
    TAklEdit* m_edit1 = nullptr;
    TAklEdit* m_edit3 = nullptr;
    QLineEdit* m_edit5 = nullptr;
    QLineEdit* m_edit6 = nullptr;
    StrengthMeterWidget* m_meter = nullptr;
    QLabel* m_panChr = nullptr;
    QLabel* m_panPar = nullptr; // Pan_par: the length of the part of the key selected for a key file
    QPushButton* m_sbUno = nullptr;
    QPushButton* m_sbTutti = nullptr;
    QLabel* m_imUmbrix = nullptr;
    SafetyPanel* m_safety = nullptr;
    VirtualGridPage* m_grids = nullptr;
    QLabel* m_keyFileNote = nullptr;
    QPushButton* m_sbCont = nullptr;
    QPushButton* m_sbVer = nullptr;
    std::unique_ptr<PasswordToolkit> m_kit;
    std::unique_ptr<PasswordKeyFiles> m_keyFiles;
    QLabel* m_capsWarning = nullptr;
    QLabel* m_label4 = nullptr;
    QLabel* m_labTab = nullptr;
    QTabWidget* m_pages = nullptr;
    QLabel* m_labAlgo = nullptr;
    QComboBox* m_cbAlg = nullptr;
    QGroupBox* m_gbround = nullptr;
    QLabel* m_labNumpas = nullptr;
    QLabel* m_labBase = nullptr;
    QLabel* m_labCiclpas = nullptr;
    QLabel* m_labTotcic = nullptr;
    CardDialogParts::KeyRoundLabels m_roundLabels;
    QLabel* m_labKeilog = nullptr;
    QSlider* m_trackBar1 = nullptr;
    QCheckBox* m_cb1 = nullptr;
    QCheckBox* m_cb3 = nullptr;
    QLabel* m_labDizio = nullptr;
    QLabel* m_labSafety = nullptr;
    QComboBox* m_cbx3 = nullptr;
    CardDialogParts::Buttons m_buttons;
    QPushButton* m_sbVorl = nullptr;
    QPushButton* m_sbSalva = nullptr;
};
