/*
 * Checks StrengthMeter ratings against fixed vectors: the total from the score table, the bits and
 * their text, the value per character and the class word. It also checks the class and colour
 * boundaries, the options two host windows pass, locale-free number formatting, the empty field
 * and a dictionary hit. ScoreTable rows are checked as the text the table writes and by their
 * order codes.
 */
#include "secureinput/scoretable.h"
#include "secureinput/strengthmeter.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Thirteen letters, ten digits and four specials with no neighbouring codes: exactly 100.
const QString kHundred = QStringLiteral("acegikmoqsuwy1357902468\u00e9@,\u00b0b");

// One expected rating. perChar is the total divided by the length, written with two integer digits
// and two decimals.
struct Vector {
    const char* name;
    QString password;
    int total;
    int bits;
    const char* perChar;
    const char* word;
};

TEST(StrengthMeter, RatesPasswordsByTheScoreTable)
{
    // Worked values: "abcd" scores 7 over 4 characters, 7 / 4 = 1.75, so "01.75". "aab" gives 5 /
    // 3 = 1.666..., so "01.67". kHundred has 28 characters, so 100 / 28 = 3.571, "03.57". One
    // letter more is capped and shows 97: 97 / 29 = 3.345, "03.34". The value per character
    // follows the total shown, not the raw score.
    const Vector vectors[] = {
        {"four identical letters", QStringLiteral("aaaa"), 4, 8, "01.00", "FACILE"},
        {"one letter in both cases", QStringLiteral("aA"), 4, 8, "02.00", "FACILE"},
        {"alphabet neighbours", QStringLiteral("abcd"), 7, 32, "01.75", "FACILE"},
        {"keyboard neighbours", QStringLiteral("qwer"), 7, 32, "01.75", "FACILE"},
        {"consecutive digits", QStringLiteral("1234"), 5, 32, "01.25", "FACILE"},
        {"digits apart", QStringLiteral("1357"), 8, 32, "02.00", "FACILE"},
        {"backslash then exclamation point", QStringLiteral("\\!"), 7, 16, "03.50", "FACILE"},
        {"a repeat neither scores nor breaks a pair", QStringLiteral("aab"), 5, 16, "01.67", "FACILE"},
        {"euro sign as a fallback row", QStringLiteral("\u20ac"), 6, 8, "06.00", "FACILE"},
        {"early special after a fallback loses 5", QStringLiteral("\u20ac\\"), 7, 16, "03.50", "FACILE"},
        {"later special after a fallback does not", QStringLiteral("\u20ac\u00e9"), 12, 16, "06.00", "FACILE"},
        {"letter after a fallback does not", QStringLiteral("\u20aca"), 10, 16, "05.00", "FACILE"},
        {"two cases of a letter outside the table count once", QStringLiteral("\u00f1\u00d1"), 6, 8, "03.00", "FACILE"},
        {"a grave has a row, A grave has none", QStringLiteral("\u00c0\u00e0"), 12, 16, "06.00", "FACILE"},
        {"exactly 100 stays", kHundred, 100, 224, "03.57", "DIFFICILE"},
        {"above 100 shows 97", kHundred + QStringLiteral("d"), 97, 232, "03.34", "DIFFICILE"},
    };
    for (const Vector& v : vectors) {
        const StrengthRating r = StrengthMeter::EvaluateStrength(v.password);
        EXPECT_EQ(r.Total, v.total) << v.name;
        EXPECT_EQ(r.Bits, v.bits) << v.name;
        // With default options the bits text is the number followed by " Bit Key", with no
        // trailing blank.
        EXPECT_EQ(r.BitsText, QString::number(v.bits) + QStringLiteral(" Bit Key")) << v.name;
        EXPECT_EQ(r.PerChar, QString::fromLatin1(v.perChar)) << v.name;
        EXPECT_EQ(r.ClassWord, QString::fromLatin1(v.word)) << v.name;
    }
}

// A total of 50 is still FACILE and 51 is MEDIA; 69 is still MEDIA and 70 is DIFFICILE. Colours
// are written as 0xRRGGBB: red, yellow, green.
TEST(StrengthMeter, ClassWordAndBarColourAtTheBoundaries)
{
    const struct {
        int total;
        const char* word;
        std::uint32_t color;
    } cases[] = {{1, "FACILE", 0xFF0000}, {50, "FACILE", 0xFF0000}, {51, "MEDIA", 0xFFFF00},
                 {69, "MEDIA", 0xFFFF00}, {70, "DIFFICILE", 0x00FF00}, {120, "DIFFICILE", 0x00FF00}};
    for (const auto& c : cases) {
        const StrengthLevel k = StrengthMeter::ClassOf(c.total);
        EXPECT_EQ(StrengthMeter::ClassWord(k), QString::fromLatin1(c.word)) << c.total;
        EXPECT_EQ(StrengthMeter::BarColor(k), c.color) << c.total;
    }
}

TEST(StrengthMeter, HostCopiesDifferInCapAndBitsText)
{
    const QString over = kHundred + QStringLiteral("d");
    // The file-encryption window: no cap, a trailing blank.
    const StrengthRating files = StrengthMeter::EvaluateStrength(over, {.CapAbove100 = false, .TrailingBlank = true});
    // Uncapped, the same password scores 104 instead of the 97 shown by default.
    EXPECT_EQ(files.Total, 104);
    EXPECT_EQ(files.BitsText, QStringLiteral("232 Bit Key "));
    EXPECT_EQ(files.ClassWord, QStringLiteral("DIFFICILE"));
    // The generator's custom password: the bits follow the length setting.
    const StrengthRating custom = StrengthMeter::EvaluateStrength(QStringLiteral("aaaa"), {.BitsFromLength = 12});
    // Only the bits text changes; the total still comes from the password.
    EXPECT_EQ(custom.BitsText, QStringLiteral("96 Bit Key"));
    EXPECT_EQ(custom.Total, 4);
}

TEST(StrengthMeter, ValuePerCharacterIsRoundedHalfUpWithAPointInEveryLocale)
{
    // The saved default is restored at the end; the checks are non-fatal, so they never skip the
    // restore.
    const QLocale before;
    // German writes a decimal comma, but the text must keep a point.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(StrengthMeter::PerCharText(48, 8), QStringLiteral("06.00"));
    EXPECT_EQ(StrengthMeter::PerCharText(25, 2), QStringLiteral("12.50"));
    // 1 / 8 = 0.125 lies halfway, so rounding half up gives 0.13 where rounding to even would give
    // 0.12.
    EXPECT_EQ(StrengthMeter::PerCharText(1, 8), QStringLiteral("00.13"));  // 0.125: half up, not to even
    EXPECT_EQ(StrengthMeter::PerCharText(7, 8), QStringLiteral("00.88"));
    // The integer part grows past two digits rather than being cut.
    EXPECT_EQ(StrengthMeter::PerCharText(100, 1), QStringLiteral("100.00"));
    EXPECT_EQ(StrengthMeter::EvaluateStrength(QStringLiteral("aaaa")).PerChar, QStringLiteral("01.00"));
    QLocale::setDefault(before);
}

// An empty field still has a bits text, but no class and no value per character.
TEST(StrengthMeter, EmptyFieldEmptiesTheClassAndTheValuePerCharacter)
{
    const StrengthRating r = StrengthMeter::EvaluateStrength(QString());
    EXPECT_EQ(r.Total, 0);
    EXPECT_EQ(r.BitsText, QStringLiteral("0 Bit Key"));
    EXPECT_EQ(r.Class, StrengthLevel::None);
    EXPECT_TRUE(r.ClassWord.isEmpty());
    EXPECT_TRUE(r.PerChar.isEmpty());
}

// A dictionary hit overrides only the total, the class, its word and the bar colour.
TEST(StrengthMeter, DictionaryHitForcesTotalOneAndClassFacile)
{
    StrengthRating r = StrengthMeter::EvaluateStrength(kHundred);
    ASSERT_EQ(r.ClassWord, QStringLiteral("DIFFICILE"));
    StrengthMeter::ApplyDictionaryHit(r);
    EXPECT_EQ(r.Total, 1);
    EXPECT_EQ(r.Class, StrengthLevel::Facile);
    EXPECT_EQ(r.ClassWord, QStringLiteral("FACILE"));
    EXPECT_EQ(r.BarColor, 0xFF0000u);
    EXPECT_EQ(r.BitsText, QStringLiteral("224 Bit Key")); // the rest of the rating stays
}

// Rows are looked up by index and compared with the text the table writes for them.
TEST(ScoreTable, RowsAsTheTableWritesThem)
{
    const struct {
        int row;
        const char* text;
    } rows[] = {{0, "A100210"}, {16, "Q116200"}, {25, "Z125219"}, {26, "\\500000"}, {44, "\xe9" "518210"},
                {58, "-532228"}, {59, ";534226"}, {63, ">536221"}, {64, "0600000"}, {73, "9609009"}};
    for (const auto& r : rows)
        EXPECT_EQ(ScoreTable::RowText(r.row), QString::fromLatin1(r.text)) << r.row;

    // Across all rows, order code 533 never occurs and 536 occurs three times.
    int order536 = 0;
    for (const ScoreRow& row : ScoreTable::List_valori()) {
        EXPECT_NE(row.OrderCode, 533);
        order536 += row.OrderCode == 536;
    }
    EXPECT_EQ(order536, 3);
}

} // namespace
