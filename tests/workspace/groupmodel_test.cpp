#include "card/groupmodel.h"

#include <gtest/gtest.h>

namespace {

// A tree from its text form; images are 20 + node index so reorders are visible.
GroupModel Tree(const QStringList& lines)
{
    GroupModel m;
    QString error;
    EXPECT_TRUE(GroupModel::FromTreeLines(lines, m.nodes, &error)) << error.toStdString();
    for (int i = 0; i < m.Count(); ++i)
        m.ListBox11.append(20 + i);
    return m;
}

// One record per group, its identifier the group's text: after any change each record must
// still be filed under the node that carries its identifier.
QList<EntryRecord> OnePerGroup(GroupModel& m)
{
    QList<EntryRecord> records;
    for (int i = 0; i < m.Count(); ++i) {
        EntryRecord r;
        r.GroupTag = QStringLiteral(" ");
        r.SetFields(QStringList(EntryRecord::kFieldCount, EntryRecord::Empty()));
        r.SetField(Identifier, m.nodes.at(i).text);
        r.SetField(GroupNodeIndex, QString::number(i));
        r.SetField(GroupName, m.nodes.at(i).text);
        records.append(r);
    }
    m.RebuildListIndex(records);
    return records;
}

void ExpectRecordsInTheirGroups(const GroupModel& m, const QList<EntryRecord>& records)
{
    ASSERT_EQ(m.ListIndex.size(), records.size());
    for (int r = 0; r < records.size(); ++r) {
        const int g = records[r].GroupIndex();
        ASSERT_TRUE(m.IsValidNode(g)) << r;
        EXPECT_EQ(m.nodes[g].text, records[r].Field(Identifier)) << "record " << r;
        EXPECT_EQ(m.ListIndex[r], records[r].GroupIndex());
    }
}

QStringList Texts(const GroupModel& m)
{
    QStringList t;
    for (const auto& n : m.nodes)
        t.append(QString(n.depth, QLatin1Char('.')) + n.text);
    return t;
}

// R
//   A
//     A1
//     A2
//   B
//   C
//   D
//   E
const QStringList kSample{"R", "\tA", "\t\tA1", "\t\tA2", "\tB", "\tC", "\tD", "\tE"};

} // namespace

TEST(GroupModel, NewCardHasRootAndThirteenDefaultGroups)
{
    const GroupModel m = GroupModel::NewCard();
    ASSERT_EQ(m.Count(), 14);
    EXPECT_EQ(m.nodes[0], (GroupNode{"Root", 0}));
    EXPECT_EQ(m.nodes[1], (GroupNode{"Computer", 1}));
    EXPECT_EQ(m.nodes[13], (GroupNode{"File cifrati", 1}));
    for (int i = 1; i < 14; ++i) {
        EXPECT_EQ(m.nodes[i].depth, 1);
        EXPECT_EQ(m.ImageOf(i), i - 1);
    }
    EXPECT_EQ(m.ImageOf(0), 97);
    EXPECT_TRUE(m.ListIndex.isEmpty());

    QStringList english = GroupModel::DefaultNames();
    english[0] = "Top";
    EXPECT_EQ(GroupModel::NewCard(english).nodes[0].text, "Top");
}

TEST(GroupModel, TreeTextLevels)
{
    QList<GroupNode> nodes;
    QString error;
    // TABs and blanks both count as levels; a shallower line closes the deeper ones.
    ASSERT_TRUE(GroupModel::FromTreeLines({"R", "\tA", " \tA1", "\tB", "S"}, nodes, &error));
    EXPECT_EQ(nodes, (QList<GroupNode>{{"R", 0}, {"A", 1}, {"A1", 2}, {"B", 1}, {"S", 0}}));
    // The first line is top level whatever its indentation.
    ASSERT_TRUE(GroupModel::FromTreeLines({"\t\tR", "\tA"}, nodes));
    EXPECT_EQ(nodes, (QList<GroupNode>{{"R", 0}, {"A", 1}}));
    // Two levels deeper than the node before: rejected with the level and the text.
    const QList<GroupNode> before = nodes;
    EXPECT_FALSE(GroupModel::FromTreeLines({"R", "\t\tDeep"}, nodes, &error));
    EXPECT_TRUE(error.contains("2") && error.contains("Deep")) << error.toStdString();
    EXPECT_EQ(nodes, before);

    // The writer's form reads back to the same tree; a name with a leading blank or a line
    // break is stored without them, so it cannot change the tree's shape.
    GroupModel m = Tree(kSample);
    m.nodes[4].text = " B";
    m.nodes[5].text = "C\r\nx";
    ASSERT_TRUE(GroupModel::FromTreeLines(m.ToTreeLines(), nodes));
    EXPECT_EQ(nodes.size(), 8);
    EXPECT_EQ(nodes[4], (GroupNode{"B", 1}));
    EXPECT_EQ(nodes[5], (GroupNode{"C  x", 1}));
}

TEST(GroupModel, SubtreeQueries)
{
    const GroupModel m = Tree(kSample);
    EXPECT_EQ(m.SubtreeEnd(0), 7);
    EXPECT_EQ(m.SubtreeEnd(1), 3);
    EXPECT_EQ(m.SubtreeEnd(2), 2);
    EXPECT_EQ(m.ParentOf(3), 1);
    EXPECT_EQ(m.ParentOf(0), -1);
    EXPECT_TRUE(m.IsInSubtree(3, 1));
    EXPECT_FALSE(m.IsInSubtree(4, 1));
}

TEST(GroupModel, DeleteSubtreeRemovesItsRecordsAndShiftsTheRest)
{
    GroupModel m = Tree(kSample);
    auto records = OnePerGroup(m);
    EntryRecord stray = records[5]; // a second record in C
    records.append(stray);
    m.RebuildListIndex(records);

    ASSERT_TRUE(m.DeleteGroup(1, records)); // A with A1, A2: K = 3
    EXPECT_EQ(Texts(m), (QStringList{"R", ".B", ".C", ".D", ".E"}));
    EXPECT_EQ(m.ListBox11, (QList<int>{20, 24, 25, 26, 27}));
    ASSERT_EQ(records.size(), 6);
    EXPECT_EQ(records[5].GroupIndex(), 2); // the second C record moved from 5 to 2
    ExpectRecordsInTheirGroups(m, records);

    // Deleting the root deletes every group and every record.
    ASSERT_TRUE(m.DeleteGroup(0, records));
    EXPECT_EQ(m.Count(), 0);
    EXPECT_TRUE(records.isEmpty());
    EXPECT_TRUE(m.ListBox11.isEmpty());
    EXPECT_TRUE(m.ListIndex.isEmpty());
    EXPECT_FALSE(m.DeleteGroup(0, records));
}

TEST(GroupModel, MoveDownPastThreeNodesAndBackRestoresEverything)
{
    GroupModel m = Tree(kSample);
    auto records = OnePerGroup(m);
    const GroupModel original = m;
    const auto originalRecords = records;

    // S = 1 (A, K = 3) onto E = 6 (D): moving down.
    ASSERT_TRUE(m.MoveGroup(1, 6, records));
    EXPECT_EQ(Texts(m), (QStringList{"R", ".B", ".C", ".D", "..A", "...A1", "...A2", ".E"}));
    // Images: 0..S-1, S+1..E-1 outside the subtree, T's line, the subtree, E+1..end.
    EXPECT_EQ(m.ListBox11, (QList<int>{20, 24, 25, 26, 21, 22, 23, 27}));
    // Groups L+1..E move down by K; the subtree now follows T' = E - K = 3.
    EXPECT_EQ(records[4].GroupIndex(), 1); // B: 4 -> 1
    EXPECT_EQ(records[6].GroupIndex(), 3); // D: 6 -> 3
    EXPECT_EQ(records[1].GroupIndex(), 4); // A: 1 -> T' + 1
    EXPECT_EQ(records[3].GroupIndex(), 6); // A2: 3 -> T' + 3
    EXPECT_EQ(records[7].GroupIndex(), 7); // E unchanged
    ExpectRecordsInTheirGroups(m, records);

    // Back up: A (now 4) onto R (0) becomes R's first child again.
    ASSERT_TRUE(m.MoveGroup(4, 0, records));
    EXPECT_EQ(m.nodes, original.nodes);
    EXPECT_EQ(m.ListBox11, original.ListBox11);
    EXPECT_EQ(m.ListIndex, original.ListIndex);
    EXPECT_EQ(records, originalRecords);
}

TEST(GroupModel, MoveUpFollowsTheTable)
{
    GroupModel m = Tree(kSample);
    auto records = OnePerGroup(m);
    // S = 6 (D, K = 1) onto E = 1 (A): lines 0..E-1, T, subtree, E+1..S-1, L+1..end.
    ASSERT_TRUE(m.MoveGroup(6, 1, records));
    EXPECT_EQ(Texts(m), (QStringList{"R", ".A", "..D", "..A1", "..A2", ".B", ".C", ".E"}));
    EXPECT_EQ(m.ListBox11, (QList<int>{20, 21, 26, 22, 23, 24, 25, 27}));
    EXPECT_EQ(records[6].GroupIndex(), 2); // E + 1
    EXPECT_EQ(records[2].GroupIndex(), 3); // groups E+1..S-1 move up by K
    EXPECT_EQ(records[5].GroupIndex(), 6);
    ExpectRecordsInTheirGroups(m, records);
}

TEST(GroupModel, RefusedMoves)
{
    GroupModel m = Tree(kSample);
    auto records = OnePerGroup(m);
    const GroupModel before = m;
    EXPECT_FALSE(m.MoveGroup(1, 1, records)); // onto itself
    EXPECT_FALSE(m.MoveGroup(1, 3, records)); // onto a descendant
    EXPECT_FALSE(m.MoveGroup(1, 99, records));
    const int search = m.AddSearchGroup("Trovati");
    EXPECT_FALSE(m.MoveGroup(1, search, records)); // onto the search-result group
    EXPECT_FALSE(m.MoveGroup(search, 1, records)); // the search-result group itself
    EXPECT_FALSE(m.MoveRecordsToGroup({0}, search, records));
    EXPECT_TRUE(m.RemoveSearchGroup());
    EXPECT_EQ(m, before);
    // A group that only carries the search group's picture is an ordinary group.
    m.ListBox11[7] = GroupModel::kSearchGroupImage;
    EXPECT_FALSE(m.IsSearchGroup(7));
    EXPECT_FALSE(m.RemoveSearchGroup());
    m.ListBox11[7] = before.ListBox11[7];
    EXPECT_EQ(m, before);

    // Onto its own parent: it becomes the parent's first child.
    ASSERT_TRUE(m.MoveGroup(3, 1, records)); // A2 onto A
    EXPECT_EQ(Texts(m).mid(1, 3), (QStringList{".A", "..A2", "..A1"}));
    ExpectRecordsInTheirGroups(m, records);
}

TEST(GroupModel, AddGroupsAndRename)
{
    GroupModel m = Tree(kSample);
    auto records = OnePerGroup(m);

    // A new top-level group is last; nothing is renumbered.
    EXPECT_EQ(m.AddGroup("Z", 40), 8);
    EXPECT_EQ(m.nodes[8], (GroupNode{"Z", 0}));
    EXPECT_EQ(m.ImageOf(8), 40);
    ExpectRecordsInTheirGroups(m, records);

    // A subgroup goes after the parent's whole subtree; later groups move up by one.
    EXPECT_EQ(m.AddSubgroup(1, "A3", 41, records), 4);
    EXPECT_EQ(Texts(m).mid(1, 4), (QStringList{".A", "..A1", "..A2", "..A3"}));
    EXPECT_EQ(m.ImageOf(4), 41);
    EXPECT_EQ(m.ImageOf(5), 24);
    EXPECT_EQ(records[4].GroupIndex(), 5); // B
    ExpectRecordsInTheirGroups(m, records);
    EXPECT_EQ(m.AddSubgroup(-1, "x", 1, records), -1);

    // Rename: captions equal to the old name and the group name of its records follow.
    records[4].GroupTag = "B";
    ASSERT_TRUE(m.ModifyGroup(5, "Bank", 42, records));
    EXPECT_EQ(m.nodes[5].text, "Bank");
    EXPECT_EQ(m.ImageOf(5), 42);
    EXPECT_EQ(records[4].GroupTag, "Bank");
    EXPECT_EQ(records[4].Field(GroupName), "Bank");
    EXPECT_EQ(records[5].Field(GroupName), "C");
}

TEST(GroupModel, MoveRecordsToGroup)
{
    GroupModel m = Tree(kSample);
    auto records = OnePerGroup(m);
    ASSERT_TRUE(m.MoveRecordsToGroup({0, 2, 42}, 5, records));
    EXPECT_EQ(records[0].GroupIndex(), 5);
    EXPECT_EQ(records[2].Field(GroupName), "C");
    EXPECT_EQ(m.ListIndex[2], 5);
    EXPECT_EQ(records[1].GroupIndex(), 1);
}

TEST(GroupModel, RecordsWithoutANumericGroupAreLeftAlone)
{
    GroupModel m = Tree(kSample);
    auto records = OnePerGroup(m);
    records[2].SetField(GroupNodeIndex, "x");
    records[3].SetField(GroupNodeIndex, "99");
    ASSERT_TRUE(m.DeleteGroup(4, records));
    ASSERT_TRUE(m.MoveGroup(1, 5, records));
    EXPECT_EQ(records[2].Field(GroupNodeIndex), "x");
    EXPECT_EQ(records[3].Field(GroupNodeIndex), "99");
}
