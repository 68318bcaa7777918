#pragma once

#include "workspace/groupdialoglogic.h"

#include <QDialog>

class IconCache;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct WorkspaceServices;

// The group dialog: names a new top-level group, a new subgroup of the selected group or the
// selected group itself, and chooses its icon. OK changes the card's group model (renumbering
// the records as needed); the caller rebuilds the tree and selects ResultNode().
class TFrmGruppi : public QDialog {
    Q_OBJECT
public:
    static constexpr int kFirstUpperLine = 155;

    TFrmGruppi(WorkspaceServices& services, IconCache& icons, QWidget* parent = nullptr);

    // Label23 and the selected node, set before the dialog is shown. For a modify, Edit1 gets
    // the node's name.
    void SetMode(GroupDialogLogic::Mode mode, int selectedNode);
    GroupDialogLogic::Mode Mode() const { return mode_; }
    // The node to select after an OK; -1 before.
    int ResultNode() const { return result_; }

    // Controls, named as the program names them.
    QLineEdit* Edit1 = nullptr;
    QCheckBox* Cb_upcase = nullptr;
    QComboBox* List_icone = nullptr;
    QLabel* Lab_titolo = nullptr;
    QLabel* Lab_sottotitolo = nullptr;
    QLabel* Lab_azio = nullptr;
    QLabel* Lab_numico = nullptr;
    QLabel* Lab_occup = nullptr;
    QLabel* Lab_resto = nullptr;
    QLabel* Lab_chr = nullptr;
    QLabel* Imgico = nullptr;
    QLabel* Lab_grupico = nullptr;
    QLabel* Imgrupico = nullptr;
    QLabel* lab_azione = nullptr;
    QLabel* lab_nom = nullptr;
    QLabel* lab_sche = nullptr;
    QLabel* Labgrupico = nullptr;
    QLabel* lab_sel = nullptr;
    QPushButton* SbOk = nullptr;
    QPushButton* SbClose = nullptr;
    QPushButton* SbHelp = nullptr;

    int Lab_Ico() const { return icon_; }
    QString OldName() const { return oldName_; }

    void SbOkClick();
    void FillGroupIcons();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyGroupDialogCaptions();
    void LoadGroupDialogOption();
    void SaveGroupDialogOption();
    void Edit1Change();
    void ChooseIcon(int icon);

    WorkspaceServices& s_;
    IconCache& icons_;
    GroupDialogLogic::Mode mode_ = GroupDialogLogic::Mode::NewGroup;
    int selected_ = -1;
    int icon_ = GroupDialogLogic::kDefaultIcon;
    int result_ = -1;
    QString oldName_;
    bool changing_ = false;
};
