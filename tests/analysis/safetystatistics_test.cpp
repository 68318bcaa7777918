/*
 * Checks SafetyStatistics, which is built from entry records plus a Decrypt callback that hands
 * each record's clear password to a visitor. Records fills every field with "----" and then sets
 * the password, the strength, the substitute word and a running group index. Clear makes a
 * callback that passes each record's Password field back as clear bytes. The tests cover the band
 * counts and the average, an empty card, stable sorts, the filter operators, revealed passwords
 * following their rows, and a password that cannot be read.
 */
#include "analysis/safetystatistics.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// One record's input: the password, the stored strength text, and the word shown in the password's
// place while it is hidden.
struct Entry {
    const char* password;
    const char* strength;
    const char* substitute;
};

QList<EntryRecord> Records(std::initializer_list<Entry> entries)
{
    QList<EntryRecord> records;
    // Group indexes count up from 0, so no two records share a group.
    int group = 0;
    for (const Entry& e : entries) {
        EntryRecord r;
        QStringList fields;
        // Every field starts as "----", so a field the test leaves alone still exists and reads as
        // no number.
        for (int i = 0; i < EntryRecord::kFieldCount; ++i)
            fields << QStringLiteral("----");
        fields[Password] = QString::fromLatin1(e.password); // the test's stand-in for the ciphertext
        fields[StrengthValue] = QString::fromLatin1(e.strength);
        fields[SubstituteWord] = QString::fromLatin1(e.substitute);
        fields[GroupNodeIndex] = QString::number(group++);
        r.SetFields(fields);
        records << r;
    }
    return records;
}

SafetyStatistics::Decrypt Clear(const QList<EntryRecord>& records)
{
    // The lambda holds its own copy of the list, so it stays valid after the caller's list is
    // gone. It visits the records in order.
    return [records](const SessionKeys::ClearVisitor& visit) {
        for (int i = 0; i < records.size(); ++i) {
            const SecureBytes clear = ToSecure(AsBytes(records.at(i).Field(Password).toLatin1()));
            visit(i, &clear);
        }
    };
}

// ShownText gives the substitute word while a row is hidden and the password once it is revealed,
// taken in the current sort order.
std::vector<QString> Shown(const SafetyStatistics& s)
{
    std::vector<QString> v;
    for (int i = 0; i < s.Count(); ++i)
        v.push_back(s.ShownText(i));
    return v;
}

TEST(SafetyStatistics, ClassesAverageAndBounds)
{
    const auto records = Records({{"a", "50", "w1"}, {"b", "51", "w2"}, {"c", "69", "w3"}, {"d", "70", "w4"},
                                  {"e", "71", "w5"}, {"f", "x", "w6"}});
    const SafetyStatistics s(records, Clear(records));
    EXPECT_EQ(s.poor, 2); // 50 and the value that is no number (read as 0)
    EXPECT_EQ(s.good, 2);
    EXPECT_EQ(s.excellent, 2);
    EXPECT_EQ(s.lowest, 0);
    EXPECT_EQ(s.highest, 71);
    // The unreadable strength counts as 0 and still counts in the divisor, which gives 311 / 6.
    EXPECT_DOUBLE_EQ(s.average, (50 + 51 + 69 + 70 + 71) / 6.0);

    using B = PasswordAnalysis::Band;
    // AverageBand uses other bounds than BandOf: an average of 50 is Yellow, and 69.5 is already
    // Green.
    const std::pair<double, B> bands[] = {{50, B::Yellow}, {49, B::Red}, {69.5, B::Green}, {69, B::Yellow}};
    for (const auto& [average, band] : bands)
        EXPECT_EQ(SafetyStatistics::AverageBand(average), band) << average;
    const QLocale c(QLocale::C);
    // The average is rounded to two decimals, the whole part is padded to two digits after a
    // leading space, and " %" is appended. The decimal separator comes from the locale, so 5 gives
    // " 05.00 %" and 100 in Italian gives " 100,00 %".
    EXPECT_EQ(SafetyStatistics::AverageText(57.333, c), QStringLiteral(" 57.33 %"));
    EXPECT_EQ(SafetyStatistics::AverageText(5, c), QStringLiteral(" 05.00 %"));
    EXPECT_EQ(SafetyStatistics::AverageText(100, QLocale(QLocale::Italian)), QStringLiteral(" 100,00 %"));
}

TEST(SafetyStatistics, EmptyCardDividesByNothing)
{
    // With no records and no callback the average stays 0 instead of being divided by a count of
    // zero.
    const SafetyStatistics s({}, {});
    EXPECT_EQ(s.Count(), 0);
    EXPECT_EQ(s.average, 0);
}

TEST(SafetyStatistics, SortsAreStableBothWays)
{
    // Equal values keep their order (after the opening sort: record order).
    const auto records = Records({{"xxxx", "60", "a"}, {"y", "40", "b"}, {"zz", "60", "c"}, {"wwww", "40", "d"}});
    SafetyStatistics s(records, Clear(records));
    // The opening sort is by value, ascending: the 40s come first (b, then d), then the 60s (a,
    // then c).
    EXPECT_EQ(Shown(s), (std::vector<QString>{"b", "d", "a", "c"}));
    s.Sort(SafetyStatistics::Column::Value, false);
    EXPECT_EQ(Shown(s), (std::vector<QString>{"a", "c", "b", "d"}));
    // The lengths in the current order a, c, b, d are 4, 2, 1, 4. Ascending keeps a before d, and
    // descending gives a, d, c, b.
    s.Sort(SafetyStatistics::Column::Length, true);
    EXPECT_EQ(Shown(s), (std::vector<QString>{"b", "c", "a", "d"}));
    s.Sort(SafetyStatistics::Column::Length, false);
    EXPECT_EQ(Shown(s), (std::vector<QString>{"a", "d", "c", "b"}));
}

TEST(SafetyStatistics, FilterOperators)
{
    const auto records = Records({{"a", "40", "a"}, {"bb", "70", "b"}, {"ccc", "75", "c"}, {"dddddd", "69", "d"}});
    const SafetyStatistics s(records, Clear(records)); // rows: 40, 69, 70, 75
    using C = SafetyStatistics::Column;
    using O = SafetyStatistics::Operator;
    const struct {
        C column;
        O op;
        int value;
        std::vector<int> rows;
    } cases[] = {
        {C::Value, O::GreaterOrEqual, 70, {2, 3}}, {C::Value, O::Greater, 70, {3}},   {C::Value, O::Equal, 69, {1}},
        {C::Value, O::Less, 69, {0}},              {C::Value, O::LessOrEqual, 69, {0, 1}},
        {C::Length, O::Greater, 5, {1}},           {C::Length, O::LessOrEqual, 2, {0, 2}},
    };
    // Filter returns indexes into the sorted rows. By length those rows hold 1, 6, 2 and 3
    // characters, so "> 5" picks row 1 and "<= 2" picks rows 0 and 2.
    for (const auto& c : cases)
        EXPECT_EQ(s.Filter(c.column, c.op, c.value), c.rows) << int(c.op) << " " << c.value;
    EXPECT_EQ(SafetyStatistics::OperatorTexts().at(3), QStringLiteral("< ="));
}

TEST(SafetyStatistics, RevealedPasswordsStayWithTheirRows)
{
    const auto records = Records({{"long-password", "80", "one"}, {"pw", "20", "two"}, {"mid-pw", "50", "three"}});
    SafetyStatistics s(records, Clear(records));
    for (int i = 0; i < s.Count(); ++i) {
        const QStringView sealed = s.Sealed(i);
        // Every row's sealed form contains none of the clear passwords and is never empty.
        EXPECT_FALSE(sealed.contains(QStringLiteral("password")) || sealed == QStringLiteral("pw")
                     || sealed == QStringLiteral("mid-pw")); // kept under the statistics' own key
        EXPECT_FALSE(sealed.isEmpty());
    }
    s.RevealAll(true);
    // Once revealed, each password moves with its row. Ascending value (20, 50, 80) gives the same
    // order as ascending length.
    s.Sort(SafetyStatistics::Column::Length, false);
    EXPECT_EQ(Shown(s), (std::vector<QString>{"long-password", "mid-pw", "pw"}));
    s.Sort(SafetyStatistics::Column::Value, true);
    EXPECT_EQ(Shown(s), (std::vector<QString>{"pw", "mid-pw", "long-password"}));
    s.RevealAll(false);
    // Hiding all rows brings back the substitute words in the current value order. SetRevealed
    // then shows one row by its sorted index, and 2 is the row valued 80.
    EXPECT_EQ(Shown(s), (std::vector<QString>{"two", "three", "one"}));
    s.SetRevealed(2, true);
    EXPECT_EQ(s.ShownText(2), QStringLiteral("long-password"));
}

TEST(SafetyStatistics, DamagedPasswordCountsAsEmpty)
{
    const auto records = Records({{"abc", "60", "w"}});
    // The callback reports record 0 with a null pointer. That row then has length 0 and an empty
    // clear password.
    const SafetyStatistics s(records, [](const SessionKeys::ClearVisitor& visit) { visit(0, nullptr); });
    EXPECT_EQ(s.Rows().at(0).length, 0);
    EXPECT_TRUE(s.ClearPassword(0).empty());
}

} // namespace
