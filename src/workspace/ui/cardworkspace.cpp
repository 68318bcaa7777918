/*
 * Runs the group tree, the record grid and the record summary of the open card. Tree and grid
 * signals reach handlers that update state_, refill the grid model from the card, fill the
 * summary_ texts and emit summaryChanged or enablingChanged. A ClipboardGuard holds copied values
 * and their countdown, so most commands stop that countdown first or leave the summary alone while
 * it runs. Most commands also remove the search-result group before acting. Mouse actions ask for
 * re-encryption of the session's passwords, posted so it runs after the repaint. The group and
 * entry dialogs are built on first use and report back through callbacks.
 */
#include "workspace/ui/cardworkspace.h"

#include "crypto/securebytes.h"
#include "foundation/cp1252codec.h"
#include "app/eventsounds.h"
#include "app/languagetable.h"
#include "app/messageboxhost.h"
#include "app/messages.h"
#include "card/entrynames.h"
#include "card/cardmodel.h"
#include "card/sessionkeys.h"
#include "services/siteopener.h"
#include "app/clipboardguard.h"
#include "workspace/gridrows.h"
#include "workspace/personalalphabet.h"
#include "services/qtcountdowntimer.h"
#include "workspace/recorddeletion.h"
#include "workspace/siteaddress.h"
#include "workspace/ui/grouptreeview.h"
#include "common/ui/iconcache.h"
#include "workspace/ui/recordgridmodel.h"
#include "workspace/ui/recordgridview.h"
#include "workspace/ui/tfrmclipbo.h"
#include "workspace/ui/tfrmgruppi.h"
#include "workspace/ui/tfrmpasw.h"
#include "workspace/ui/workspaceservices.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMenu>

namespace {

// A re-encryption waiting for the window to show what the click changed.
class ReencryptEvent : public QEvent {
public:
    // Registered once, on the first call. The static keeps the id the same for every
    // ReencryptEvent and for the check in event().
    static QEvent::Type Id()
    {
        static const auto id = static_cast<QEvent::Type>(QEvent::registerEventType());
        return id;
    }
    explicit ReencryptEvent(ReencryptTrigger which) : QEvent(Id()), trigger(which) {}
    ReencryptTrigger trigger;
};

QString ToText(const SecureBytes& clear)
{
    // The clear bytes are copied so Cp1252Codec can decode them, and the copy is wiped at once.
    // The returned QString is the caller's to wipe, as DecodeRows and CopyToClipboard do.
    QByteArray bytes(reinterpret_cast<const char*>(clear.data()), static_cast<qsizetype>(clear.size()));
    QString text = Cp1252Codec::Decode(bytes);
    SecureWipe(bytes);
    return text;
}

} // namespace

CardWorkspace::CardWorkspace(WorkspaceServices& services, ClipboardAccess& clipboard, CountdownTimer* timer,
                             QWidget* dialogParent)
    : s_(services), icons_(std::make_unique<IconCache>(services.icons)), dialogParent_(dialogParent)
{
    // Without a timer from outside, the workspace owns a QtCountdownTimer whose tick drives the
    // guard. guard_ is created just below, before the timer is handed to it.
    if (!timer) {
        ownTimer_ = std::make_unique<QtCountdownTimer>([this] { guard_->Tick(); });
        timer = ownTimer_.get();
    }
    guard_ = std::make_unique<ClipboardGuard>(clipboard, *timer, s_.shell.sounds, s_.shell.language);
    guard_->makeTimer = s_.shell.makeTimer;
    tree_ = new GroupTreeView;
    grid_ = new RecordGridView;
    model_ = new RecordGridModel(s_.card, s_.shell.language, *icons_, this);
    grid_->setModel(model_);
    // The summary starts with the clipboard's at-rest text even before a card is open.
    RecordSummary::ShowClipboardAtRest(summary_, s_.shell.language);
    Wire();
}

CardWorkspace::~CardWorkspace()
{
    // The guard's callbacks are dropped first, so nothing the guard does during the rest of
    // destruction reaches this object. The dialogs go before the grid and tree; QPointer::data()
    // gives null for a widget already deleted, and deleting null does nothing.
    guard_->onReselect = nullptr;
    guard_->onChanged = nullptr;
    delete frmPasw_.data();
    delete frmGruppi_.data();
    delete grid_.data();
    delete tree_.data();
}

GroupTreeView* CardWorkspace::Tw2() const { return tree_; }
RecordGridView* CardWorkspace::Lv_pas() const { return grid_; }
// The dialogs are built when first needed: most sessions never open them.
TFrmGruppi* CardWorkspace::FrmGruppi()
{
    if (!frmGruppi_) {
        // Only an accepted dialog updates the tree; a cancelled one changes nothing here.
        frmGruppi_ = new TFrmGruppi(s_, *icons_, dialogParent_);
        connect(frmGruppi_, &QDialog::finished, this, [this](int result) {
            if (result == QDialog::Accepted)
                AfterGroupDialog();
        });
    }
    return frmGruppi_;
}

TFrmPasw* CardWorkspace::FrmPasw()
{
    if (!frmPasw_) {
        frmPasw_ = new TFrmPasw(s_, state_, *icons_, dialogParent_);
        // The entry dialog reports a saved entry to EntryAccepted, and a group picked in it is
        // selected in the tree.
        frmPasw_->onAccepted = [this](bool inserted, int record) { EntryAccepted(inserted, record); };
        frmPasw_->onGroupChosen = [this](int node) { tree_->SelectNode(node); };
    }
    return frmPasw_;
}

void CardWorkspace::Wire()
{
    connect(tree_, &GroupTreeView::nodeClicked, this, &CardWorkspace::Tw2Click);
    connect(tree_, &GroupTreeView::groupDropped, this, &CardWorkspace::GroupDropped);
    connect(tree_, &GroupTreeView::recordsDropped, this, &CardWorkspace::RecordsDropped);
    // Drag hovering records the node under the cursor and its caption. A node that is not valid
    // gives an empty caption.
    connect(tree_, &GroupTreeView::dragHovered, this, [this](int node) {
        state_.Lab_End = node;
        state_.Lab_grp = s_.card.groups.IsValidNode(node) ? s_.card.groups.nodes.at(node).text : QString();
    });
    connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        TreePopupAboutToShow();
        if (treePopup_)
            treePopup_->popup(tree_->viewport()->mapToGlobal(pos));
    });
    // A left click posts its re-encryption to run after the repaint. While a countdown runs, the
    // summary keeps the countdown and is not replaced by the clicked entry.
    connect(grid_, &RecordGridView::rowClicked, this, [this] {
        ReencryptAfterPaint(ReencryptTrigger::GridClick);
        if (!guard_->CountdownRunning()) {
            RemoveSearchGroup();
            ShowRecordSummary();
        }
    });
    connect(grid_, &RecordGridView::rowKeyReleased, this, &CardWorkspace::ShowRecordSummary);
    // The right button re-encrypts at once, not after the repaint, and then behaves like the
    // click.
    connect(grid_, &RecordGridView::rightButtonPressed, this, [this] {
        Reencrypt(ReencryptTrigger::GridRightButton);
        if (!guard_->CountdownRunning()) {
            RemoveSearchGroup();
            ShowRecordSummary();
        }
    });
    connect(grid_, &RecordGridView::rowDoubleClicked, this, [this] {
        if (enabling_.Apriweb)
            ApriwebExecute();
    });
    connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // No popup without a selected row.
        if (grid_->FirstSelectedRow() < 0)
            return;
        GridPopupAboutToShow();
        if (gridPopup_)
            gridPopup_->popup(grid_->viewport()->mapToGlobal(pos));
    });
    grid_->dragText = [this](int row, int column, bool* secret) { return DragText(row, column, secret); };

    guard_->onChanged = [this] {
        summary_.Lab_clipbo = guard_->StatusText();
        emit summaryChanged();
    };
    // After a countdown is cleared, the row saved in Lab_rig is selected again if it still exists;
    // otherwise the current selection is used. Its entry then fills the summary.
    guard_->onReselect = [this](bool countdownCleared) {
        if (!grid_ || model_->rowCount() == 0)
            return;
        int row = grid_->FirstSelectedRow();
        if (countdownCleared && state_.Lab_rig >= 0 && state_.Lab_rig < model_->rowCount()) {
            row = state_.Lab_rig;
            grid_->SelectOnly(row);
        }
        if (row >= 0)
            ShowRecordOf(row);
    };
}

void CardWorkspace::ApplySettings(bool timedClearing, int seconds, bool indicators, int evenRowColour)
{
    guard_->timedClearing = timedClearing;
    guard_->clearAfterSeconds = seconds;
    state_.Lab_led = indicators;
    state_.Lab_lvpascolor = evenRowColour;
    model_->SetIndicators(indicators);
    model_->SetEvenRowColour(evenRowColour);
}

void CardWorkspace::Warn(const QString& text)
{
    s_.shell.sounds.PlaySongMessage();
    s_.shell.box.Show(MessageBoxHost::Type::Warning, text, MessageBoxHost::Buttons::Ok);
}

void CardWorkspace::Reencrypt(ReencryptTrigger trigger)
{
    // Triggers decides whether this trigger fires, given whether a shown card has entries. It may
    // fire with no entries at all.
    if (!s_.triggers.Fires(trigger, s_.card.HasRecords() && s_.CardShown()))
        return;
    if (!s_.card.HasRecords()) {
        // The triggers that fire without entries (the grid's right button and popup) still
        // renew the session key and count: with no password to carry over, at once.
        if (s_.CardShown())
            (void)s_.session.Reencrypt();
        return;
    }
    // On a worker, so that the click is never held up; the passwords change key all at once
    // when it is done. All or nothing: a failure (a damaged password, key rounds running,
    // the card changed meanwhile) changes nothing and the next trigger tries again.
    (void)s_.session.ReencryptInBackground();
}

void CardWorkspace::ReencryptAfterPaint(ReencryptTrigger trigger)
{
    // The mouse triggers re-encrypt every password of the card (tens of milliseconds at
    // 100,000 entries); the grid and the tree show the click's effect first. Widgets repaint on
    // a low-priority posted event, and events of one priority come in the order posted, so
    // this one is handled after the paint the click caused. Whether it fires is decided then.
    QCoreApplication::postEvent(this, new ReencryptEvent(trigger), Qt::LowEventPriority);
}

bool CardWorkspace::event(QEvent* event)
{
    // The workspace's own event is consumed here; every other event goes to QObject.
    if (event->type() == ReencryptEvent::Id()) {
        Reencrypt(static_cast<ReencryptEvent*>(event)->trigger);
        return true;
    }
    return QObject::event(event);
}

void CardWorkspace::RemoveSearchGroup()
{
    if (!s_.removeSearchGroup)
        return;
    // The group count before and after the call tells whether there was a search-result group. An
    // unchanged count leaves the tree untouched.
    const int before = s_.card.groups.Count();
    const int selected = tree_->SelectedNode();
    s_.removeSearchGroup();
    if (s_.card.groups.Count() == before)
        return;
    // Only the node goes: the grid keeps the hits, and the command that removed it (a copy,
    // a decode, the site, the analysis) acts on the hit selected in it. No other group takes
    // the node's selection, so none seems to hold the hits; a tree click shows a group again.
    // The node is the tree's last item: the others stay as they are.
    if (!tree_->RemoveLastNode(s_.card.groups)) {
        tree_->Rebuild(s_.card.groups, *icons_);
        if (selected != before - 1)
            tree_->SelectNode(selected);
    }
    ShowCounts();
}

void CardWorkspace::ShowRecords(const QList<int>& records, GridView view, int viewIcon)
{
    // Today's date is set before the rows, so expiry marks use the current date.
    model_->SetToday(s_.Now().date());
    model_->SetRows(records, view, viewIcon);
    state_.view = view;
    state_.decoded = false;
    RecordSummary::Clear(summary_);
    // The first row is selected, or none when there are no records. The summary shows it only
    // while no countdown runs.
    grid_->SelectOnly(records.isEmpty() ? -1 : 0);
    if (!records.isEmpty() && !guard_->CountdownRunning()) {
        ShowRecordOf(0);
        RecordSummary::ShowClipboardAtRest(summary_, s_.shell.language);
    }
    UpdateEnabling();
    emit summaryChanged();
}

void CardWorkspace::ShowSearchGroup(int node)
{
    // The group is the model's last node: the tree gains one item, the others stay as they are.
    if (!tree_->AppendLastNode(s_.card.groups, *icons_))
        tree_->Rebuild(s_.card.groups, *icons_);
    tree_->SelectNode(node);
    ShowCounts();
}

QList<int> CardWorkspace::GridRecords() const { return model_->Rows(); }

void CardWorkspace::UpdateEnabling()
{
    // Gathers the situation PasswordActions::Compute needs. The alphabet only counts on a card
    // with entries and a complete alphabet.
    GridSituation g;
    g.cardShown = s_.CardShown();
    g.cardHasRecords = s_.card.HasRecords();
    g.cardHasAlphabet = g.cardHasRecords && PersonalAlphabet::Load(s_.card.Listalfa).IsComplete();
    g.treeNodeSelected = tree_->SelectedNode() >= 0;
    g.view = state_.view;
    g.rowCount = model_->rowCount();
    g.rowSelected = grid_->FirstSelectedRow() >= 0;
    g.decoded = state_.decoded;
    // The selected row is also saved to Lab_rig here, so later reselects and fills can come back
    // to it.
    if (g.rowSelected)
        state_.Lab_rig = grid_->FirstSelectedRow();
    enabling_ = PasswordActions::Compute(g);
    emit enablingChanged();
}

void CardWorkspace::ShowCounts()
{
    FillCounts();
    emit summaryChanged();
}

void CardWorkspace::FillCounts()
{
    // The card's own groups: the search-result group, while the tree shows it, is none of them.
    const GroupModel& groups = s_.card.groups;
    // The search-result group is not counted: six nodes of which one is the search group show five
    // groups.
    RecordSummary::ShowCounts(summary_, s_.shell.language, groups.Count() - (groups.HasSearchGroup() ? 1 : 0),
                              static_cast<int>(s_.card.records.size()));
}

void CardWorkspace::ClearCounts()
{
    summary_.Lab_nodi.clear();
    summary_.Lab_pass.clear();
    emit summaryChanged();
}

void CardWorkspace::ClearRecordSummary()
{
    RecordSummary::Clear(summary_);
    emit summaryChanged();
}

void CardWorkspace::LanguageChanged()
{
    // Counts are filled again only when they are shown, so counts cleared at card close stay
    // empty.
    model_->LanguageChanged();
    if (!summary_.Lab_nodi.isEmpty())
        FillCounts();
    if (!summary_.Lab_desc.isEmpty() && !guard_->CountdownRunning())
        RecordSummary::ShowClipboardAtRest(summary_, s_.shell.language);
    emit summaryChanged();
}

void CardWorkspace::ShowRecordOf(int row)
{
    const int record = model_->RecordAt(row);
    // A row that maps to no entry, or to an index past the card's entries, leaves the summary as
    // it is.
    if (record < 0 || record >= s_.card.records.size())
        return;
    state_.selectedRecord = record;
    RecordSummary::ShowRecord(summary_, s_.shell.language, s_.card.records.at(record), s_.card.groups, s_.Now().date());
    emit summaryChanged();
}

// --- lifecycle

void CardWorkspace::CardOpened()
{
    // The state is reset for the new card; only the two display settings applied by ApplySettings
    // are kept.
    guard_->EndPendingCopy();
    const WorkspaceState settings = state_;
    state_ = WorkspaceState();
    state_.Lab_led = settings.Lab_led;
    state_.Lab_lvpascolor = settings.Lab_lvpascolor;
    tree_->Rebuild(s_.card.groups, *icons_);
    ShowCounts();
    if (s_.card.groups.Count() > 0) {
        // Back from a lock (the same groups): the user finds the tree as they left it.
        int node = 0;
        // The kept view applies only when the groups are exactly those of the card that was closed
        // and its selected node is still valid.
        if (keptView_.nodes == s_.card.groups.nodes && s_.card.groups.IsValidNode(keptView_.selected)) {
            tree_->ExpandNodes(keptView_.expanded);
            node = keptView_.selected;
        } else {
            // A card opened or made: its first group shows with all its descendants.
            tree_->ExpandSubtree(0);
        }
        // The kept view is used once; the next open starts fresh unless a close saves a new one.
        keptView_ = KeptTreeView();
        tree_->SelectNode(node);
        // The click handler fills the grid and the summary for the selected node.
        Tw2Click(node);
    } else {
        FillGroupGrid();
    }
    KeysToTree();
}

void CardWorkspace::DialogClosed()
{
    // A grid that holds the focus keeps it after a dialog closes.
    if (tree_->window()->focusWidget() != grid_)
        KeysToTree();
}

void CardWorkspace::KeysToTree()
{
    // A hidden or disabled tree leaves the focus where it is.
    if (!tree_->isVisibleTo(tree_->window()) || !tree_->isEnabled())
        return;
    // A tree without a current group (the hits of a search left in the grid without theirs)
    // would make its first group current on taking the keys, and show it in place of the hits:
    // the grid holding them takes the keys then.
    if (!tree_->currentItem() && model_->rowCount() > 0)
        grid_->setFocus(Qt::OtherFocusReason);
    else
        tree_->setFocus(Qt::OtherFocusReason);
}

void CardWorkspace::CardClosed()
{
    // The guard's own clipboard value is cleared before a pending copy ends.
    guard_->ClearOwnValue();
    guard_->EndPendingCopy();
    model_->Clear();
    // The closing tree's nodes, expanded nodes and selection are saved, so CardOpened can restore
    // them after a lock.
    keptView_ = {s_.card.groups.nodes, tree_->ExpandedNodes(), tree_->SelectedNode()};
    tree_->Clear();
    RecordSummary::Clear(summary_);
    summary_.Lab_nodi.clear();
    summary_.Lab_pass.clear();
    state_.decoded = false;
    UpdateEnabling();
    emit summaryChanged();
}

void CardWorkspace::RefreshTree()
{
    const int selected = tree_->SelectedNode();
    tree_->Rebuild(s_.card.groups, *icons_);
    // The old selection is clamped to the last group; with no groups left it becomes -1.
    tree_->SelectNode(std::min(selected, s_.card.groups.Count() - 1));
}

// --- group tree

void CardWorkspace::Tw2Click(int node)
{
    // A pending copy ends here; a running countdown clears its value first.
    guard_->EndPendingCopy();
    ReencryptAfterPaint(ReencryptTrigger::TreeClick);
    if (s_.card.groups.Count() > 0) {
        RemoveSearchGroup();
        // A click on the search-result group removes it and shows the group the tree then
        // selects, its last one.
        if (!s_.card.groups.IsValidNode(node)) {
            // The removed search group's index is now past the end, so the last remaining group is
            // selected and shown.
            node = s_.card.groups.Count() - 1;
            tree_->SelectNode(node);
        }
        state_.Lab_img = s_.card.groups.ImageOf(node);
        state_.Lab_start = node;
        state_.view = GridView::Group;
    }
    state_.editorRoute = EditorRoute::None;
    FillGroupGrid();
    if (model_->rowCount() > 0) {
        RecordSummary::ShowClipboardAtRest(summary_, s_.shell.language);
        summary_.Image8 = s_.card.groups.ImageOf(node);
    }
    emit summaryChanged();
}

void CardWorkspace::ShowGroupDialog(GroupDialogLogic::Mode mode)
{
    StopClipboardCountdown();
    RemoveSearchGroup();
    if (!s_.CardShown())
        return;
    const int selected = tree_->SelectedNode();
    // Every mode but NewGroup needs a selected group to work on.
    if (mode != GroupDialogLogic::Mode::NewGroup && selected < 0)
        return;
    FrmGruppi()->SetMode(mode, selected);
    s_.ShowModal(frmGruppi_);
}

void CardWorkspace::AfterGroupDialog()
{
    const int node = frmGruppi_->ResultNode();
    const int parent = tree_->SelectedNode();
    const bool inserted = frmGruppi_->Mode() == GroupDialogLogic::Mode::NewSubgroup;
    // A new subgroup at node moves every old index from node on up by one. With node 4, old 4
    // becomes 5 and old 7 becomes 8; lower indices stay.
    tree_->Rebuild(s_.card.groups, *icons_, [inserted, node](int old) { return inserted && old >= node ? old + 1 : old; });
    if (frmGruppi_->Mode() == GroupDialogLogic::Mode::NewSubgroup) {
        // The parent of a new subgroup is expanded, along with each of its children, so the new
        // group is in view.
        if (QTreeWidgetItem* item = tree_->ItemOf(parent)) {
            item->setExpanded(true);
            for (int i = 0; i < item->childCount(); ++i)
                item->child(i)->setExpanded(true);
        }
    }
    tree_->SelectNode(node);
    state_.Lab_start = node;
    summary_.Lab_group = s_.shell.language.Row(205) + QStringLiteral(": ") + s_.card.groups.nodes.value(node).text;
    ShowCounts();
    WorkspaceServices::Call(s_.refreshStatus);
    emit summaryChanged();
}

void CardWorkspace::CancellaExecute()
{
    StopClipboardCountdown();
    // Lab_del is true only while the deletion is being asked about; every path out clears it.
    state_.Lab_del = true;
    RemoveSearchGroup();
    const int node = tree_->SelectedNode();
    if (!s_.CardShown() || node < 0) {
        state_.Lab_del = false;
        return;
    }
    s_.shell.sounds.PlaySongMessage();
    const auto answer = s_.shell.box.Show(MessageBoxHost::Type::Warning, s_.shell.language.Row(235), MessageBoxHost::Buttons::YesNo);
    state_.Lab_del = false;
    if (answer != MessageBoxHost::Answer::Yes)
        return;
    // SubtreeEnd gives the subtree's last index. The mapper keeps lower indices, shifts higher
    // ones down by the removed count, and maps the deleted ones to -1. With node 3 and last 5,
    // three go: old 7 becomes 4, old 4 becomes -1.
    const int last = s_.card.groups.SubtreeEnd(node);
    if (!s_.card.groups.DeleteGroup(node, s_.card.records))
        return;
    const int removed = last - node + 1;
    tree_->Rebuild(s_.card.groups, *icons_, [node, last, removed](int old) {
        return old < node ? old : old > last ? old - removed : -1;
    });
    // The same index stays selected, now holding the next group, clamped to the last group.
    tree_->SelectNode(std::min(node, s_.card.groups.Count() - 1));
    state_.Lab_start = tree_->SelectedNode();
    CardEdited();
    FillGroupGrid();
    ShowCounts();
    WorkspaceServices::Call(s_.refreshStatus);
    emit summaryChanged();
}

void CardWorkspace::GroupDropped(int node, int target)
{
    GroupModel& groups = s_.card.groups;
    if (!groups.IsValidNode(node) || !groups.IsValidNode(target))
        return;
    // The subtree size is taken before the move. A target after the moved subtree drops by that
    // size: node 2 with size 3 and target 8 gives 5.
    const int size = groups.SubtreeEnd(node) - node + 1;
    QList<int> renumbered;
    if (!groups.MoveGroup(node, target, s_.card.records, &renumbered))
        return;
    const int newTarget = target > node ? target - size : target;
    // renumbered maps each old index to its new one; an index it lacks maps to -1.
    tree_->Rebuild(groups, *icons_, [&renumbered](int old) { return renumbered.value(old, -1); });
    if (QTreeWidgetItem* item = tree_->ItemOf(newTarget))
        item->setExpanded(true);
    tree_->SelectNode(newTarget);
    state_.Lab_start = newTarget;
    state_.view = GridView::Group;
    FillGroupGrid();
    CardEdited();
}

void CardWorkspace::RecordsDropped(const QList<int>& records, int target)
{
    // A failed move changes neither the grid nor the modified mark.
    if (!s_.card.groups.MoveRecordsToGroup(records, target, s_.card.records))
        return;
    state_.Lab_End = target;
    state_.Lab_grp = s_.card.groups.nodes.at(target).text;
    FillGroupGrid();
    CardEdited();
}

void CardWorkspace::CardEdited()
{
    s_.session.MarkModified();
}

void CardWorkspace::TreePopupAboutToShow()
{
    Reencrypt(ReencryptTrigger::TreePopup);
    s_.shell.sounds.PlaySongMenuPopupPgrm();
    state_.view = GridView::Group;
    // Label5 holds the node the grid was last filled for, so the grid is refilled only when the
    // selection has moved.
    if (state_.Label5 != tree_->SelectedNode())
        FillGroupGrid();
    if (model_->rowCount() > 0) {
        grid_->SelectOnly(0);
        RemoveSearchGroup();
        ShowRecordSummary();
        RecordSummary::ShowClipboardAtRest(summary_, s_.shell.language);
        summary_.Image8 = s_.card.groups.ImageOf(tree_->SelectedNode());
        emit summaryChanged();
    }
}

// --- record grid

void CardWorkspace::FillGroupGrid()
{
    const int node = tree_->SelectedNode();
    model_->SetToday(s_.Now().date());
    // A selection that is not a valid group gives an empty grid.
    model_->SetRows(s_.card.groups.IsValidNode(node) ? GridRows::OfGroup(s_.card, node) : QList<int>(), GridView::Group);
    state_.view = GridView::Group;
    state_.decoded = false;
    RecordSummary::Clear(summary_);
    // GridRows::SelectionAfterFill picks the row to select from the editor route, the entry just
    // saved, the entry count, the row count and the row saved before.
    const int row = GridRows::SelectionAfterFill(state_.editorRoute, state_.Lab_record,
                                                 static_cast<int>(s_.card.records.size()), model_->rowCount(),
                                                 state_.Lab_rig);
    grid_->SelectOnly(row);
    if (row >= 0 && !guard_->CountdownRunning()) {
        ShowRecordOf(row);
        RecordSummary::ShowClipboardAtRest(summary_, s_.shell.language);
        summary_.Image8 = s_.card.groups.ImageOf(node);
    }
    // While a countdown runs, the clipboard line shows its status.
    if (guard_->CountdownRunning())
        summary_.Lab_clipbo = guard_->StatusText();
    // The editor route is used by one fill only.
    state_.editorRoute = EditorRoute::None;
    state_.Label5 = node;
    ShowCounts();
    UpdateEnabling();
    emit summaryChanged();
}

void CardWorkspace::VisualizzatutteExecute()
{
    // lab_pulscad forces the group view, so this command always switches to the whole card.
    if (state_.lab_pulscad)
        state_.view = GridView::Group;
    guard_->StopClipboardCountdown();
    if (s_.CardShown() && s_.card.HasRecords()) {
        RemoveSearchGroup();
        // The command toggles: from the whole card it goes back to the group last started from,
        // and from a group it shows every entry.
        if (state_.view != GridView::Group) {
            state_.view = GridView::Group;
            tree_->SelectNode(state_.Lab_start);
            FillGroupGrid();
        } else {
            state_.lab_pulscad = false;
            model_->SetToday(s_.Now().date());
            model_->SetRows(GridRows::All(s_.card), GridView::WholeCard);
            state_.decoded = false;
            tree_->SelectNode(0);
            grid_->SelectOnly(0);
            state_.view = GridView::WholeCard;
            ShowRecordOf(0);
            UpdateEnabling();
        }
        ReencryptAfterPaint(ReencryptTrigger::ShowAllToggle);
    }
    RecordSummary::ShowClipboardAtRest(summary_, s_.shell.language);
    emit summaryChanged();
}

void CardWorkspace::ShowRecordSummary()
{
    const int row = grid_->FirstSelectedRow();
    UpdateEnabling();
    if (row >= 0)
        ShowRecordOf(row);
}

void CardWorkspace::GridPopupAboutToShow()
{
    Reencrypt(ReencryptTrigger::GridPopup);
    if (grid_->FirstSelectedRow() >= 0 && !guard_->CountdownRunning()) {
        RemoveSearchGroup();
        ShowRecordSummary();
    }
}

QList<int> CardWorkspace::SelectedRecords() const
{
    QList<int> records;
    // Selected rows that map to no entry are left out.
    for (int row : grid_->SelectedRows()) {
        const int record = model_->RecordAt(row);
        if (record >= 0 && record < s_.card.records.size())
            records.append(record);
    }
    return records;
}

int CardWorkspace::SelectedRecord() const
{
    const QList<int> records = SelectedRecords();
    return records.isEmpty() ? -1 : records.first();
}

QString CardWorkspace::DragText(int row, int column, bool* secret)
{
    const int record = model_->RecordAt(row);
    // Only a selected row can be dragged; any other row gives an empty text.
    if (record < 0 || record >= s_.card.records.size() || !grid_->SelectedRows().contains(row))
        return {};
    state_.selectedRecord = record;
    // The user name is marked not secret. Every other column drags the password, marked secret,
    // and empty when it cannot be decrypted.
    if (column == RecordGridModel::ColUserName) {
        *secret = false;
        return s_.card.records.at(record).Field(UserName);
    }
    *secret = true;
    const std::optional<SecureBytes> clear = s_.session.ClearPassword(record);
    return clear ? ToText(*clear) : QString();
}

// --- record actions

void CardWorkspace::InseriscipasExecute()
{
    StopClipboardCountdown();
    if (!s_.CardShown() || tree_->SelectedNode() < 0)
        return;
    RemoveSearchGroup();
    if (tree_->SelectedNode() < 0) // it was the search-result group: no group to insert into
        return;
    state_.Lab_start = tree_->SelectedNode();
    state_.editorRoute = EditorRoute::Insert;
    // The index the new entry will take: the current entry count.
    state_.Lab_record = static_cast<int>(s_.card.records.size());
    FrmPasw()->PrepareInsert();
    s_.ShowModal(frmPasw_);
}

void CardWorkspace::ModipaswExecute()
{
    StopClipboardCountdown();
    RemoveSearchGroup();
    if (!s_.CardShown())
        return;
    state_.editorRoute = EditorRoute::Modify;
    // The route is set even when the command stops here for lack of a selection.
    if (!enabling_.Modipasw)
        return;
    const int record = SelectedRecord();
    if (record < 0)
        return;
    state_.Lab_rig = grid_->FirstSelectedRow();
    FrmPasw()->PrepareModify(record);
    s_.ShowModal(frmPasw_);
}

void CardWorkspace::EntryAccepted(bool inserted, int record)
{
    if (inserted) {
        state_.editorRoute = EditorRoute::Insert;
        // A new entry is the card's last. Its group becomes the selection, so the fill shows it.
        state_.Lab_record = static_cast<int>(s_.card.records.size()) - 1;
        state_.Lab_start = s_.card.records.at(record).GroupIndex();
        tree_->SelectNode(state_.Lab_start);
    } else {
        state_.editorRoute = EditorRoute::Modify;
        // An entry still in the grid keeps its row selected after the refill.
        const int row = model_->RowOfRecord(record);
        if (row >= 0)
            state_.Lab_rig = row;
    }
    FillGroupGrid();
    ShowCounts();
    WorkspaceServices::Call(s_.refreshStatus);
    emit summaryChanged();
}

void CardWorkspace::CancellapasExecute()
{
    StopClipboardCountdown();
    RemoveSearchGroup();
    if (!s_.CardShown())
        return;
    const QList<int> records = SelectedRecords();
    if (records.isEmpty())
        return;
    s_.shell.sounds.PlaySongMessage();
    const auto answer = s_.shell.box.Show(MessageBoxHost::Type::Warning, RecordDeletion::ConfirmText(s_.shell.language, s_.card, records),
                                    MessageBoxHost::Buttons::YesNo);
    if (answer != MessageBoxHost::Answer::Yes)
        return;
    // The selected entry index is no longer valid after the deletion.
    RecordDeletion::Delete(s_.card, records);
    state_.selectedRecord = -1;
    CardEdited();
    FillGroupGrid();
    ShowCounts();
    WorkspaceServices::Call(s_.refreshStatus);
    emit summaryChanged();
}

void CardWorkspace::DecodeRows(const QList<int>& rows)
{
    // Re-encryption is asked for before decoding.
    Reencrypt(ReencryptTrigger::DecodePasswords);
    RemoveSearchGroup();
    if (!s_.CardShown())
        return;
    for (int row : rows) {
        const int record = model_->RecordAt(row);
        if (record < 0 || record >= s_.card.records.size())
            continue;
        // A damaged password field keeps its substitute word.
        if (const std::optional<SecureBytes> bytes = s_.session.ClearPassword(record)) {
            QString clear = ToText(*bytes);
            model_->ShowPassword(row, clear);
            SecureWipe(clear);
        }
    }
    // The password column takes the width of the clear texts.
    grid_->FitColumns();
    // decoded follows the model: if no password could be decrypted, it stays false.
    state_.decoded = model_->HasDecoded();
    UpdateEnabling();
}

void CardWorkspace::PaswselExecute() { DecodeRows(grid_->SelectedRows()); }

void CardWorkspace::TuttepasExecute()
{
    // Every row of the grid, from 0 to the row count minus 1.
    QList<int> rows(model_->rowCount());
    for (int i = 0; i < rows.size(); ++i)
        rows[i] = i;
    DecodeRows(rows);
}

void CardWorkspace::NascondiExecute()
{
    RemoveSearchGroup();
    if (!s_.CardShown())
        return;
    model_->HidePasswords();
    grid_->FitColumns();
    state_.decoded = false;
    UpdateEnabling();
}

void CardWorkspace::TrovapasExecute()
{
    StopClipboardCountdown();
    if (s_.CardShown())
        WorkspaceServices::Call(s_.openSearch);
}

void CardWorkspace::ApriwebExecute()
{
    if (!s_.CardShown())
        return;
    const int record = SelectedRecord();
    if (record < 0)
        return;
    const QString site = s_.card.records.at(record).Field(Site);
    // An address that gives no usable URL is refused with a warning. A URL that opens in no
    // browser gets a different warning.
    const auto url = SiteAddress::OpenableUrl(site);
    if (!url)
        Warn(SiteAddress::RefusalText(s_.shell.language, site));
    else if (!s_.shell.sites.Open(*url))
        Warn(SiteAddress::NoBrowserText(s_.shell.language, *url));
}

void CardWorkspace::RiepilogExecute()
{
    StopClipboardCountdown();
    RemoveSearchGroup();
    WorkspaceServices::Call(s_.openCardSummary);
}

// --- clipboard

void CardWorkspace::CopyToClipboard(bool password)
{
    Reencrypt(ReencryptTrigger::Clipboard);
    RemoveSearchGroup();
    const int record = SelectedRecord();
    if (!s_.CardShown() || record < 0)
        return;
    // While a copy is pending, a new one is refused with a warning that gives the reason.
    if (guard_->CopyPending()) {
        Warn(guard_->RefusalText()); // the user learns why nothing was copied
        return;
    }
    state_.Lab_rig = grid_->FirstSelectedRow();
    state_.selectedRecord = record;
    QString text;
    if (password) {
        const std::optional<SecureBytes> clear = s_.session.ClearPassword(record);
        if (!clear) {
            // What failed, and for which entry.
            s_.shell.messages.Show(Messages::Id::CannotPerform, EntryNames::PasswordUnusable(s_.card, record));
            return;
        }
        text = ToText(*clear);
    } else {
        text = s_.card.records.at(record).Field(UserName);
    }
    guard_->Copy(text);
    // The clear text is wiped once the guard has taken it.
    SecureWipe(text);
    summary_.Lab_clipbo = guard_->StatusText();
    emit summaryChanged();
}

void CardWorkspace::ClipboExecute() { CopyToClipboard(true); }

void CardWorkspace::UserclipboExecute() { CopyToClipboard(false); }

void CardWorkspace::PulclipboExecute()
{
    Reencrypt(ReencryptTrigger::Clipboard);
    guard_->ManualClear();
}

void CardWorkspace::VediclipboExecute()
{
    Reencrypt(ReencryptTrigger::Clipboard);
    RemoveSearchGroup();
    if (!s_.CardShown())
        return;
    // The viewer asks the guard whether the clipboard still holds its own value. It is deleted
    // when closed.
    auto* viewer = new TFrmClipbo(s_.shell.language, [this] { return guard_->HoldsOwnValue(); }, dialogParent_);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->showHelp = s_.shell.showHelp;
    // The viewer may show a copied password: the inactivity lock waits while it is open.
    const ShellServices::DialogHooks hooks(s_.shell);
    s_.ShowModal(viewer);
}

void CardWorkspace::StopClipboardCountdown()
{
    if (guard_->CountdownRunning())
        guard_->StopClipboardCountdown();
}

void CardWorkspace::ClearClipboardOnLockOrExit()
{
    // The clipboard is cleared first, then any pending copy ends.
    guard_->ClearOnLockOrExit();
    guard_->EndPendingCopy();
}
