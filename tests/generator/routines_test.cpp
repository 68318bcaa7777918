#include "crypto/randomsource.h"
#include "generator/generationroutines.h"
#include "generator/generatortables.h"
#include "support/testrandomsources.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace GeneratorTables;
using Outcome = GenerationRoutines::Outcome;

namespace {

// Zero bytes (every draw takes the first entry) for its first `zeros` bytes, then a seeded stream.
struct ZeroSource : RandomSource {
    explicit ZeroSource(std::size_t zeros_ = SIZE_MAX) : zeros(zeros_) {}
    void Fill(std::uint8_t* out, std::size_t count) override
    {
        for (std::size_t i = 0; i < count; ++i, zeros -= zeros > 0 ? 1 : 0)
            out[i] = zeros > 0 ? 0 : after.Byte();
    }
    std::size_t zeros;
    SeededRandomSource after{1};
};

bool AllOfClasses(const QString& password, int code)
{
    for (QChar c : password)
        // The extended-only routine also writes "{", a special character.
        if (!CodeHasClass(code, ClassOfCharacter(c)) && !(code == 5 && c == u'{'))
            return false;
    return true;
}

bool HasClass(const QString& password, int digit)
{
    for (QChar c : password)
        if (ClassOfCharacter(c) == digit)
            return true;
    return false;
}

// The classes each fix repairs (the others it leaves as they are).
QString RepairedClasses(int code)
{
    switch (code) {
    case 12: case 13: case 14: case 15: return QStringLiteral("1");
    case 23: case 2345: case 234: case 235: return QStringLiteral("23");
    case 24: case 25: return QStringLiteral("2");
    case 34: return QStringLiteral("34");
    case 35: return QStringLiteral("35");
    case 45: return QStringLiteral("4");
    case 123: return QStringLiteral("123");
    case 124: case 1245: return QStringLiteral("124");
    case 125: return QStringLiteral("12");
    case 134: case 135: return QStringLiteral("13");
    case 145: return QStringLiteral("14");
    case 245: return QStringLiteral("24");
    case 345: return QStringLiteral("34");
    case 1234: case 1345: case 12345: return QStringLiteral("134");
    case 1235: return QStringLiteral("123");
    default: return {};
    }
}

} // namespace

// Many passwords of every class code at short, middle and largest lengths: always the exact
// length, only characters of the ticked classes, no character twice (nor a letter in both cases
// where case is folded), no neighbours one after the other before the fix, and after the fix every
// class it repairs present without losing a class the routine had produced.
TEST(GenerationRoutines, EveryClassCodeKeepsItsRules)
{
    SeededRandomSource random(20240601);
    GenerationRoutines g(random);
    for (const ClassCodeInfo& info : ClassCodes()) {
        const int code = info.code;
        const bool folded = CodeHasClass(code, 2) && CodeHasClass(code, 3);
        for (int length : {5, 9, (5 + info.maxLength) / 2, info.maxLength}) {
            SCOPED_TRACE(testing::Message() << "code " << code << " length " << length);
            g.Spn_Max = length;
            for (int n = 0; n < 60; ++n) {
                ASSERT_EQ(g.GeneratePassword(code), Outcome::Done);
                const QString& before = g.Unfixed();
                const QString& password = g.Edit1;
                ASSERT_EQ(password.size(), length) << qPrintable(password);
                EXPECT_TRUE(AllOfClasses(password, code)) << qPrintable(password);
                QSet<QChar> seen, seenFolded;
                for (int i = 0; i < before.size(); ++i) {
                    EXPECT_FALSE(seen.contains(before[i])) << qPrintable(before);
                    seen.insert(before[i]);
                    if (folded) {
                        EXPECT_FALSE(seenFolded.contains(before[i].toLower())) << qPrintable(before);
                        seenFolded.insert(before[i].toLower());
                    }
                    if (i == 0 || code == 5)
                        continue;
                    const int a = code == 1 ? ListBox2()[RowOfCharacter(before[i - 1])] : KeyboardNumber(before[i - 1]);
                    const int b = code == 1 ? ListBox2()[RowOfCharacter(before[i])] : KeyboardNumber(before[i]);
                    EXPECT_FALSE(GenerationRoutines::Neighbours(a, b)) << qPrintable(before);
                }
                EXPECT_EQ(QSet<QChar>(password.begin(), password.end()).size(), password.size()) << qPrintable(password);
                const bool fixed = length <= GenerationRoutines::FixLastLength(code);
                if (!fixed) {
                    EXPECT_EQ(password, before);
                }
                for (int digit = 1; digit <= 5; ++digit) {
                    if (fixed && RepairedClasses(code).contains(QChar(u'0' + digit))) {
                        EXPECT_TRUE(HasClass(password, digit)) << digit << " " << qPrintable(password);
                    }
                    if (HasClass(before, digit)) {
                        EXPECT_TRUE(HasClass(password, digit)) << digit << " " << qPrintable(before) << " -> "
                                                               << qPrintable(password);
                    }
                }
            }
        }
    }
}

// At their largest lengths the single-class routines use every character of their class once;
// "{" never appears (it is a special character outside the drawn rows of the specials routine).
TEST(GenerationRoutines, SingleClassesAtTheirLargestLength)
{
    SeededRandomSource random(7);
    GenerationRoutines g(random);
    const struct {
        int code;
        RowRange rows;
    } cases[] = {{1, {0, 9}}, {2, {10, 35}}, {3, {36, 61}}, {4, {62, 100}}};
    for (const auto& c : cases) {
        g.Spn_Max = FindClassCode(c.code)->maxLength;
        for (int n = 0; n < 20; ++n) {
            ASSERT_EQ(g.GeneratePassword(c.code), Outcome::Done);
            QString expected, got = g.Edit1;
            for (int r = c.rows.first; r <= c.rows.last; ++r)
                expected += ListBox1().at(r);
            std::sort(expected.begin(), expected.end());
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, expected) << c.code;
        }
    }
    // Both letter cases at 26: every letter once, in one case or the other.
    g.Spn_Max = 26;
    ASSERT_EQ(g.GeneratePassword(23), Outcome::Done);
    QString letters = g.Edit1.toLower();
    std::sort(letters.begin(), letters.end());
    EXPECT_EQ(letters, QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
}

// The extended-only routine draws no empty row: the password is always L distinct characters,
// extended ones or the "{" only this routine writes (the empty row used to shorten it and repeat
// its first character). The extended repair never writes "{".
TEST(GenerationRoutines, ExtendedCharactersAreNeverEmptyRepeatedOrSpecial)
{
    SeededRandomSource random(99);
    GenerationRoutines g(random);
    bool braceSeen = false;
    for (int length : {5, 20, 40}) {
        g.Spn_Max = length;
        for (int n = 0; n < 300; ++n) {
            ASSERT_EQ(g.GeneratePassword(5), Outcome::Done);
            ASSERT_EQ(g.Edit1.size(), length);
            EXPECT_EQ(QSet<QChar>(g.Edit1.begin(), g.Edit1.end()).size(), length) << qPrintable(g.Edit1);
            for (QChar c : g.Edit1) {
                braceSeen = braceSeen || c == u'{';
                EXPECT_TRUE(c == u'{' || ClassOfCharacter(c) == 5) << qPrintable(g.Edit1);
            }
        }
    }
    EXPECT_TRUE(braceSeen);
    // The extended repair of upper case + extended: five upper-case letters get one extended
    // character, never "{" and never nothing.
    g.Spn_Max = 5;
    for (int n = 0; n < 500; ++n) {
        g.Edit1 = QStringLiteral("QWERT");
        g.EnsureClasses(35);
        ASSERT_EQ(g.Edit1.size(), 5);
        EXPECT_EQ(ClassOfCharacter(g.Edit1[4]), 5) << qPrintable(g.Edit1);
    }
}

// The coverage fixes on given passwords.
TEST(GenerationRoutines, CoverageFixes)
{
    SeededRandomSource random(3);
    GenerationRoutines g(random);
    const auto fix = [&g](int code, const char16_t* password) {
        g.Edit1 = QString::fromUtf16(password);
        g.EnsureClasses(code);
        return g.Edit1;
    };
    // Digits + lower case, five lower-case letters: the first goes, a digit is appended.
    QString out = fix(12, u"abcde");
    EXPECT_EQ(out.left(4), QStringLiteral("bcde"));
    EXPECT_EQ(ClassOfCharacter(out[4]), 1);
    // Both cases, all upper case: the first letter turns lower case in place.
    EXPECT_EQ(fix(23, u"ABCDE"), QStringLiteral("aBCDE"));
    // Digits and both cases without lower case: the leftmost capital moves to the end in lower case.
    EXPECT_EQ(fix(123, u"1A2B3"), QStringLiteral("12B3a"));
    // A class already present is left alone.
    EXPECT_EQ(fix(1234, u"aB!4c"), QStringLiteral("aB!4c"));
    // Two classes missing in a three-class code: both repaired, length kept.
    out = fix(245, u"äöüÿå");
    EXPECT_EQ(out.size(), 5);
    EXPECT_TRUE(HasClass(out, 2) && HasClass(out, 4) && HasClass(out, 5)) << qPrintable(out);
}

// A repair never removes the only character of another class: "ab!cd" under all but extended
// used to become "S3bcd", losing its one special character.
TEST(GenerationRoutines, RepairsKeepTheOnlyCharacterOfAClass)
{
    SeededRandomSource random(5);
    GenerationRoutines g(random);
    const struct {
        int code;
        const char16_t* password;
    } cases[] = {
        {1234, u"ab!cd"}, // digit in front, then the third character would be "!"
        {1234, u"abcA1"}, // the special replaces the last character, the only digit
        {12345, u"!abcd"}, // the digit repair at position 1 would take the only "!"
        {1235, u"Aä123"}, // the lower-case repair at position 2 would take the only "ä"
        {124, u"!abcd"}, // the same for the digit repair of digits, lower case and specials
        {123, u"1A234"}, // the one capital cannot turn lower case: a lower-case letter is drawn
        {123, u"a1234"}, // the same for the one lower-case letter
    };
    for (const auto& c : cases) {
        for (int n = 0; n < 50; ++n) {
            g.Edit1 = QString::fromUtf16(c.password);
            const QString before = g.Edit1;
            g.EnsureClasses(c.code);
            SCOPED_TRACE(testing::Message() << c.code << " " << qPrintable(before) << " -> " << qPrintable(g.Edit1));
            EXPECT_EQ(g.Edit1.size(), before.size());
            for (int digit = 1; digit <= 5; ++digit) {
                if (HasClass(before, digit)) {
                    EXPECT_TRUE(HasClass(g.Edit1, digit)) << digit;
                }
            }
            for (QChar expected : RepairedClasses(c.code))
                EXPECT_TRUE(HasClass(g.Edit1, expected.digitValue())) << expected.digitValue();
        }
    }
    g.Edit1 = QStringLiteral("ab!cd");
    g.EnsureClasses(1234);
    EXPECT_TRUE(g.Edit1.contains(QLatin1Char('!'))) << qPrintable(g.Edit1);
}

// An attempt whose survivors cannot fill the length is drawn again, and a source that can never
// fill it ends with an error after the cap instead of running for ever or giving a short password.
TEST(GenerationRoutines, ShortAttemptsAreRetriedAndCapped)
{
    // The first attempt draws the same character 76 times.
    ZeroSource firstAttemptStuck(76 * 4);
    GenerationRoutines g(firstAttemptStuck);
    g.Spn_Max = 20;
    ASSERT_EQ(g.GeneratePassword(5), Outcome::Done);
    EXPECT_EQ(g.Attempts(), 2);
    EXPECT_EQ(g.Edit1.size(), 20);

    ZeroSource zeros;
    GenerationRoutines stuck(zeros);
    stuck.Spn_Max = 12;
    EXPECT_EQ(stuck.GeneratePassword(124), Outcome::AttemptsExhausted);
    EXPECT_EQ(stuck.Attempts(), GenerationRoutines::kMaxAttempts);
    EXPECT_TRUE(stuck.Edit1.isEmpty());
    EXPECT_EQ(stuck.GeneratePassword(6), Outcome::UnknownCode);
}

// The numbers the precision check reads are those of the characters used, in password order.
TEST(GenerationRoutines, UsedNumbersFollowThePassword)
{
    SeededRandomSource random(13);
    GenerationRoutines g(random);
    g.Spn_Max = 8;
    ASSERT_EQ(g.GeneratePassword(1), Outcome::Done);
    std::vector<int> codes;
    for (QChar c : g.Edit1)
        codes.push_back(ListBox2()[RowOfCharacter(c)]);
    EXPECT_EQ(g.UsedNumbers(), codes);
    ASSERT_EQ(g.GeneratePassword(24), Outcome::Done);
    const std::vector<int> used = g.UsedNumbers();
    ASSERT_EQ(used.size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(used[i], KeyboardNumber(g.Unfixed()[i]));
    g.ResetWorkLists();
    EXPECT_TRUE(g.UsedNumbers().empty());
    EXPECT_TRUE(g.Lists().finalList.empty());
}

// Draws come from the system's random source: two generators started at the same moment give
// different passwords (a generator seeded from the clock gives the same one twice).
TEST(GenerationRoutines, GeneratorsStartedTogetherDiffer)
{
    SystemRandomSource system;
    GenerationRoutines a(system), b(system);
    a.Spn_Max = b.Spn_Max = 24;
    ASSERT_EQ(a.GeneratePassword(12345), Outcome::Done);
    ASSERT_EQ(b.GeneratePassword(12345), Outcome::Done);
    EXPECT_NE(a.Edit1, b.Edit1);
}
