/*
 * Shows the card's group nodes as a tree widget and turns clicks, keyboard moves and drops into
 * signals carrying node indexes; the model is never edited here. Rebuild, AppendLastNode and
 * RemoveLastNode keep items_ in step with the model, so that items_[n] is the item of node n and
 * ItemOf can find it without a search. The rebuilding_ flag is raised around every change the code
 * makes itself, so that clearing, expanding or selecting from code emits no nodeClicked. Drags
 * leave through mimeData and come back through DraggedNode and AcceptsDrop, which check them
 * against the groups_ pointer last set by Rebuild or the incremental calls.
 */
#include "workspace/ui/grouptreeview.h"

#include "card/groupmodel.h"
#include "common/ui/iconcache.h"
#include "workspace/ui/recordgridmodel.h"

#include <QDataStream>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QIODevice>
#include <QMimeData>
#include <QTreeWidgetItemIterator>

GroupTreeView::GroupTreeView(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("Tw2"));
    setHeaderHidden(true);
    setColumnCount(1);
    setIndentation(27);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // clear(), setCurrentItem and the other changes made from code also fire this signal, so
    // rebuilding_ silences them. changedTo_ records the item that became current so the
    // itemClicked handler below does not emit a second time for the same click.
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (rebuilding_ || !current)
            return;
        changedTo_ = current;
        emit nodeClicked(NodeIndex(current));
    });
    // A click on the node that is already current shows it again; a click that made it current
    // was shown above.
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // A click that changes the current item fires currentItemChanged first, then itemClicked.
        // changedTo_ is reset here so that only the click right after the change is skipped.
        const bool shown = item == changedTo_;
        changedTo_ = nullptr;
        if (!rebuilding_ && !shown && item == currentItem())
            emit nodeClicked(NodeIndex(item));
    });
}

void GroupTreeView::ExpandSubtree(int node)
{
    if (QTreeWidgetItem* item = ItemOf(node))
        expandRecursively(indexFromItem(item));
}

QList<int> GroupTreeView::ExpandedNodes() const
{
    QList<int> expanded;
    // QTreeWidgetItemIterator takes a non-const tree, hence the cast. It visits every item,
    // including those inside collapsed parents, so expanded children of a collapsed parent are
    // recorded too.
    for (QTreeWidgetItemIterator it(const_cast<GroupTreeView*>(this)); *it; ++it) {
        if ((*it)->isExpanded())
            expanded.append(NodeIndex(*it));
    }
    return expanded;
}

void GroupTreeView::ExpandNodes(const QList<int>& nodes)
{
    // The old flag is restored rather than cleared because Rebuild calls this while rebuilding_ is
    // already true and lowers the flag itself afterwards.
    const bool wasRebuilding = rebuilding_;
    rebuilding_ = true;
    for (int node : nodes) {
        if (QTreeWidgetItem* item = ItemOf(node))
            item->setExpanded(true);
    }
    rebuilding_ = wasRebuilding;
}

void GroupTreeView::Rebuild(const GroupModel& groups, IconCache& icons, const Renumbering& renumber)
{
    // The expanded nodes must be read before clear() destroys the items. A renumber result of -1
    // reaches ItemOf as an out-of-range index and is skipped in ExpandNodes.
    QList<int> expanded = ExpandedNodes();
    if (renumber) {
        for (int& node : expanded)
            node = renumber(node);
    }
    rebuilding_ = true;
    groups_ = &groups;
    changedTo_ = nullptr;
    clear();
    items_.clear();
    items_.reserve(groups.Count());
    QList<QTreeWidgetItem*> parents; // the last item at each depth
    for (int i = 0; i < groups.Count(); ++i) {
        // parents holds the last item seen at each depth. A depth deeper than one level below the
        // previous node is clamped. For example, with parents of size 2 and a node at depth 5,
        // depth becomes 2, the item goes under parents[1], and parents grows to 3. Depth 0 resets
        // parents to the new top-level item alone.
        const int depth = std::min<int>(groups.nodes.at(i).depth, static_cast<int>(parents.size()));
        QTreeWidgetItem* item = MakeItem(groups, icons, i, depth == 0 ? nullptr : parents.at(depth - 1));
        parents.resize(depth);
        parents.append(item);
        items_.append(item);
    }
    ExpandNodes(expanded);
    rebuilding_ = false;
}

QTreeWidgetItem* GroupTreeView::MakeItem(const GroupModel& groups, IconCache& icons, int i, QTreeWidgetItem* parent)
{
    QTreeWidgetItem* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, groups.nodes.at(i).text);
    item->setIcon(0, icons.Icon(groups.ImageOf(i)));
    // The node index stored under Qt::UserRole is what NodeIndex reads back. It also goes into the
    // drag payload in mimeData.
    item->setData(0, Qt::UserRole, i);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    return item;
}

void GroupTreeView::Clear()
{
    rebuilding_ = true;
    changedTo_ = nullptr;
    clear();
    items_.clear();
    rebuilding_ = false;
}

bool GroupTreeView::AppendLastNode(const GroupModel& groups, IconCache& icons)
{
    const int last = groups.Count() - 1;
    // This succeeds only when the tree holds exactly the nodes before the new one: with a model of
    // 5 nodes, items_ must hold 4. The new node must also be top level, since it is added without
    // a parent.
    if (last < 0 || items_.size() != last || groups.nodes.at(last).depth != 0)
        return false;
    rebuilding_ = true;
    groups_ = &groups;
    items_.append(MakeItem(groups, icons, last, nullptr));
    rebuilding_ = false;
    return true;
}

bool GroupTreeView::RemoveLastNode(const GroupModel& groups)
{
    // The model has already lost its last node, so the tree must hold exactly one item more than
    // the model. That item must be the last top-level item and have no children, or removing it
    // alone would leave the tree out of step.
    if (items_.size() != groups.Count() + 1)
        return false;
    QTreeWidgetItem* last = items_.constLast();
    if (last->parent() || last->childCount() > 0 || indexOfTopLevelItem(last) != topLevelItemCount() - 1)
        return false;
    rebuilding_ = true;
    groups_ = &groups;
    if (currentItem() == last)
        selectionModel()->clear(); // no other group takes its selection
    if (changedTo_ == last)
        changedTo_ = nullptr;
    items_.removeLast();
    // takeTopLevelItem only detaches the item, so it is deleted here. items_ is trimmed first so
    // that ItemOf never returns the freed item.
    delete takeTopLevelItem(topLevelItemCount() - 1);
    rebuilding_ = false;
    return true;
}

int GroupTreeView::NodeIndex(const QTreeWidgetItem* item)
{
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

QTreeWidgetItem* GroupTreeView::ItemOf(int node) const
{
    return node >= 0 && node < items_.size() ? items_.at(node) : nullptr;
}

void GroupTreeView::SelectNode(int node)
{
    QTreeWidgetItem* item = ItemOf(node);
    if (!item)
        return;
    // Expanding the ancestors and making the item current would otherwise emit nodeClicked through
    // currentItemChanged. Selecting from code is kept silent.
    rebuilding_ = true;
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    setCurrentItem(item);
    scrollToItem(item);
    rebuilding_ = false;
}

int GroupTreeView::NodeAt(const QPoint& pos) const { return NodeIndex(itemAt(pos)); }

bool GroupTreeView::AcceptsDrop(int dragged, int target) const
{
    // Without a model, or with no node under the pointer (-1 from NodeAt), nothing may be dropped.
    // The search-result group takes no drops.
    if (!groups_ || !groups_->IsValidNode(target) || groups_->IsSearchGroup(target))
        return false;
    if (dragged == -1)
        return true; // grid rows onto a real group
    if (!groups_->IsValidNode(dragged) || groups_->IsSearchGroup(dragged))
        return false;
    // A group is refused when IsInSubtree(target, dragged) holds, so a node is never moved under
    // itself or its own descendants.
    return !groups_->IsInSubtree(target, dragged);
}

QStringList GroupTreeView::mimeTypes() const
{
    return {QString::fromLatin1(kGroupMime), QString::fromLatin1(RecordGridModel::kRecordsMime)};
}

QMimeData* GroupTreeView::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    if (items.isEmpty())
        return nullptr;
    auto* mime = new QMimeData;
    // Only the first item is carried, which suits the single-selection mode set in the
    // constructor. The payload is the node index as decimal text, read back by DraggedNode.
    mime->setData(QString::fromLatin1(kGroupMime), QByteArray::number(NodeIndex(items.first())));
    return mime;
}

int GroupTreeView::DraggedNode(const QMimeData* mime) const
{
    if (!mime)
        return -2;
    if (mime->hasFormat(QString::fromLatin1(kGroupMime))) {
        bool ok = false;
        const int node = mime->data(QString::fromLatin1(kGroupMime)).toInt(&ok);
        // A group payload that does not parse, or that is negative, counts as foreign (-2). This
        // keeps a bad payload from being read as -1, the value for grid rows.
        return ok && node >= 0 ? node : -2;
    }
    if (mime->hasFormat(QString::fromLatin1(RecordGridModel::kRecordsMime)))
        return -1;
    return -2;
}

void GroupTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    if (DraggedNode(event->mimeData()) == -2) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void GroupTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    const int dragged = DraggedNode(event->mimeData());
    // NodeAt gives -1 when the pointer is over no item, and AcceptsDrop refuses that. The drag is
    // then ignored and no dragHovered is emitted.
    const int target = NodeAt(event->position().toPoint());
    if (dragged == -2 || !AcceptsDrop(dragged, target)) {
        event->ignore();
        return;
    }
    emit dragHovered(target);
    event->setDropAction(dragged == -1 ? Qt::MoveAction : Qt::MoveAction);
    event->accept();
}

void GroupTreeView::dropEvent(QDropEvent* event)
{
    const int dragged = DraggedNode(event->mimeData());
    const int target = NodeAt(event->position().toPoint());
    // The tree never moves its own items: the model is changed and the tree rebuilt.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (dragged == -2 || !AcceptsDrop(dragged, target))
        return;
    if (dragged == -1)
        emit recordsDropped(RecordGridModel::RecordsFromMime(event->mimeData()), target);
    else
        emit groupDropped(dragged, target);
}
