#pragma once

#include "crypto/securebytes.h"
#include "secureinput/ui/akltextedit.h"
#include "workspace/entryaccept.h"
#include "workspace/entryeditorlogic.h"
#include "workspace/entryoptions.h"

#include <QDialog>
#include <QHash>

#include <functional>
#include <memory>
#include <optional>

class GroupTreeView;
class PasswordKeyFiles;
class PasswordToolkit;
class SafetyPanel;
class StrengthMeterWidget;
class TAklEdit;
class VirtualGridPage;
class IconCache;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QToolButton;
class TempListPage;
struct WorkspaceServices;
struct WorkspaceState;

// The rating the strength meter leaves for a password (fields 8, 10 and 12).
struct StrengthFields {
    QString value = QStringLiteral("0");
    QString strengthClass;
    QString perChar = QStringLiteral("0.00");
};

// The entry editor: a new entry for the group shown in its group box, or changes to an
// existing entry. The accept (SbOkClick) appends or rewrites the record; the editor then
// stays open in insert mode with empty fields. The password field is a protected edit run by
// the password toolkit (virtual-character page, safety panel, strength meter, dictionary
// buttons, reversal, key-file and generator buttons).
class TFrmPasw : public QDialog {
    Q_OBJECT
public:
    TFrmPasw(WorkspaceServices& services, WorkspaceState& state, IconCache& icons, QWidget* parent = nullptr);
    ~TFrmPasw() override;

    // Routing set by the main window before showing: insert into the group state.Lab_start,
    // or modify the record at this index.
    void PrepareInsert();
    void PrepareModify(int record);
    bool ModifyMode() const { return modifyRecord_ >= 0; }
    int ModifiedRecord() const { return modifyRecord_; }
    int GroupNode() const { return groupNode_; }

    // The accept; true when a record was stored.
    bool SbOkClick();
    void DrawSubstituteWord();
    void ShowValidityDays();
    void SbGrpClick();
    void ChooseEntryGroup(int node);
    void sbnowClick();
    // A password handed in from outside the keyboard (the temporary lists) into the password
    // field, caret at its end.
    void TakePassword(const SecureBytes& password);

    // After an accept: inserted (the record appended at `record`) or modified.
    std::function<void(bool inserted, int record)> onAccepted;
    // A group chosen in the picker: the main tree selects it.
    std::function<void(int node)> onGroupChosen;
    // Runs when the editor hides, after its own fields were emptied (the auto-typing page's
    // ClearEntryFields).
    std::function<void()> onHide;
    // The layout of the "Internet..." page, where the auto-typing page adds its controls.
    QFormLayout* InternetPage = nullptr;
    // The password toolkit of the password field.
    PasswordToolkit& Toolkit() const { return *kit_; }
    // The generator button (Sbvorl).
    void SbvorlClick();

    // The size the window opens with on a screen whose free area is `available` (the frame
    // left out): its own size, or what its page needs, within the screen.
    QSize FittedSize(const QSize& available) const;
    static constexpr QSize kClientSize{507, 574};
    static constexpr int kMinimumHeight = 240;

    // The scroll area that holds the whole window.
    QScrollArea* Body = nullptr;
    // Controls, named as the program names them.
    QLabel* lab_titolo = nullptr;
    QLabel* lab_sottotitolo = nullptr;
    QComboBox* Cbx3 = nullptr;
    QLabel* Listgrup = nullptr;
    QLabel* Listgrupico = nullptr;
    QToolButton* SbGrp = nullptr;
    GroupTreeView* Tw1 = nullptr;
    QTabWidget* Pagina = nullptr;
    TempListPage* TabSheet3 = nullptr; // the temporary-list page
    QComboBox* List_icone = nullptr;
    QLabel* Imageico = nullptr;
    QLineEdit* Edparola = nullptr;
    QToolButton* SbParo = nullptr;
    QLineEdit* EdIdent = nullptr;
    QToolButton* sbnow = nullptr;
    QDateEdit* Dp1 = nullptr;
    QDateEdit* Dp2 = nullptr;
    QCheckBox* Cb_lock = nullptr;
    QLineEdit* Eday = nullptr;
    QLineEdit* EdSito = nullptr;
    QCheckBox* Cb_suf = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLineEdit* Edlogin = nullptr;
    QCheckBox* Cb_stringa = nullptr;
    QLabel* Lab_tab = nullptr;
    AklTextEdit* EdUser = nullptr;
    TAklEdit* Edit1 = nullptr;
    QToolButton* SbReveal = nullptr;
    QCheckBox* cb1 = nullptr;
    QLabel* Imumbrix = nullptr;
    StrengthMeterWidget* Meter = nullptr;
    QLabel* Pan2 = nullptr;
    QToolButton* Sbuno = nullptr;
    QToolButton* Sbtutti = nullptr;
    QToolButton* Sbvorl = nullptr;
    QToolButton* SbCont = nullptr;
    QToolButton* SbSalva = nullptr;
    VirtualGridPage* TabSheet4 = nullptr;
    SafetyPanel* Safety = nullptr;
    QPushButton* SbOk = nullptr;
    QPushButton* SbClose = nullptr;
    QPushButton* SbHelp = nullptr;

    int Lab_Ico() const { return icon_; }
    QString Lab_dp1() const { return labDp1_; }
    QString Lab_dp2() const { return labDp2_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The text fields inside Dp1 and Dp2, and their date edits (a click selects a date part).
    QHash<QObject*, QDateEdit*> dateTexts_;
    void Build();
    void ApplyFormTexts();
    void ReadEntryOptions();
    void SaveEntryOptions();
    void FillIcons();
    void ShowEntryGroup();
    void ReadRecordBack();
    void ChooseIcon(int icon);
    void EmptyFields();
    void ResetForNextEntry();
    void Warn(const QString& text);
    bool CheckStorableText();
    void SetDateQuietly(QDateEdit* edit, QDate date);
    // Typing into a date field: the digits go into the day, the month and the year in turn, as
    // typed, Backspace takes back the last one, and the date is taken when the typing ends
    // (Enter, Tab, an arrow, a click, leaving the field) or refused with a message. A modifier
    // pressed alone (Shift for "/" on some layouts, AltGr) does not end it.
    bool DateKeyPress(QDateEdit* edit, QKeyEvent* key);
    bool CommitTypedDate();
    // The typed digits in their parts, shown in the field with the caret where the next goes.
    void ShowTypedDate(QDateEdit* edit);
    // A click into a date field selects the part (day, month, year) under the pointer, so the
    // digits typed next start there.
    void SelectClickedDatePart(QDateEdit* date, QLineEdit* text, QPoint at);
    static void PutDate(QDateEdit* edit, QDate date);
    static QString DateText(QDate date);
    // The field's date for a message: as typed when the typing just ended, else as shown.
    QString DateNamed(QDateEdit* edit) const;
    void Dp1Change();
    void Dp2Change();
    void EdayChange();
    void UpperFirstWhileTyping(QLineEdit* edit);
    void BuildPasswordToolkit();
    // The program's services as they are at show time: injector, dictionaries, file dialogs.
    void ConfigurePasswordHost();
    void ShowPasswordDisplay();
    void FitToScreen();
    StrengthFields RatingFields() const;
    QTime Now() const;

    WorkspaceServices& s_;
    WorkspaceState& state_;
    IconCache& icons_;
    EntryOptions options_;
    int modifyRecord_ = -1;
    int groupNode_ = -1;
    int icon_ = 0;
    QString labDp1_, labDp2_;           // stamps shown for the edited entry
    QString loadedDp1_, loadedDp2_;     // as loaded
    QDate insertAsLoaded_, insertAsLeft_;
    QStringList typingAsLoaded_;
    bool labCal_ = false;               // last date change from the expiry picker
    bool loading_ = false;
    bool edayTyping_ = false;
    QDateEdit* typingDate_ = nullptr;   // the date field being typed into
    std::optional<EntryEditorLogic::DateTyping> typing_; // what has been typed into it
    QString typedName_; // while a typed date meets the field's rules: that date as typed
    bool passwordTouched_ = false;      // the password changed since it was read back
    std::unique_ptr<PasswordToolkit> kit_;
    std::unique_ptr<PasswordKeyFiles> keyFiles_;
};
