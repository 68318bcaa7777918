#include "card/recentcards.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// The configuration text with the seventeen recent lines "Reserved" and the files that exist.
struct Conf {
    QStringList lines;
    QSet<QString> files;
    // The existence check reads files at call time, so a test adds a path to files before the call
    // that must see it.
    RecentCards recent{[this](const QString& path) { return files.contains(path); }};

    Conf()
    {
        for (int i = 0; i < 162; ++i)
            lines << QStringLiteral("line %1").arg(i);
        // Seventeen lines: 101 to 115 for cards, 116 for the current card, 117 for the counter;
        // "Reserved" marks a line not yet in use.
        for (int i = 101; i <= 117; ++i)
            lines[i] = QStringLiteral("Reserved");
    }
    void Set(int line, const QString& text) { lines[line] = text; }
    // One path per number, e.g. Card(3) is "/c/carta3.tlq"; it only has to be in files, not on
    // disk.
    QString Card(int n) { return QStringLiteral("/c/carta%1.tlq").arg(n); }
};

TEST(RecentCards, FirstOpenWithAnEmptyList)
{
    Conf c;
    c.files << c.Card(1);
    c.recent.BuildRecentMenu(c.lines);
    bool hit = true;
    // hit starts true so the call must write it; it comes back false because the card was not
    // listed before.
    const RecentCards::Menu menu = c.recent.NoteOpenedCard(c.lines, c.Card(1), &hit);
    EXPECT_FALSE(hit);
    EXPECT_EQ(c.lines[101], QStringLiteral("01 ") + c.Card(1));
    EXPECT_EQ(c.lines[102], QStringLiteral("Reserved"));
    // The current-card line gets count 00 while the list slot gets 01.
    EXPECT_EQ(c.lines[116], QStringLiteral("00 ") + c.Card(1));
    // The counter starts from the Reserved line and becomes 01 after this one open;
    // BuildRecentMenu did not move it.
    EXPECT_EQ(c.lines[117], QStringLiteral("01 NorvellaRecentListCount"));
    EXPECT_EQ(c.lines[100], QStringLiteral("line 100"));
    EXPECT_EQ(c.lines[118], QStringLiteral("line 118"));
    EXPECT_TRUE(menu.rebuilt);
}

TEST(RecentCards, ElevenOpensStopTheCountAtTen)
{
    Conf c;
    c.files << c.Card(1);
    c.recent.BuildRecentMenu(c.lines);
    // Eleven opens of one card: its count stops at 10 while the change counter goes on to 11.
    for (int i = 0; i < 11; ++i)
        c.recent.NoteOpenedCard(c.lines, c.Card(1));
    EXPECT_EQ(c.lines[101], QStringLiteral("10 ") + c.Card(1));
    EXPECT_EQ(c.lines[102], QStringLiteral("Reserved"));
    EXPECT_EQ(c.lines[117], QStringLiteral("11 NorvellaRecentListCount"));
}

TEST(RecentCards, MenuShowsTheCurrentCardFirstThenByCountAndEachFileOnce)
{
    Conf c;
    for (int i = 1; i <= 4; ++i)
        c.files << c.Card(i);
    c.Set(101, QStringLiteral("02 ") + c.Card(1));
    c.Set(102, QStringLiteral("05 ") + c.Card(2));
    c.Set(103, QStringLiteral("05 ") + c.Card(3));  // equal counts keep their line order
    c.Set(104, QStringLiteral("07 ") + c.Card(1));  // a second line naming the same file
    c.Set(105, QStringLiteral("09 /c/sparita.tlq")); // gone
    c.Set(106, QStringLiteral("03 ") + c.Card(4));
    c.Set(116, QStringLiteral("00 ") + c.Card(4));
    // Expected: card 4 first as the current card, then cards 2 and 3 (count 5) in line order, then
    // card 1 (count 2); the gone file is left out.
    const RecentCards::Menu menu = c.recent.BuildRecentMenu(c.lines);
    ASSERT_TRUE(menu.rebuilt);
    // Card 1 is taken once, from its first line (count 2).
    EXPECT_EQ(menu.items, QStringList({c.Card(4), c.Card(2), c.Card(3), c.Card(1)}));
}

TEST(RecentCards, WithNoListedFileTheMenuKeepsItsItems)
{
    Conf c;
    c.Set(101, QStringLiteral("04 /c/sparita.tlq"));
    // The only listed file is gone, so rebuilt is false and the caller keeps the items the menu
    // had.
    EXPECT_FALSE(c.recent.BuildRecentMenu(c.lines).rebuilt);
}

TEST(RecentCards, TidyUpDropsGoneFilesAndSortsByCount)
{
    Conf c;
    c.files << c.Card(1) << c.Card(2);
    c.Set(101, QStringLiteral("02 ") + c.Card(1));
    c.Set(102, QStringLiteral("08 /c/sparita.tlq"));
    c.Set(103, QStringLiteral("06 ") + c.Card(2));
    c.Set(116, QStringLiteral("00 /c/sparita.tlq"));
    c.Set(117, QStringLiteral("04 NorvellaRecentListCount"));
    // True means the lines were rewritten: card 2 (6) before card 1 (2), the gone file dropped and
    // its slot set back to Reserved.
    ASSERT_TRUE(c.recent.TidyRecentList(c.lines));
    EXPECT_EQ(c.lines[101], QStringLiteral("06 ") + c.Card(2));
    EXPECT_EQ(c.lines[102], QStringLiteral("02 ") + c.Card(1));
    EXPECT_EQ(c.lines[103], QStringLiteral("Reserved"));
    // The gone current card gives way to the most used one.
    EXPECT_EQ(c.lines[116], QStringLiteral("06 ") + c.Card(2));
    EXPECT_EQ(c.lines[117], QStringLiteral("04 NorvellaRecentListCount"));
}

TEST(RecentCards, TheFifteenthChangeCutsTheListDownToFiveCards)
{
    Conf c;
    for (int i = 0; i < 8; ++i) {
        c.files << c.Card(i);
        // Cards 0 to 7 get counts 1 to 8, so the five most used are cards 7 down to 3.
        c.Set(101 + i, RecentCards::Line(i + 1, c.Card(i)));
    }
    c.Set(116, QStringLiteral("00 ") + c.Card(0));
    // Counter 15 makes the tidy cut: the five highest counts stay, each reset to 01, the other
    // slots become Reserved and the counter goes back to 01; the current line stays though card 0
    // leaves the list.
    c.Set(117, QStringLiteral("15 NorvellaRecentListCount"));
    ASSERT_TRUE(c.recent.TidyRecentList(c.lines));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(c.lines[101 + i], QStringLiteral("01 ") + c.Card(7 - i));
    for (int i = 106; i <= 115; ++i)
        EXPECT_EQ(c.lines[i], QStringLiteral("Reserved")) << i;
    EXPECT_EQ(c.lines[116], QStringLiteral("00 ") + c.Card(0));
    EXPECT_EQ(c.lines[117], QStringLiteral("01 NorvellaRecentListCount"));
}

TEST(RecentCards, TidyUpOfAMalformedLineChangesNothing)
{
    Conf c;
    c.files << c.Card(1) << c.Card(2);
    // A count that is not a number makes the tidy give up: it returns false and every line, the
    // valid one at 102 included, stays as it was.
    c.Set(101, QStringLiteral("xx ") + c.Card(1));
    c.Set(102, QStringLiteral("03 ") + c.Card(2));
    const QStringList before = c.lines;
    EXPECT_FALSE(c.recent.TidyRecentList(c.lines));
    EXPECT_EQ(c.lines, before);
}

TEST(RecentCards, SavedUnderANewNameTheCardIsAddedOnceAndTheListRebuilt)
{
    Conf c;
    c.files << c.Card(1) << c.Card(2) << c.Card(9);
    // A gone file in the first slot, a malformed line and a card listed already.
    c.Set(101, QStringLiteral("04 /c/sparita.tlq"));
    c.Set(102, QStringLiteral("xx ") + c.Card(2));
    c.Set(103, QStringLiteral("03 ") + c.Card(1));
    c.recent.BuildRecentMenu(c.lines);
    // Adding the same card twice writes it once, yet the counter reaches 02, one step per call.
    c.recent.AddRecentCard(c.lines, c.Card(9));
    c.recent.AddRecentCard(c.lines, c.Card(9));
    // The new line goes after the listed ones; a listed card there keeps its line, and the slot
    // of the gone file takes the new one. Nothing else moves.
    EXPECT_EQ(c.lines[101], QStringLiteral("01 ") + c.Card(9));
    EXPECT_EQ(c.lines[102], QStringLiteral("xx ") + c.Card(2));
    EXPECT_EQ(c.lines[103], QStringLiteral("03 ") + c.Card(1));
    EXPECT_EQ(c.lines[104], QStringLiteral("Reserved"));
    EXPECT_EQ(c.lines[116], QStringLiteral("00 ") + c.Card(9));
    EXPECT_EQ(c.lines[117], QStringLiteral("02 NorvellaRecentListCount"));
}

TEST(RecentCards, AfterATidyUpTheNewCardTakesTheLineAfterTheListedOnes)
{
    Conf c;
    c.files << c.Card(1) << c.Card(2) << c.Card(3) << c.Card(9);
    // Unsorted counts: the lines stay where they are, the new card goes to line 104.
    c.Set(101, QStringLiteral("02 ") + c.Card(1));
    c.Set(102, QStringLiteral("07 ") + c.Card(2));
    c.Set(103, QStringLiteral("01 ") + c.Card(3));
    c.Set(116, QStringLiteral("00 ") + c.Card(1));
    c.recent.BuildRecentMenu(c.lines);
    // The returned menu lists the new card first because it is now the current card.
    const auto menu = c.recent.AddRecentCard(c.lines, c.Card(9));
    EXPECT_EQ(c.lines.mid(101, 5), (QStringList{QStringLiteral("02 ") + c.Card(1), QStringLiteral("07 ") + c.Card(2),
                                                QStringLiteral("01 ") + c.Card(3), QStringLiteral("01 ") + c.Card(9),
                                                QStringLiteral("Reserved")}));
    EXPECT_EQ(c.lines[116], QStringLiteral("00 ") + c.Card(9));
    EXPECT_EQ(menu.items.first(), c.Card(9));
}

TEST(RecentCards, AFullListMakesRoomByDroppingTheLeastUsed)
{
    Conf c;
    for (int i = 0; i < 15; ++i) {
        c.files << c.Card(i);
        // Cards 0 to 13 get count 5 and card 14 count 2, filling all fifteen slots 101 to 115.
        c.Set(101 + i, RecentCards::Line(i < 14 ? 5 : 2, c.Card(i)));
    }
    c.files << c.Card(99);
    c.recent.BuildRecentMenu(c.lines);
    c.recent.AddRecentCard(c.lines, c.Card(99));
    EXPECT_EQ(c.lines[114], QStringLiteral("05 ") + c.Card(13));
    EXPECT_EQ(c.lines[115], QStringLiteral("01 ") + c.Card(99));
    for (int i = 101; i <= 115; ++i)
        EXPECT_NE(c.lines[i], QStringLiteral("02 ") + c.Card(14));
}

} // namespace
