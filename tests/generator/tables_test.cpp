#include "generator/generatortables.h"
#include "secureinput/generatedpasswordanalysis.h"

#include <gtest/gtest.h>

using namespace GeneratorTables;

namespace {

QString Row(int r)
{
    return ListBox1().at(r);
}

} // namespace

TEST(GeneratorTables, CharacterTableRowsAndCodes)
{
    ASSERT_EQ(ListBox1().size(), kCharacterRows);
    ASSERT_EQ(ListBox2().size(), static_cast<std::size_t>(kCharacterRows));
    // Rows and codes as the table lists them: the "0" is the tenth digit, one code is skipped
    // between two classes.
    const struct {
        int row;
        const char16_t* character;
        int code;
    } cases[] = {
        {0, u"1", 1000},   {8, u"9", 1008},   {9, u"0", 1009},   {10, u"a", 1012}, {35, u"z", 1037},
        {36, u"A", 1039},  {61, u"Z", 1064},  {62, u"|", 1066},  {80, u"€", 1084}, {100, u"-", 1104},
        {101, u"{", 1105}, {102, u"}", 1107}, {104, u"Ç", 1109}, {144, u"©", 1149}, {163, u"ý", 1168},
        {170, u"¸", 1175}, {171, u"", 1176},  {172, u"¨", 1177}, {176, u"²", 1181},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(Row(c.row), QString::fromUtf16(c.character));
        EXPECT_EQ(ListBox2()[static_cast<std::size_t>(c.row)], c.code);
    }
    // The class borders: no character's code is one of the skipped codes.
    for (int skipped : {1010, 1011, 1038, 1065, 1106})
        EXPECT_EQ(RowOfCode(skipped), -1) << skipped;
    // Every row but the empty one is one character, and no character stands twice.
    for (int r = 0; r < kCharacterRows; ++r) {
        if (r == kEmptyRow)
            continue;
        ASSERT_EQ(Row(r).size(), 1) << r;
        EXPECT_EQ(RowOfCharacter(Row(r)[0]), r) << r;
    }
}

TEST(GeneratorTables, KeyboardTableRowsAndCodes)
{
    ASSERT_EQ(ListBox13().size(), kKeyboardRows);
    ASSERT_EQ(ListBox14().size(), static_cast<std::size_t>(kKeyboardRows));
    const struct {
        int row;
        const char16_t* key;
        int code;
    } cases[] = {
        {0, u"1", 3000},  {9, u"0", 3009},    {10, u"Q", 3012},      {25, u"H", 3027},  {26, u"J", 3030},
        {35, u"M", 3039}, {52, u"°", 3056},   {53, u"§", 3059},      {78, u"‘", 3084},  {97, u"\u00AD", 3103},
        {159, u"ü", 3165},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(ListBox13().at(c.row), QString::fromUtf16(c.key));
        EXPECT_EQ(ListBox14()[static_cast<std::size_t>(c.row)], c.code);
    }
    // Keyboard numbers: letters count as their upper-case key; "0"/"Q", "H"/"J" and "°"/"§" are
    // never neighbours.
    EXPECT_EQ(KeyboardNumber(u'q'), 3012);
    EXPECT_EQ(KeyboardNumber(u'Q'), 3012);
    EXPECT_EQ(KeyboardNumber(u'j') - KeyboardNumber(u'h'), 3);
    EXPECT_EQ(KeyboardNumber(u'§') - KeyboardNumber(u'°'), 3);
    EXPECT_EQ(KeyboardNumber(u'q') - KeyboardNumber(u'0'), 3);
    // Exactly "{", "}", "Ç" and "ý" of the character table have no keyboard row.
    QString withoutKey;
    for (int r = 0; r < kCharacterRows; ++r)
        if (r != kEmptyRow && KeyboardNumber(Row(r)[0]) < 0)
            withoutKey += Row(r);
    EXPECT_EQ(withoutKey, QStringLiteral("{}Çý"));
    // Folded numbers: a letter in either case has the lower-case letter's code.
    EXPECT_EQ(FoldedNumber(u'A'), 1012);
    EXPECT_EQ(FoldedNumber(u'a'), 1012);
    EXPECT_EQ(FoldedNumber(u'R') - FoldedNumber(u'q'), 1);
}

TEST(GeneratorTables, ClassesAndClassCodes)
{
    EXPECT_EQ(ClassOfCharacter(u'0'), 1);
    EXPECT_EQ(ClassOfCharacter(u'q'), 2);
    EXPECT_EQ(ClassOfCharacter(u'Q'), 3);
    EXPECT_EQ(ClassOfCharacter(u'€'), 4);
    EXPECT_EQ(ClassOfCharacter(u'{'), 4);
    EXPECT_EQ(ClassOfCharacter(u'}'), 5);
    EXPECT_EQ(ClassOfCharacter(u'²'), 5);
    EXPECT_EQ(ClassOfCharacter(u'¦'), 0); // a keyboard key, not a generator character
    EXPECT_EQ(ClassOfRow(kEmptyRow), 0);
    // The analysis counts by these classes: "€" and "{" are special characters, not extended
    // ones as the strength meter's own table would have them.
    EXPECT_EQ(ClassSets()[3].size(), 40);
    EXPECT_EQ(ClassSets()[4].size(), 74); // the empty row holds no character
    const GeneratedPasswordAnalysis analysis(ClassSets());
    EXPECT_EQ(analysis.ClassOf(U'€'), 4);
    EXPECT_EQ(analysis.ClassOf(U'{'), 4);
    EXPECT_EQ(analysis.ClassOf(U'}'), 5);

    // The whole class-code table: largest length, suggestion allowed, suggestion keeps capitals.
    const struct {
        int code;
        int maxLength;
        bool dictionary;
    } table[] = {
        {1, 10, false},   {2, 26, true},    {3, 26, true},    {4, 39, false},   {5, 40, false},
        {12, 36, true},   {13, 36, true},   {14, 40, true},   {15, 40, false},  {23, 26, true},
        {24, 40, true},   {25, 40, true},   {34, 40, true},   {35, 40, true},   {45, 40, true},
        {123, 36, true},  {124, 40, true},  {125, 40, true},  {134, 40, true},  {135, 40, true},
        {145, 40, true},  {234, 40, true},  {235, 40, true},  {245, 40, true},  {345, 40, true},
        {1234, 40, true}, {1235, 40, true}, {1245, 40, true}, {1345, 40, true}, {2345, 40, true},
        {12345, 40, true},
    };
    ASSERT_EQ(ClassCodes().size(), std::size(table));
    for (std::size_t i = 0; i < std::size(table); ++i) {
        const ClassCodeInfo& info = ClassCodes()[i];
        SCOPED_TRACE(table[i].code);
        EXPECT_EQ(info.code, table[i].code);
        EXPECT_EQ(info.maxLength, table[i].maxLength);
        EXPECT_EQ(info.dictionary, table[i].dictionary);
        EXPECT_EQ(info.flagDizio, QString::number(info.code).contains(QLatin1Char('3')));
    }
    EXPECT_EQ(FindClassCode(21), nullptr);
    EXPECT_EQ(FindClassCode(0), nullptr);
    EXPECT_EQ(LengthCaption(*FindClassCode(123)), QStringLiteral("123 Max Chr = 36"));
    EXPECT_EQ(NormaliseClassCode(QStringLiteral("531")), QStringLiteral("135"));
    EXPECT_EQ(NormaliseClassCode(QString()), QString());
}
