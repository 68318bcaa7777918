/*
 * Tests GeneratedPasswordAnalysis. It splits a generated password into five character classes and
 * keeps running tallies across calls. Each analysis reports per-class presence and counts, and
 * whether the ticked classes were covered. It also reports Complete and Incomplete totals, which
 * persist until ResetStatistics. The static helpers map a set of ticked classes to a candidate
 * list and a code, and read position codes. UpdatePrecision accumulates the share of checked
 * passwords that were not flagged.
 */
#include "secureinput/generatedpasswordanalysis.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Turns 1-based class numbers into CharacterClasses flags: {1, 3} sets index 0 and index 2.
constexpr CharacterClasses Classes(std::initializer_list<int> ticked)
{
    CharacterClasses c{};
    for (const int k : ticked)
        c[static_cast<std::size_t>(k - 1)] = true;
    return c;
}

TEST(GeneratedPasswordAnalysis, CountsClassesAndKeepsRunningCoverageCounts)
{
    GeneratedPasswordAnalysis a;
    // Digits, lower and upper case asked for, no upper-case letter given.
    const GeneratedPasswordFigures missing = a.AnalyseGeneratedPassword(QStringLiteral("ab1c11"), Classes({1, 2, 3}), 6);
    EXPECT_EQ(missing.Present, (std::array<bool, 5>{true, true, false, false, false}));
    // Class 1 is digits and class 2 is lower case: "ab1c11" holds three of each.
    EXPECT_EQ(missing.Counts, (std::array<int, 5>{3, 3, 0, 0, 0})); // every occurrence counts
    EXPECT_FALSE(missing.Covered);
    EXPECT_TRUE(missing.Missed);
    EXPECT_EQ(missing.Incomplete, 1);
    EXPECT_EQ(missing.Complete, 0);

    const GeneratedPasswordFigures full = a.AnalyseGeneratedPassword(QStringLiteral("aB1"), Classes({1, 2, 3}), 3);
    EXPECT_TRUE(full.Covered);
    EXPECT_FALSE(full.Missed);
    EXPECT_EQ(full.Complete, 1);
    // Complete and Incomplete are running totals, so the earlier incomplete analysis is still
    // counted here.
    EXPECT_EQ(full.Incomplete, 1);

    // One class: covered whatever the password holds; the running counts stay.
    const GeneratedPasswordFigures single = a.AnalyseGeneratedPassword(QStringLiteral("ABC"), Classes({2}), 3);
    EXPECT_TRUE(single.Covered);
    // With a single class ticked, nothing is counted and neither total moves.
    EXPECT_EQ(single.Counts, (std::array<int, 5>{}));
    EXPECT_EQ(single.Complete, 1);
    EXPECT_EQ(single.Incomplete, 1);

    // A character of a class not asked for is scored but not counted.
    const GeneratedPasswordFigures unticked = a.AnalyseGeneratedPassword(QStringLiteral("a!"), Classes({2, 3}), 2);
    // The "!" belongs to class 4, which is not ticked, so only the "a" is counted, but both
    // characters add to the total of 10.
    EXPECT_EQ(unticked.Counts, (std::array<int, 5>{0, 1, 0, 0, 0}));
    EXPECT_EQ(unticked.Rating.Total, 10);

    a.ResetStatistics();
    EXPECT_EQ(a.Complete(), 0);
    EXPECT_EQ(a.Incomplete(), 0);
}

TEST(GeneratedPasswordAnalysis, RatesWithoutTheCapAndBitsFromTheLength)
{
    GeneratedPasswordAnalysis a;
    const QString over = QStringLiteral("acegikmoqsuwy1357902468\u00e9@,\u00b0bd"); // 104 points
    const GeneratedPasswordFigures f = a.AnalyseGeneratedPassword(over, Classes({1, 2, 4}), 40);
    EXPECT_EQ(f.Rating.Total, 104);
    EXPECT_EQ(f.Rating.ClassWord, QStringLiteral("DIFFICILE"));
    // Bits follow the length argument, 40, and not the 29 characters in the string.
    EXPECT_EQ(f.Rating.BitsText, QStringLiteral("320 Bit Key"));
    EXPECT_EQ(f.Rating.Bits, 320);
    // An empty password rates zero.
    EXPECT_EQ(a.AnalyseGeneratedPassword(QString(), Classes({1, 2}), 8).Rating.Total, 0);
}

TEST(GeneratedPasswordAnalysis, EuroSignCountsInTheGeneratorsClassForIt)
{
    // Without the generator's sets the score table decides: no row, so class 5.
    GeneratedPasswordAnalysis table;
    // The euro sign has no row in the score table, so it falls into class 5 and is not counted as
    // a class-4 character.
    const GeneratedPasswordFigures byTable = table.AnalyseGeneratedPassword(QStringLiteral("\u20ac{"), Classes({4}), 2);
    EXPECT_FALSE(byTable.Present[3]);
    EXPECT_EQ(byTable.Counts[3], 0);
    EXPECT_EQ(table.ClassOf(U'!'), 4);

    // The generator draws them as specials: they count as specials.
    GeneratedPasswordAnalysis generator({QStringLiteral("0123456789"), QString(), QString(),
                                         QStringLiteral("!\"\u00a3$%&/()=?^{}\u20ac"), QStringLiteral("\u00a9\u00ae")});
    const GeneratedPasswordFigures bySets = generator.AnalyseGeneratedPassword(QStringLiteral("\u20ac{\u00a9"), Classes({4, 5}), 3);
    EXPECT_EQ(bySets.Counts, (std::array<int, 5>{0, 0, 0, 2, 1}));
    EXPECT_TRUE(bySets.Covered);
    EXPECT_EQ(bySets.Rating.Total, 18); // scored as before: three fallback rows
}

TEST(GeneratedPasswordAnalysis, CandidateListAndPositionCodes)
{
    // Only digits gives Digits. Both letter cases ticked gives BothCases, whatever else is ticked.
    // Class 5 alone, or nothing, gives None, and every other mix gives Others. ClassCode joins the
    // ticked numbers in ascending order.
    const struct {
        CharacterClasses ticked;
        CandidateList list;
        const char* code;
    } cases[] = {
        {Classes({1}), CandidateList::Digits, "1"},
        {Classes({2, 3}), CandidateList::BothCases, "23"},
        {Classes({1, 2, 3, 4, 5}), CandidateList::BothCases, "12345"},
        {Classes({2}), CandidateList::Others, "2"},
        {Classes({4}), CandidateList::Others, "4"},
        {Classes({1, 5}), CandidateList::Others, "15"},
        {Classes({2, 4, 5}), CandidateList::Others, "245"},
        {Classes({5}), CandidateList::None, "5"},
        {Classes({}), CandidateList::None, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GeneratedPasswordAnalysis::CandidateListFor(c.ticked), c.list) << c.code;
        EXPECT_EQ(GeneratedPasswordAnalysis::ClassCode(c.ticked), QString::fromLatin1(c.code));
    }
    // With Others and BothCases, PositionCode reads a four-digit number ("0123x" gives 123), and a
    // shorter string gives -1. With Digits, the two characters "17" are enough.
    EXPECT_EQ(GeneratedPasswordAnalysis::PositionCode(u"0123x", CandidateList::Others), 123);
    EXPECT_EQ(GeneratedPasswordAnalysis::PositionCode(u"2041A", CandidateList::BothCases), 2041);
    EXPECT_EQ(GeneratedPasswordAnalysis::PositionCode(u"17", CandidateList::Digits), 17);
    EXPECT_EQ(GeneratedPasswordAnalysis::PositionCode(u"12", CandidateList::Others), -1);
    EXPECT_EQ(GeneratedPasswordAnalysis::PositionCode(u"", CandidateList::Digits), -1);
}

TEST(GeneratedPasswordAnalysis, PrecisionLooksOnlyAtTheCharactersUsedAndIsARatio)
{
    GeneratedPasswordAnalysis a;
    const std::vector<int> codes{5, 9, 3, 4};
    // The neighbours 3 and 4 lie past the two characters used: no flag.
    PrecisionFigures p = a.UpdatePrecision(Classes({1}), codes, 2);
    EXPECT_FALSE(p.Flagged);
    p = a.UpdatePrecision(Classes({1}), codes, 4);
    EXPECT_TRUE(p.Flagged);
    EXPECT_TRUE(a.UpdatePrecision(Classes({2, 3}), std::vector<int>{1204, 1203}, 2).Flagged);
    // ASCII only: nothing examined, the counts still move.
    p = a.UpdatePrecision(Classes({5}), codes, 4);
    EXPECT_FALSE(p.Flagged);
    EXPECT_EQ(p.Checked, 4);
    EXPECT_EQ(p.FlaggedCount, 2);
    // Two of the four checks were flagged, so 50 is the share that was not flagged.
    EXPECT_EQ(p.Percent, 50);
    EXPECT_EQ(p.PercentText, QStringLiteral("50 %"));

    // ResetStatistics also clears the precision counts: after two unflagged checks and one flagged
    // check, 2 of 3 is 66.7, shown as 66.
    a.ResetStatistics();
    for (int i = 0; i < 2; ++i)
        p = a.UpdatePrecision(Classes({1}), codes, 2);
    p = a.UpdatePrecision(Classes({1}), codes, 4);
    EXPECT_EQ(p.PercentText, QStringLiteral("66 %")); // one in three, rounded down

    // Every password flagged: 0 %, never below.
    a.ResetPrecision();
    for (int i = 0; i < 101; ++i)
        p = a.UpdatePrecision(Classes({1}), codes, 4);
    EXPECT_EQ(p.Checked, 101);
    EXPECT_EQ(p.PercentText, QStringLiteral("0 %"));
}

} // namespace
