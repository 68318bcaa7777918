/*
 * Keeps the group tree as a flat list of nodes in tree order, each with a depth, so a node's
 * subtree is the run of deeper nodes right after it and its parent is the nearest shallower node
 * before it. ListBox11 holds one image per node position and is padded with 0 wherever it falls
 * short of the nodes. Records name their group by absolute node index in field 5, so every
 * insertion, deletion or move builds a map from old to new indexes, and Renumber rewrites the
 * records and rebuilds ListIndex. An optional search group sits last at depth 0 with
 * kSearchGroupImage and is kept out of moves.
 */
#include "card/groupmodel.h"

#include <algorithm>

namespace {

// A tab and a space each count as one level when tree lines are read, and both are stripped from
// the start of a name.
bool IsLevelChar(QChar c) { return c == QLatin1Char('\t') || c == QLatin1Char(' '); }

} // namespace

int GroupModel::ImageOf(int i) const
{
    return i >= 0 && i < ListBox11.size() ? ListBox11.at(i) : -1;
}

// Example: with depths [0,1,2,1], SubtreeEnd(1) is 2, because node 2 is deeper than node 1 and
// node 3 is not.
int GroupModel::SubtreeEnd(int i) const
{
    if (!IsValidNode(i))
        return -1;
    int last = i;
    while (last + 1 < Count() && nodes.at(last + 1).depth > nodes.at(i).depth)
        ++last;
    return last;
}

// The root at index 0 has depth 0, so no node is shallower and it gets -1.
int GroupModel::ParentOf(int i) const
{
    if (!IsValidNode(i))
        return -1;
    for (int p = i - 1; p >= 0; --p)
        if (nodes.at(p).depth < nodes.at(i).depth)
            return p;
    return -1;
}

bool GroupModel::IsInSubtree(int node, int root) const
{
    return IsValidNode(root) && node >= root && node <= SubtreeEnd(root);
}

QStringList GroupModel::DefaultNames()
{
    return {QStringLiteral("Root"),      QStringLiteral("Computer"),     QStringLiteral("Internet"),
            QStringLiteral("Intranet"),  QStringLiteral("Rete"),         QStringLiteral("Programmi"),
            QStringLiteral("eMail"),     QStringLiteral("Chat"),         QStringLiteral("Ufficio"),
            QStringLiteral("Scuola"),    QStringLiteral("Banca"),        QStringLiteral("Posta"),
            QStringLiteral("Servizi vari"), QStringLiteral("File cifrati")};
}

QList<int> GroupModel::DefaultImages()
{
    // kRootImage goes to the root, then images 0 to 12 go to the thirteen default groups, one for
    // each name after "Root".
    QList<int> images{kRootImage};
    for (int i = 0; i <= 12; ++i)
        images.append(i);
    return images;
}

GroupModel GroupModel::NewCard(const QStringList& names)
{
    const QStringList defaults = DefaultNames();
    GroupModel m;
    // Each default node takes the caller's name at its position when there is one. The root is
    // depth 0 and every other node is depth 1 under it.
    for (int i = 0; i < defaults.size(); ++i) {
        const QString text = i < names.size() ? names.at(i) : defaults.at(i);
        m.nodes.append({StorableName(text), i == 0 ? 0 : 1});
    }
    m.ListBox11 = DefaultImages();
    return m;
}

bool GroupModel::HasSearchGroup() const
{
    // The flag alone is not enough, so all checks must hold. Otherwise a later edit that leaves
    // another node last would have that node removed as the search group.
    return searchGroupAdded_ && !ListBox11.isEmpty() && ListBox11.constLast() == kSearchGroupImage && !nodes.isEmpty()
        && nodes.constLast().depth == 0;
}

int GroupModel::AddSearchGroup(const QString& text)
{
    // Removing first keeps at most one search group, and it is always the last node.
    RemoveSearchGroup();
    const int node = AddGroup(StorableName(text), kSearchGroupImage);
    searchGroupAdded_ = true;
    return node;
}

bool GroupModel::RemoveSearchGroup()
{
    if (!HasSearchGroup())
        return false;
    nodes.removeLast();
    ListBox11.removeLast();
    searchGroupAdded_ = false;
    return true;
}

void GroupModel::RebuildListIndex(const QList<EntryRecord>& records)
{
    ListIndex.clear();
    ListIndex.reserve(records.size());
    for (const EntryRecord& r : records)
        ListIndex.append(r.GroupIndex());
}

void GroupModel::Renumber(const QList<int>& newIndex, QList<EntryRecord>& records)
{
    // Only records whose group actually moves are written, so the others keep their shared text.
    // Records whose field 5 is not a number or is out of range are left as they are.
    for (EntryRecord& r : records) {
        const int g = r.GroupIndex();
        if (g >= 0 && g < newIndex.size() && newIndex.at(g) != g)
            r.SetField(GroupNodeIndex, QString::number(newIndex.at(g)));
    }
    RebuildListIndex(records);
}

int GroupModel::AddGroup(const QString& name, int image)
{
    nodes.append({StorableName(name), 0});
    // ListBox11 is padded so the image lands at the new node's position even when the list was
    // shorter.
    while (ListBox11.size() < nodes.size() - 1)
        ListBox11.append(0);
    ListBox11.append(image);
    return Count() - 1;
}

int GroupModel::AddSubgroup(int parent, const QString& name, int image, QList<EntryRecord>& records)
{
    if (!IsValidNode(parent))
        return -1;
    // The new node goes after the parent's whole subtree, as its last child. Example: with depths
    // [0,1,2,1], AddSubgroup(1) gives n = 3, so old node 3 becomes 4 and its records are rewritten
    // to 4.
    const int n = SubtreeEnd(parent) + 1;
    QList<int> newIndex(Count());
    for (int i = 0; i < Count(); ++i)
        newIndex[i] = i >= n ? i + 1 : i;
    nodes.insert(n, {StorableName(name), nodes.at(parent).depth + 1});
    while (ListBox11.size() < n)
        ListBox11.append(0);
    ListBox11.insert(n, image);
    Renumber(newIndex, records);
    return n;
}

bool GroupModel::ModifyGroup(int i, const QString& name, int image, QList<EntryRecord>& records)
{
    if (!IsValidNode(i))
        return false;
    // The old name is kept so captions that matched it follow the rename. Field 6 changes only for
    // records filed under node i.
    const QString oldName = nodes.at(i).text;
    const QString newName = StorableName(name);
    nodes[i].text = newName;
    while (ListBox11.size() <= i)
        ListBox11.append(0);
    ListBox11[i] = image;
    for (EntryRecord& r : records) {
        if (r.GroupTag == oldName)
            r.GroupTag = newName;
        if (r.GroupIndex() == i)
            r.SetField(GroupName, newName);
    }
    return true;
}

bool GroupModel::DeleteGroup(int s, QList<EntryRecord>& records)
{
    if (!IsValidNode(s))
        return false;
    if (IsSearchGroup(s))
        searchGroupAdded_ = false;
    const int l = SubtreeEnd(s);
    // Example: s=1 and l=2 give k=2, and old node 3 becomes 1. Records in the removed range are
    // erased before the renumbering.
    const int k = l - s + 1;
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [&](const EntryRecord& r) {
                                     const int g = r.GroupIndex();
                                     return g >= s && g <= l;
                                 }),
                  records.end());
    QList<int> newIndex(Count());
    for (int i = 0; i < Count(); ++i)
        newIndex[i] = i > l ? i - k : i;
    nodes.remove(s, k);
    // ListBox11 may be shorter than the nodes, so the removal is clipped to its size.
    if (s < ListBox11.size())
        ListBox11.remove(s, std::min<qsizetype>(k, ListBox11.size() - s));
    Renumber(newIndex, records);
    return true;
}

bool GroupModel::MoveGroup(int s, int target, QList<EntryRecord>& records, QList<int>* renumbered)
{
    // IsInSubtree(target, s) also rejects target == s, so a group can never move under itself or
    // one of its descendants.
    if (!IsValidNode(s) || !IsValidNode(target) || IsInSubtree(target, s) || IsSearchGroup(s)
        || IsSearchGroup(target))
        return false;
    const int l = SubtreeEnd(s);

    // The order of the old indexes after the move: the subtree right after the target.
    QList<int> order;
    order.reserve(Count());
    // Example: with s=1, l=2, target=3 and four nodes, the order is 0,3,1,2, so newIndex maps 3→1,
    // 1→2 and 2→3. The subtree becomes the target's first child.
    for (int i = 0; i < Count(); ++i) {
        if (i >= s && i <= l)
            continue;
        order.append(i);
        if (i == target)
            for (int j = s; j <= l; ++j)
                order.append(j);
    }

    // The shift puts the moved root one level below the target and keeps the depths within its
    // subtree in step. Example: a target at depth 0 and s at depth 2 give -1.
    const int shift = nodes.at(target).depth + 1 - nodes.at(s).depth;
    QList<GroupNode> newNodes;
    QList<int> newImages;
    QList<int> newIndex(Count());
    newNodes.reserve(Count());
    for (int pos = 0; pos < order.size(); ++pos) {
        const int old = order.at(pos);
        GroupNode node = nodes.at(old);
        if (old >= s && old <= l)
            node.depth += shift;
        newNodes.append(node);
        newImages.append(old < ListBox11.size() ? ListBox11.at(old) : 0);
        newIndex[old] = pos;
    }
    nodes = newNodes;
    // Image lines past the nodes (none in a sound card) stay at the end.
    for (int i = Count(); i < ListBox11.size(); ++i)
        newImages.append(ListBox11.at(i));
    ListBox11 = newImages;
    Renumber(newIndex, records);
    if (renumbered)
        *renumbered = newIndex;
    return true;
}

bool GroupModel::MoveRecordsToGroup(const QList<int>& recordIndexes, int target, QList<EntryRecord>& records)
{
    if (!IsValidNode(target) || IsSearchGroup(target))
        return false;
    // Out-of-range indexes are skipped. Both field 5 and field 6 are set, so a record's group name
    // follows its new node.
    for (int r : recordIndexes) {
        if (r < 0 || r >= records.size())
            continue;
        records[r].SetField(GroupNodeIndex, QString::number(target));
        records[r].SetField(GroupName, nodes.at(target).text);
    }
    RebuildListIndex(records);
    return true;
}

QStringList GroupModel::ToTreeLines() const
{
    QStringList lines;
    lines.reserve(nodes.size());
    for (const GroupNode& n : nodes)
        lines.append(QString(n.depth, QLatin1Char('\t')) + StorableName(n.text));
    return lines;
}

bool GroupModel::FromTreeLines(const QStringList& lines, QList<GroupNode>& out, QString* error)
{
    QList<GroupNode> result;
    result.reserve(lines.size());
    for (const QString& line : lines) {
        int level = 0;
        while (level < line.size() && IsLevelChar(line.at(level)))
            ++level;
        const QString text = line.mid(level);
        // The first line is always depth 0, whatever its indent.
        if (result.isEmpty()) {
            result.append({text, 0});
            continue;
        }
        const int previous = result.last().depth;
        // A line may go at most one level deeper than the line before it, but any number of levels
        // shallower. On failure `out` is left untouched.
        if (level > previous + 1) {
            if (error)
                *error = QStringLiteral("Invalid level (%1) for item \"%2\"").arg(level).arg(text);
            return false;
        }
        result.append({text, level});
    }
    out = std::move(result);
    return true;
}

QString GroupModel::StorableName(const QString& name)
{
    QString text = name;
    // Line breaks become spaces so a name stays on one tree line. Leading tabs and spaces would
    // read back as levels, so they are dropped; trailing blanks stay.
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    int start = 0;
    while (start < text.size() && IsLevelChar(text.at(start)))
        ++start;
    return text.mid(start);
}
