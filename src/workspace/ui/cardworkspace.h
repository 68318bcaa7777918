#pragma once

#include "card/groupmodel.h"
#include "card/reencryptiontriggers.h"
#include "workspace/groupdialoglogic.h"
#include "workspace/passwordactions.h"
#include "workspace/recordsummary.h"
#include "workspace/workspacestate.h"

#include <QObject>
#include <QPointer>

#include <memory>

class ClipboardAccess;
class ClipboardGuard;
class CountdownTimer;
class GroupTreeView;
class IconCache;
class QMenu;
class QWidget;
class RecordGridModel;
class RecordGridView;
class TFrmClipbo;
class TFrmGruppi;
class TFrmPasw;
struct WorkspaceServices;

// The card workspace of the main window: the group tree, the record grid, the summary row's
// texts, the clipboard countdown and the group and entry dialogs, with the handlers of the
// group, record and clipboard actions. Every handler resolves its records from the rows
// highlighted at the moment it runs (a row holds its record's index).
class CardWorkspace : public QObject {
    Q_OBJECT
public:
    // clipboard: the desktop clipboard (or a fake); timer: the countdown's one-second timer
    // (nullptr: a QTimer of its own that ticks the countdown).
    CardWorkspace(WorkspaceServices& services, ClipboardAccess& clipboard, CountdownTimer* timer = nullptr,
                  QWidget* dialogParent = nullptr);
    ~CardWorkspace() override;

    GroupTreeView* Tw2() const;
    RecordGridView* Lv_pas() const;
    RecordGridModel& GridModel() const { return *model_; }
    ClipboardGuard& Clipboard() const { return *guard_; }
    TFrmGruppi* FrmGruppi();
    TFrmPasw* FrmPasw();
    WorkspaceState& State() { return state_; }
    const SummaryRow& Summary() const { return summary_; }
    const ActionEnabling& Enabling() const { return enabling_; }

    // Settings: timed clearing and its seconds, the indicator column, the even-row colour.
    void ApplySettings(bool timedClearing, int seconds, bool indicators, int evenRowColour);
    // Popup menus the main window builds from its actions; the workspace refreshes before they open.
    void SetTreePopup(QMenu* menu) { treePopup_ = menu; }
    void SetGridPopup(QMenu* menu) { gridPopup_ = menu; }

    // A card was opened or unlocked: tree rebuilt, node 0 selected and shown.
    void CardOpened();
    // The card was closed or locked: tree and grid emptied, a pending copy cleared.
    void CardClosed();
    // A dialog of the main window closed: the keyboard comes back to the group tree, or to the
    // grid when the grid had it (never to the tool bar's search box, which would take the
    // letters meant for the tree).
    void DialogClosed();
    // The tree rebuilt from the model after a change made elsewhere (keeps the selection).
    void RefreshTree();
    // The language changed: grid headers and the summary row's captions follow.
    void LanguageChanged();

    // Fills the grid with these records (an expiry view or search hits), row 0 selected with its
    // summary; insert, modify and delete stay off in such a view. An expiry view gives the icon
    // of its rows (-1: each row shows its own indicator).
    void ShowRecords(const QList<int>& records, GridView view, int viewIcon = -1);
    // After a search: the tree rebuilt with the search-result group selected (the grid keeps
    // the hits).
    void ShowSearchGroup(int node);
    // The record rows the grid shows now, in grid order.
    QList<int> GridRecords() const;
    // RemoveSearchGroup: the hook, then the tree when the group went.
    void RemoveSearchGroup();

    // Summary row: cells 2 to 5 emptied (the counts stay); the counts shown or emptied.
    void ClearRecordSummary();
    void ShowCounts();
    void ClearCounts();

    // Group tree.
    void Tw2Click(int node);
    void GruppoExecute() { ShowGroupDialog(GroupDialogLogic::Mode::NewGroup); }
    void SottogruppoExecute() { ShowGroupDialog(GroupDialogLogic::Mode::NewSubgroup); }
    void ModificaExecute() { ShowGroupDialog(GroupDialogLogic::Mode::Modify); }
    void CancellaExecute();
    void TreePopupAboutToShow();

    // Record grid.
    void FillGroupGrid();
    void VisualizzatutteExecute();
    void ShowRecordSummary();
    void GridPopupAboutToShow();

    // Record actions.
    void InseriscipasExecute();
    void ModipaswExecute();
    void CancellapasExecute();
    void PaswselExecute();
    void TuttepasExecute();
    void NascondiExecute();
    void TrovapasExecute();
    void ApriwebExecute();
    void RiepilogExecute();

    // Clipboard.
    void ClipboExecute();
    void UserclipboExecute();
    void PulclipboExecute();
    void VediclipboExecute();
    // Stops a running countdown (the preamble of most actions).
    void StopClipboardCountdown();
    // Lock and exit: the program's own value leaves the clipboard, the countdown stops.
    void ClearClipboardOnLockOrExit();

    // The records of the highlighted rows now; the first one.
    QList<int> SelectedRecords() const;
    int SelectedRecord() const;

signals:
    void summaryChanged();
    void enablingChanged();

protected:
    bool event(QEvent* event) override;

private:
    void Wire();
    void Reencrypt(ReencryptTrigger trigger);
    void ReencryptAfterPaint(ReencryptTrigger trigger);
    void UpdateEnabling();
    // The counts of the summary row from the card, without telling.
    void FillCounts();
    // The keyboard in the group tree while it is shown (at once, or when its window is activated).
    void KeysToTree();
    void ShowRecordOf(int row);
    void ShowGroupDialog(GroupDialogLogic::Mode mode);
    void AfterGroupDialog();
    void GroupDropped(int node, int target);
    void RecordsDropped(const QList<int>& records, int target);
    void CardEdited();
    void EntryAccepted(bool inserted, int record);
    void DecodeRows(const QList<int>& rows);
    void CopyToClipboard(bool password);
    QString DragText(int row, int column, bool* secret);
    void Warn(const QString& text);

    WorkspaceServices& s_;
    WorkspaceState state_;
    SummaryRow summary_;
    ActionEnabling enabling_;
    std::unique_ptr<IconCache> icons_;
    std::unique_ptr<CountdownTimer> ownTimer_;
    std::unique_ptr<ClipboardGuard> guard_;
    QPointer<QWidget> dialogParent_;
    QPointer<GroupTreeView> tree_;
    QPointer<RecordGridView> grid_;
    RecordGridModel* model_ = nullptr;
    QPointer<TFrmGruppi> frmGruppi_;
    QPointer<TFrmPasw> frmPasw_;
    QMenu* treePopup_ = nullptr;
    QMenu* gridPopup_ = nullptr;
    // The tree as the user left it when the card was covered (locked), found again when the
    // same groups come back.
    struct KeptTreeView {
        QList<GroupNode> nodes;
        QList<int> expanded;
        int selected = -1;
    };
    KeptTreeView keptView_;
};
