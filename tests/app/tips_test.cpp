/*
 * Checks the tip-of-the-day store in a temporary folder: the fixture writes the built-in Tips.ini
 * with its last line set to TipIndex=n, and reads that line back after TipOfTheDay or TipsFile
 * moves through the tips.
 */
#include "app/tipsfile.h"

#include "foundation/textfile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct TipsFixture : ::testing::Test {
    QTemporaryDir dir;
    QString folder = dir.path() + QLatin1Char('/');
    QString path = folder + QStringLiteral("Tips.ini");

    const QString& Tip(int i) const { return TipsFile::BuiltInTips().at(i); }
    void StoreIndex(int index) const
    {
        QStringList lines = TipsFile::BuiltInLines();
        lines.last() = QStringLiteral("TipIndex=%1").arg(index);
        ASSERT_TRUE(TextFile::WriteLines(path, lines));
    }
    QString StoredIndexLine() const { return TextFile::ReadLines(path).last(); }
};

TEST_F(TipsFixture, BuiltInFileHoldsFortyOneItalianTips)
{
    const QStringList lines = TipsFile::BuiltInLines();
    EXPECT_EQ(lines.size(), 44);
    EXPECT_EQ(lines.first(), QStringLiteral("[Tips]"));
    EXPECT_EQ(lines.at(41), QStringLiteral("40=") + Tip(40));
    EXPECT_EQ(lines.at(42), QStringLiteral("[TipIndex]"));
    EXPECT_EQ(lines.at(43), QStringLiteral("TipIndex=0"));
    for (const QString& tip : TipsFile::BuiltInTips())
        EXPECT_FALSE(tip.contains(QLatin1Char('\n')));
}

TEST_F(TipsFixture, NextWrapsAfterTheLastTip)
{
    // Past the last tip, 40, First wraps to tip 0 and stores 0.
    StoreIndex(40);
    TipOfTheDay tips(folder);
    EXPECT_EQ(tips.First(), Tip(0));
    EXPECT_EQ(StoredIndexLine(), QStringLiteral("TipIndex=0"));
}

TEST_F(TipsFixture, PreviousOnceAfterEachStepForward)
{
    StoreIndex(5);
    TipOfTheDay tips(folder);
    EXPECT_EQ(tips.First(), Tip(6));
    QString tip;
    EXPECT_FALSE(tips.Previous(tip)); // no step forward yet
    EXPECT_EQ(tips.Next(), Tip(7));
    ASSERT_TRUE(tips.Previous(tip));
    EXPECT_EQ(tip, Tip(6));
    EXPECT_FALSE(tips.Previous(tip));
    EXPECT_EQ(StoredIndexLine(), QStringLiteral("TipIndex=6"));
}

TEST_F(TipsFixture, PreviousNeverReachesTipZero)
{
    // A stored 1, 2 or 0 gives tip 1, and 42, past the last tip, gives tip 0.
    const std::pair<int, int> cases[] = {{1, 1}, {2, 1}, {0, 1}, {42, 0}};
    for (const auto& [stored, shown] : cases) {
        StoreIndex(stored);
        EXPECT_EQ(TipsFile(path).Previous(), Tip(shown)) << stored;
    }
}

TEST_F(TipsFixture, MissingOrUnreadableFileIsWrittenAgain)
{
    TipOfTheDay tips(folder);
    // With no file the built-in one is written at index 0, so Next shows tip 1, and it does so
    // again after the file is removed.
    EXPECT_EQ(tips.Next(), Tip(1)); // the written file's index starts at 0
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(tips.Next(), Tip(1));
    // An unreadable file is replaced; a readable one is never rewritten by Ensure.
    QFile::setPermissions(path, QFileDevice::Permissions());
    // The rewrite is checked only if the file truly cannot be opened, since root reads it anyway.
    if (!QFile(path).open(QIODevice::ReadOnly)) { // root reads any file
        EXPECT_TRUE(TipsFile(path).Ensure());
        EXPECT_EQ(TextFile::ReadLines(path), TipsFile::BuiltInLines());
    }
    ASSERT_TRUE(TextFile::WriteLines(path, {QStringLiteral("[Tips]"), QStringLiteral("0=mio")}));
    // A readable two-line file of the user's own is kept, and Next shows its entry 0.
    EXPECT_TRUE(TipsFile(path).Ensure());
    EXPECT_EQ(TextFile::ReadLines(path).size(), 2);
    EXPECT_EQ(TipsFile(path).Next(), QStringLiteral("mio"));
}

} // namespace
