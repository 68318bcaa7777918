#pragma once

#include "card/entryrecord.h"

#include <QList>
#include <QString>
#include <QStringList>

// One node of the group tree: its text (the group name) and its depth (0 = top level).
struct GroupNode {
    QString text;
    int depth = 0;
    bool operator==(const GroupNode&) const = default;
};

// The card's groups, positional: a group is the absolute index of its node in tree order
// (depth first, parents before children, the first top-level node 0).
//  - nodes:     the tree as pre-order (text, depth) pairs.
//  - ListBox11: the image index of every node, same order.
//  - ListIndex: the group index of every record, in record order (mirror of field 5; -1 where
//    field 5 is not a number).
// Every change of the tree renumbers the records' group indexes so each keeps its group.
class GroupModel {
public:
    // Icon of the temporary search-result group; no other group may use it.
    static constexpr int kSearchGroupImage = 112;
    static constexpr int kRootImage = 97;

    QList<GroupNode> nodes;
    QList<int> ListBox11;
    QList<int> ListIndex;

    int Count() const { return static_cast<int>(nodes.size()); }
    bool IsValidNode(int i) const { return i >= 0 && i < Count(); }
    // Image index of node i (from ListBox11), or -1 when missing or not a number.
    int ImageOf(int i) const;
    // The last node of i's subtree (i itself when it has no children).
    int SubtreeEnd(int i) const;
    int ParentOf(int i) const; // -1 for a top-level node
    bool IsInSubtree(int node, int root) const;
    bool IsSearchGroup(int i) const { return HasSearchGroup() && i == Count() - 1; }

    // The temporary search-result group: the last top-level node with its image, while the
    // program itself put it there. A card may hold a real group with that image (written by
    // another program); it is an ordinary group, saved like any other.
    bool HasSearchGroup() const;
    // Appends it (replacing an earlier one); returns its index.
    int AddSearchGroup(const QString& text);
    // Removes it when present (before every save and at most actions); true when removed.
    bool RemoveSearchGroup();

    // A new card: the root with the thirteen default groups as its children.
    // names: the root's caption followed by the thirteen group captions (the language
    // table's rows); fewer names fall back to the built-in Italian captions.
    static GroupModel NewCard(const QStringList& names = {});
    static QStringList DefaultNames();
    static QList<int> DefaultImages(); // 97, 0 ... 12

    // ListIndex := field 5 of every record.
    void RebuildListIndex(const QList<EntryRecord>& records);

    // New top-level group, last in tree order; no record is renumbered. Returns its index.
    int AddGroup(const QString& name, int image);
    // New last child of parent (after its existing subtree); records whose group is at or
    // after the new node move up by one. Returns the new node's index, or -1.
    int AddSubgroup(int parent, const QString& name, int image, QList<EntryRecord>& records);
    // Renames node i and sets its image; captions equal to the old name and the group name
    // of the records filed under i take the new name.
    bool ModifyGroup(int i, const QString& name, int image, QList<EntryRecord>& records);
    // Deletes node s with its subtree and every record filed in it; the records of later
    // groups move down by the subtree's size.
    bool DeleteGroup(int s, QList<EntryRecord>& records);
    // Moves node s with its subtree to become the first child of target. Refused when target
    // lies in the subtree, or either is the search-result group. Every record keeps its group.
    // `renumbered`, when given, receives every node's new index by its old one.
    bool MoveGroup(int s, int target, QList<EntryRecord>& records, QList<int>* renumbered = nullptr);
    // Files the given records (by index) under node target.
    bool MoveRecordsToGroup(const QList<int>& recordIndexes, int target, QList<EntryRecord>& records);

    // The tree's text form: one line per node, depth TABs then the text.
    QStringList ToTreeLines() const;
    // Reads the tree's text form: every leading TAB or blank is one level; the first line is
    // top level; a line more than one level deeper than the node before it is an error.
    static bool FromTreeLines(const QStringList& lines, QList<GroupNode>& out, QString* error = nullptr);

    // A group name as the tree can store it: leading blanks and TABs would read back as
    // levels, and line breaks would split the line; both are removed.
    static QString StorableName(const QString& name);

    bool operator==(const GroupModel&) const = default;

private:
    bool searchGroupAdded_ = false; // set by AddSearchGroup, cleared when that group goes

    // Applies newIndex[old] to every record's field 5 and to ListIndex.
    void Renumber(const QList<int>& newIndex, QList<EntryRecord>& records);
};
