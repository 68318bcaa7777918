/*
 * Checks how PasswordAnalysis sorts bytes into character classes, how it looks up code rows, and
 * what it counts for each class: positions, distinct characters, and alphabetic or keyboard pairs.
 * It also checks the text table of results, the bit-length text and the rating bands. Of wraps the
 * AsBytes conversion and the static Analyse call, and Positions reads one class's positions, so
 * each test reads as an input followed by its expected counts.
 */
#include "analysis/passwordanalysis.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace {

using Cls = CharacterClass;

PasswordAnalysis Of(const QByteArray& password)
{
    return PasswordAnalysis::Analyse(AsBytes(password));
}

// Positions come out one-based, so in "aab" the small letters sit at 1, 2 and 3. The index helpers
// further down are zero-based.
std::vector<int> Positions(const PasswordAnalysis& a, Cls c)
{
    return a.Count(c).positions;
}

TEST(PasswordAnalysis, CodeTableHoldsTheHundredRowsWithTheirCodes)
{
    // Rows are found by index or by character, and a character with no row gives a null pointer
    // rather than a row.
    const auto& table = PasswordAnalysis::CodeTable();
    EXPECT_EQ(table[0].Text(), QStringLiteral("a100329"));
    EXPECT_EQ(PasswordAnalysis::CodeRowOf('z')->Text(), QStringLiteral("z125342"));
    EXPECT_EQ(PasswordAnalysis::CodeRowOf('B')->Text(), QStringLiteral("B101346"));
    EXPECT_EQ(PasswordAnalysis::CodeRowOf('>')->Text(), QStringLiteral(">190341"));
    EXPECT_EQ(PasswordAnalysis::CodeRowOf('0')->Text(), QStringLiteral("0191290"));
    // CodeRowOf takes a single byte. 0xE8 is the Latin-1 è, and its row text is compared with that
    // letter decoded from UTF-8.
    EXPECT_EQ(PasswordAnalysis::CodeRowOf(0xE8)->Text(), QString::fromUtf8("è172326"));
    EXPECT_EQ(PasswordAnalysis::CodeRowOf(0x80), nullptr); // the euro sign has no row
    EXPECT_EQ(PasswordAnalysis::CodeRowOf('{'), nullptr);
    for (const CodeRow& row : table)
        EXPECT_NE(row.alphabetic, 188);
    // Both sets are checked for their exact sizes and for having no character in common, so a
    // character added to one must stay out of the other.
    EXPECT_EQ(PasswordAnalysis::KeyboardSymbols().size(), 39);
    EXPECT_EQ(PasswordAnalysis::ExtendedCharacters().size(), 88);
    for (char c : PasswordAnalysis::KeyboardSymbols())
        EXPECT_FALSE(PasswordAnalysis::ExtendedCharacters().contains(c));
}

TEST(PasswordAnalysis, ClassesOfCharacters)
{
    // Bytes above 0x7F fall into Symbol, Extended and None, so a byte's class comes from the byte
    // itself and not from its being outside ASCII. Space and backquote are None.
    const struct {
        std::uint8_t c;
        Cls cls;
    } cases[] = {{'7', Cls::Digit}, {'q', Cls::Small},   {'Q', Cls::Capital},  {'!', Cls::Symbol},
                 {0x80, Cls::Symbol}, {0xE9, Cls::Symbol}, {'{', Cls::Extended}, {0xC1, Cls::Extended},
                 {' ', Cls::None},   {'`', Cls::None},    {0xA0, Cls::None},    {0x8A, Cls::None}};
    for (const auto& c : cases)
        EXPECT_EQ(PasswordAnalysis::ClassOf(c.c), c.cls) << int(c.c);
}

TEST(PasswordAnalysis, RepeatedAndNeighbouringLetters)
{
    const QByteArray pw("aab");
    const PasswordAnalysis a = Of(pw);
    EXPECT_EQ(Positions(a, Cls::Small), (std::vector<int>{1, 2, 3}));
    // The repeated a counts once as distinct, which gives two. The a-b pair is the single
    // alphabetic sequence.
    EXPECT_EQ(a.Count(Cls::Small).distinct.size(), 2u);
    EXPECT_EQ(a.Count(Cls::Small).alphabeticSequences, 1);
    EXPECT_EQ(a.Count(Cls::Small).keyboardSequences, 0);
    // An empty password gives no rows, as a later test shows.
    const auto table = a.Table();
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[1].values[1], QStringLiteral("1"));
    // RepeatedIndexes takes the bytes again and returns zero-based indexes, here both a's.
    // KeyboardNeighbourIndexes marks index 1 even though keyboardSequences is 0.
    EXPECT_EQ(a.RepeatedIndexes(Cls::Small, AsBytes(pw)), (std::vector<int>{0, 1}));
    EXPECT_EQ(a.KeyboardNeighbourIndexes(Cls::Small), (std::vector<int>{1})); // same key
}

// A pair counts for the class of its first character, so in "aB" the pair belongs to Small and not
// to Capital.
TEST(PasswordAnalysis, PairsCountForTheEarlierCharactersClass)
{
    const PasswordAnalysis aB = Of("aB");
    EXPECT_EQ(aB.Count(Cls::Small).alphabeticSequences, 1);
    EXPECT_EQ(aB.AlphabeticNeighbourIndexes(Cls::Small), (std::vector<int>{1}));
    EXPECT_TRUE(aB.AlphabeticNeighbourIndexes(Cls::Capital).empty());

    // The brace has no code row: the letters on either side of it make a pair.
    const PasswordAnalysis brace = Of("ab{c");
    EXPECT_EQ(brace.Count(Cls::Extended).Occurrences(), 1);
    EXPECT_EQ(brace.Count(Cls::Small).alphabeticSequences, 2);
    // Index 3 is the c after the brace. The brace still counts as an Extended occurrence but
    // breaks no pair.
    EXPECT_EQ(brace.AlphabeticNeighbourIndexes(Cls::Small), (std::vector<int>{1, 3}));

    // '>' comes first, so the pair counts as Symbol even though '0' is a digit.
    const PasswordAnalysis digit = Of(">0");
    EXPECT_EQ(digit.Count(Cls::Symbol).alphabeticSequences, 1);
}

TEST(PasswordAnalysis, EuroAndAccentedLetters)
{
    // The literal is split after \x80 so that the b is not read into the hex escape, and the
    // explicit length 3 keeps every byte.
    const QByteArray euro("a\x80" "b", 3);
    const PasswordAnalysis e = Of(euro);
    EXPECT_EQ(Positions(e, Cls::Symbol), (std::vector<int>{2}));
    EXPECT_EQ(e.Sequence().size(), 2u); // no part in any sequence
    // As with the brace, the a and b on either side still form a pair.
    EXPECT_EQ(e.Count(Cls::Small).alphabeticSequences, 1);

    // Capital and small A with acute accent count as one character.
    const QByteArray accents("\xC1\xE1", 2);
    const PasswordAnalysis a = Of(accents);
    EXPECT_EQ(a.Count(Cls::Extended).Occurrences(), 2);
    EXPECT_EQ(a.Count(Cls::Extended).distinct.size(), 1u);
    EXPECT_EQ(a.Table()[1].values[4], QStringLiteral("1 ?"));
    EXPECT_EQ(a.Table()[2].values[4], QStringLiteral("NOT"));
    // Only the second occurrence, index 1, is reported, whereas in "aab" both a's were.
    EXPECT_EQ(a.RepeatedIndexes(Cls::Extended, AsBytes(accents)), (std::vector<int>{1}));
}

TEST(PasswordAnalysis, UnclassedCharactersCountOnlyInTheLength)
{
    const PasswordAnalysis a = Of("a b`");
    EXPECT_EQ(a.Length(), 4);
    // The cast walks classes 1 to 5, and only the two letters are counted in them. The space and
    // backquote add to Length alone.
    int classed = 0;
    for (int c = 1; c <= 5; ++c)
        classed += a.Count(static_cast<Cls>(c)).Occurrences();
    EXPECT_EQ(classed, 2);
    // BitsText multiplies the character count by 8, so 4 gives 32 and 12 gives 96.
    EXPECT_EQ(PasswordAnalysis::BitsText(a.Length()), QStringLiteral("4 Chr 32 Bit"));
    EXPECT_TRUE(Of("").Table().empty());
    EXPECT_EQ(PasswordAnalysis::BitsText(12), QStringLiteral("12 Chr 96 Bit"));
}

TEST(PasswordAnalysis, RatingBandsAndStoredStrength)
{
    using B = PasswordAnalysis::Band;
    // 50 is still Red and 70 is the first Green, so Yellow covers 51 to 69.
    const std::pair<int, B> cases[] = {{50, B::Red}, {51, B::Yellow}, {69, B::Yellow}, {70, B::Green}};
    for (const auto& [value, band] : cases)
        EXPECT_EQ(PasswordAnalysis::BandOf(value), band) << value;
    EXPECT_EQ(PasswordAnalysis::StoredStrength(QStringLiteral("73")), 73);
    // A field that holds no number, such as the "----" filler, reads as 0.
    EXPECT_EQ(PasswordAnalysis::StoredStrength(QStringLiteral("----")), 0);
}

} // namespace
