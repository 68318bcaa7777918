#pragma once

#include <QTreeWidget>

#include <functional>

class GroupModel;
class IconCache;

// The group tree Tw2: one item per group node, each holding its absolute index (tree order).
// Dragging a group onto another makes it that group's first child; dropping grid rows onto a
// group files their records there. Drops onto or of the search-result group, onto the dragged
// group itself or its descendants, and drops with no node under the pointer are refused.
class GroupTreeView : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr const char* kGroupMime = "application/x-norvella-group";

    explicit GroupTreeView(QWidget* parent = nullptr);

    // Maps a node's index before a change of the groups to its index after it (-1: gone).
    using Renumbering = std::function<int(int)>;

    // Rebuilds the items from the model (icons from its image list). The groups that were
    // expanded stay expanded, found again through `renumber` (none: the indexes are unchanged).
    void Rebuild(const GroupModel& groups, IconCache& icons, const Renumbering& renumber = {});
    // The model's last node, a top-level one (the search-result group), added as the tree's last
    // item; the tree's last item, a top-level one without children, taken away (no item then
    // selected in its place). The other items stay as they are, expanded or not, and the view
    // keeps its scroll. False, with nothing changed, when the tree does not hold the items the
    // change expects: the caller rebuilds it.
    bool AppendLastNode(const GroupModel& groups, IconCache& icons);
    bool RemoveLastNode(const GroupModel& groups);
    // No item (a card closed or locked).
    void Clear();
    // The indexes of the expanded nodes, and expanding exactly these.
    QList<int> ExpandedNodes() const;
    void ExpandNodes(const QList<int>& nodes);
    // Expands a node and every node below it.
    void ExpandSubtree(int node);
    // The absolute index of an item (-1 for none) and the item of an index.
    static int NodeIndex(const QTreeWidgetItem* item);
    QTreeWidgetItem* ItemOf(int node) const;
    int SelectedNode() const { return NodeIndex(currentItem()); }
    void SelectNode(int node);

    // The group model the drops are checked against (set by Rebuild).
    const GroupModel* Groups() const { return groups_; }
    // The node under a point, -1 when none.
    int NodeAt(const QPoint& pos) const;
    // Whether a drag of node `dragged` (-1: grid rows) may be dropped on `target`.
    bool AcceptsDrop(int dragged, int target) const;

signals:
    // A node was clicked or reached with the keyboard.
    void nodeClicked(int node);
    // A group dragged onto a target group; grid records dropped onto a group.
    void groupDropped(int node, int target);
    void recordsDropped(const QList<int>& records, int target);
    // The node under the pointer while dragging (Lab_End, Lab_grp).
    void dragHovered(int node);

protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    QStringList mimeTypes() const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // An item for node i of the model, under parent (none: top level).
    QTreeWidgetItem* MakeItem(const GroupModel& groups, IconCache& icons, int i, QTreeWidgetItem* parent);
    // The dragged node of a drag from this tree, -1 for grid rows, -2 for anything else.
    int DraggedNode(const QMimeData* mime) const;

    const GroupModel* groups_ = nullptr;
    QList<QTreeWidgetItem*> items_;
    bool rebuilding_ = false;
    QTreeWidgetItem* changedTo_ = nullptr;
};
