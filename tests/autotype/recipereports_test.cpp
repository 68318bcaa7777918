/*
 * Checks how RecipeReports keeps a list of reports, each holding a site, its joined texts and a
 * recipe. Insert looks at the selection and the modify flag to choose between appending,
 * overwriting or adding nothing. Shown and Differs read the selected report back. Delete, Save and
 * Open keep the list and its remembered file in step. Sites reads each report's first sub-item so
 * that lists compare as plain text.
 */
#include "autotype/recipereports.h"
#include "autotype/reportlistfile.h"
#include "crypto/tencodedstream.h"

#include "qtprint.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Editor = RecipeReports::Editor;
using Insert = RecipeReports::InsertResult;

QStringList Sites(const RecipeReports& r)
{
    QStringList s;
    for (const ListViewItem& item : r.Reports())
        s << item.SubItems.value(0);
    return s;
}

TEST(RecipeReportsTest, InsertAppendsModifiesOrAddsNothingAsTheModeSays)
{
    RecipeReports r;
    EXPECT_EQ(r.Insert({{"a"}, "", "tab-1-"}), Insert::Nothing);     // no site
    EXPECT_EQ(r.Insert({{"a"}, "uno", ""}), Insert::Nothing);        // no recipe
    // An empty site or recipe adds nothing. The first report in an empty list is appended with its
    // texts joined by dashes, a blank caption and image 67.
    EXPECT_EQ(r.Insert({{"a", "b"}, "uno", "tab-1-"}), Insert::Appended);
    EXPECT_EQ(r.Reports()[0].SubItems, QStringList({"uno", "a-b-", "tab-1-"}));
    EXPECT_EQ(r.Reports()[0].Caption, " ");
    EXPECT_EQ(r.Reports()[0].ImageIndex, 67);
    // A list that holds reports and none selected: nothing is added.
    EXPECT_EQ(r.Insert({{}, "due", "enter-1-"}), Insert::Nothing);
    r.Select(0);
    // With a selection, an identical editor adds nothing, and a differing one is appended rather
    // than written over the selection.
    EXPECT_EQ(r.Insert({{"a", "b"}, "uno", "tab-1-"}), Insert::Nothing); // same as the selected one
    EXPECT_EQ(r.Insert({{}, "due", "enter-1-"}), Insert::Appended);      // differs: a new report
    r.Select(1);
    // StartModify makes the next insert overwrite the selected report, and that insert clears the
    // flag.
    r.StartModify();
    EXPECT_TRUE(r.Modifying());
    EXPECT_EQ(r.Insert({{"x"}, "tre", "enter-2-"}), Insert::Overwritten);
    EXPECT_FALSE(r.Modifying());
    EXPECT_EQ(Sites(r), QStringList({"uno", "tre"}));
}

TEST(RecipeReportsTest, ATextLineHoldingADashIsRefused)
{
    RecipeReports r;
    int line = -1;
    // The index of the first text line holding a dash is reported, and the list stays empty.
    EXPECT_EQ(r.Insert({{"ok", "a-b"}, "uno", "testo-1-"}, &line), Insert::DashInText);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(r.Count(), 0);
}

TEST(RecipeReportsTest, TheSelectedReportComesBackAsTheEditorShowsIt)
{
    RecipeReports r;
    ASSERT_EQ(r.Insert({{"a", "", "c"}, "uno", "-tab-1-"}), Insert::Appended);
    // Shown returns an empty editor while nothing is selected.
    EXPECT_TRUE(r.Shown().site.isEmpty());
    r.Select(0);
    const Editor e = r.Shown();
    EXPECT_EQ(e.texts, QStringList({"a", "", "c"}));
    EXPECT_EQ(e.site, "uno");
    EXPECT_EQ(e.recipe, "-tab-1-");
    EXPECT_FALSE(r.Differs(e));
    EXPECT_TRUE(r.Differs({{"a", "", "c"}, "uno", "-tab-2-"}));
    // The text lines are compared one by one, so dropping the empty middle line counts as a
    // change.
    EXPECT_TRUE(r.Differs({{"a", "c"}, "uno", "-tab-1-"}));
}

TEST(RecipeReportsTest, DeletingTheLastReportForgetsTheFile)
{
    QTemporaryDir dir;
    RecipeReports r;
    r.Insert({{}, "uno", "tab-1-"});
    r.Select(0);
    r.Insert({{}, "due", "tab-1-"});
    r.Select(0);
    r.Insert({{}, "tre", "tab-1-"});
    ASSERT_TRUE(r.Save(dir.filePath("a.lst")));
    EXPECT_EQ(r.OpenFile(), dir.filePath("a.lst"));
    // Indices 2 and 0 are removed, with 2 given twice, which leaves only "due". The file stays
    // remembered while any report is left.
    r.Delete({2, 0, 2});
    EXPECT_EQ(Sites(r), QStringList({"due"}));
    EXPECT_FALSE(r.OpenFile().isEmpty());
    r.Delete({0});
    EXPECT_EQ(r.Count(), 0);
    EXPECT_TRUE(r.OpenFile().isEmpty());
}

TEST(RecipeReportsTest, OpeningReplacesTheListOnlyWithAWholeFileAndNeverReloadsTheOpenOne)
{
    QTemporaryDir dir;
    const QString good = dir.filePath("buona.lst");
    const QString bad = dir.filePath("rotta.lst");
    ASSERT_TRUE(ReportListFile::Save(good, {RecipeReports::MakeReport({{"t"}, "dal file", "enter-1-"})}));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A sub-item line with no caption before it makes the whole file malformed.
    f.write(TEncodedStream::Scramble("\tsenza titolo\r\n"));
    f.close();

    RecipeReports r;
    r.Insert({{}, "a mano", "tab-1-"});
    QString error;
    // The failed open keeps the hand-made list and remembers no file.
    EXPECT_EQ(r.Open(bad, &error), RecipeReports::OpenResult::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Sites(r), QStringList({"a mano"}));
    EXPECT_TRUE(r.OpenFile().isEmpty());

    EXPECT_EQ(r.Open(good), RecipeReports::OpenResult::Loaded);
    EXPECT_EQ(Sites(r), QStringList({"dal file"}));
    EXPECT_EQ(r.OpenFile(), good);
    // Unsaved changes stay when the open file is chosen again, also by another spelling.
    r.Select(0);
    r.Insert({{}, "nuovo", "tab-1-"});
    EXPECT_EQ(r.Open(dir.path() + "/./buona.lst"), RecipeReports::OpenResult::AlreadyOpen);
    EXPECT_EQ(Sites(r), QStringList({"dal file", "nuovo"}));
}

} // namespace
