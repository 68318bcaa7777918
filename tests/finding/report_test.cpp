// The card report: the rows in clear and through the alphabet, the refusal without an
// alphabet, the wipe, pagination, and the print spool.

#include "crypto/randomsource.h"
#include "workspace/personalalphabet.h"
#include "workspace/printspool.h"
#include "workspace/reportlayout.h"
#include "workspace/workspacefixture.h"
#include "support/testrandomsources.h"

#include <gtest/gtest.h>

#include <numeric>

TEST(ReportRows, ClearAndProtectedRows)
{
    SessionFixture s;
    CardModel card = MakeCard({MakeRecord(s, "Posta", 2, "Internet", "Pw-è 12"), MakeRecord(s, "Banca", 3, "Intranet", "zz99")});
    card.records[1].SetField(UserName, QStringLiteral("anna.b"));

    ReportRows rows;
    ASSERT_EQ(rows.Build(card, s.keys, {1, 0}, ReportRows::Mode::Clear), ReportRows::Outcome::Done);
    ASSERT_EQ(rows.Rows().size(), 2);
    EXPECT_EQ(rows.Rows()[0], (ReportRows::Row{"Banca", "anna.b", "zz99", "01/03/2024 09.08.07", "01/03/2024 09.08.07"}));
    EXPECT_EQ(rows.Rows()[1][2], QStringLiteral("Pw-è 12"));

    // Protected without an alphabet: refused, nothing printed.
    EXPECT_EQ(rows.Build(card, s.keys, {0, 1}, ReportRows::Mode::Protected), ReportRows::Outcome::NoAlphabet);
    EXPECT_TRUE(rows.Rows().isEmpty());

    SeededRandomSource random(5);
    const PersonalAlphabet a = PersonalAlphabet::Random(random, QDate(2024, 1, 1), 7);
    card.Listalfa = *a.Store(QDate(2024, 1, 1));
    ASSERT_EQ(rows.Build(card, s.keys, {0, 1}, ReportRows::Mode::Protected), ReportRows::Outcome::Done);
    EXPECT_EQ(rows.Rows()[0][0], QStringLiteral("Posta")) << "identifiers stay in clear";
    EXPECT_EQ(rows.Rows()[0][2], a.Map(u"Pw-è 12"));
    EXPECT_TRUE(rows.Rows()[0][2].contains(QStringLiteral("-è "))) << "punctuation, accents and blanks kept";
    EXPECT_EQ(rows.Rows()[1][1], a.Map(u"anna.b"));
    EXPECT_EQ(rows.Rows()[1][3], QStringLiteral("01/03/2024 09.08.07"));

    // A damaged password prints as "----"; the others print.
    card.records[0].SetField(Password, QStringLiteral("@@@"));
    ASSERT_EQ(rows.Build(card, s.keys, {0, 1}, ReportRows::Mode::Clear), ReportRows::Outcome::Done);
    EXPECT_EQ(rows.Rows()[0][2], QStringLiteral("----"));
    EXPECT_EQ(rows.Unreadable(), 1);
    rows.Wipe();
    EXPECT_TRUE(rows.Rows().isEmpty());
}

TEST(ReportLayout, EveryRowOnSomePageInOrder)
{
    struct Case {
        QList<int> lines;
        int perPage;
        QList<int> counts; // rows per page
    } cases[] = {
        {{}, 10, {0}},
        {{1, 1, 1}, 10, {3}},
        {QList<int>(25, 1), 10, {10, 10, 5}},
        {{3, 3, 3, 2}, 10, {3, 1}}, // a row that does not fit whole moves to the next page
        {{1, 25, 1}, 10, {1, 1, 1}}, // a row taller than a page gets a page of its own
        {{0, 0}, 1, {1, 1}},         // every row takes at least one line
    };
    for (const Case& c : cases) {
        const QList<ReportLayout::Page> pages = ReportLayout::Paginate(c.lines, c.perPage);
        QList<int> counts;
        int next = 0;
        for (const ReportLayout::Page& p : pages) {
            EXPECT_EQ(p.first, next) << "rows follow on without a gap";
            next += p.count;
            counts.append(p.count);
        }
        EXPECT_EQ(next, c.lines.size());
        EXPECT_EQ(counts, c.counts);
    }
}

TEST(PrintSpool, RemovesOnlyItsOwnFilesAndClearsTextClipboard)
{
    QTemporaryDir dir;
    const QString own = dir.filePath(QStringLiteral("preview.pdf"));
    const QString other = dir.filePath(QStringLiteral("someone-elses-job"));
    for (const QString& f : {own, other}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    MemoryClipboard clipboard;
    clipboard.OtherCopies(QStringLiteral("copied text"));
    PrintSpool spool;
    spool.Track(own);
    EXPECT_TRUE(spool.Clear(clipboard));
    EXPECT_FALSE(QFile::exists(own));
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_FALSE(clipboard.HoldsText());
    EXPECT_TRUE(spool.Tracked().isEmpty());
}
