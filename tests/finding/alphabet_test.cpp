// The personal alphabet: random alphabets from the random source, what is stored, the mapping
// of printed texts and the test field, and the validity shown for a dated alphabet.

#include "crypto/randomsource.h"
#include "workspace/personalalphabet.h"
#include "support/testrandomsources.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

const QDate kToday(2024, 6, 15);

} // namespace

// Each seed drives its own SeededRandomSource, so the 200 draws differ; every one must be
// complete, use only pool symbols and keep the given date and validity.
TEST(PersonalAlphabet, RandomAlphabetsAreCompleteDistinctAndFromThePool)
{
    // The pool holds 189 entries; the first is left out, and the other 188 are distinct and are
    // the only symbols a random alphabet may use.
    EXPECT_EQ(PersonalAlphabet::Pool().size(), 189);
    const QStringList pool = PersonalAlphabet::Pool().mid(1);
    EXPECT_EQ(QSet<QString>(pool.begin(), pool.end()).size(), 188);
    QSet<QString> seenForA;
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        SeededRandomSource random(seed);
        const PersonalAlphabet a = PersonalAlphabet::Random(random, kToday, 12);
        ASSERT_TRUE(a.IsComplete()) << seed;
        for (int p = 0; p < PersonalAlphabet::kCharacters; ++p)
            ASSERT_TRUE(pool.contains(a.Symbol(p))) << seed << " " << p;
        EXPECT_EQ(a.Created(), kToday);
        EXPECT_EQ(a.Validity(), 12);
        seenForA.insert(a.Symbol(0));
    }
    // Over 200 seeds the symbol for position 0 takes more than 60 values, so it depends on the
    // seed.
    EXPECT_GT(seenForA.size(), 60) << "the draws follow the random source";
}

TEST(PersonalAlphabet, OnlyCompleteAlphabetsAreStoredAndAlwaysDated)
{
    SeededRandomSource random(7);
    PersonalAlphabet a = PersonalAlphabet::Random(random, QDate(2024, 6, 1), 30);
    // Store returns no lines for an incomplete alphabet; otherwise one line per character as
    // character plus symbol, then the date as dd/MM/yyyy, then the validity.
    const auto lines = a.Store(kToday);
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), PersonalAlphabet::kLines);
    EXPECT_EQ(lines->at(0), QStringLiteral("A") + a.Symbol(0));
    EXPECT_EQ(lines->at(61), QStringLiteral("9") + a.Symbol(61));
    // The alphabet's own creation date (1 June) is stored, not the date passed to Store (15 June).
    EXPECT_EQ(lines->at(62), QStringLiteral("01/06/2024"));
    EXPECT_EQ(lines->at(63), QStringLiteral("30"));
    EXPECT_EQ(PersonalAlphabet::Load(*lines), a) << "round trip";

    // Built by hand, without a date: stored with today's date.
    PersonalAlphabet hand = PersonalAlphabet::Load(lines->mid(0, 62));
    EXPECT_FALSE(hand.Created());
    // An undated alphabet takes the date given to Store, here kToday, written as 15/06/2024.
    EXPECT_EQ(hand.Store(kToday)->at(62), QStringLiteral("15/06/2024"));

    // A symbol held twice or a character without one: nothing is stored.
    const QString symbolOfB = hand.Symbol(1);
    EXPECT_FALSE(hand.Assign(0, symbolOfB)) << "a symbol in use is refused";
    EXPECT_FALSE(hand.Assign(0, QStringLiteral("€"))) << "not a pool symbol";
    // Clearing position 5 leaves a character without a symbol, so Store refuses it.
    hand.Clear(5);
    EXPECT_FALSE(hand.IsComplete());
    EXPECT_FALSE(hand.Store(kToday));
    QStringList twice = *lines;
    twice[2] = QStringLiteral("C") + a.Symbol(0);
    EXPECT_FALSE(PersonalAlphabet::Load(twice).IsComplete());
    EXPECT_FALSE(PersonalAlphabet::Load({}).Store(kToday));
}

// Map keeps every unmapped character; Translate keeps only mapped symbols, so "A b-è9!" prints as
// "# ¿-è~!" but tests as "#¿~".
TEST(PersonalAlphabet, MappingOfPrintsAndOfTheTestField)
{
    PersonalAlphabet a;
    // A default alphabet starts with no symbols; 'A' and 'b' are looked up as separate positions.
    ASSERT_TRUE(a.Assign(PersonalAlphabet::PositionOf(QLatin1Char('A')), QStringLiteral("#")));
    ASSERT_TRUE(a.Assign(PersonalAlphabet::PositionOf(QLatin1Char('b')), QStringLiteral("¿")));
    ASSERT_TRUE(a.Assign(PersonalAlphabet::PositionOf(QLatin1Char('9')), QStringLiteral("~")));
    struct Case {
        const char16_t* text;
        const char16_t* printed;
        const char16_t* tested;
    } cases[] = {
        {u"Ab9", u"#¿~", u"#¿~"},
        {u"A b-è9!", u"# ¿-è~!", u"#¿~"}, // punctuation, blanks and accents kept in print, dropped in test
        {u"Ac", u"#c", u"#"},              // a character without a symbol prints as it is
        {u"", u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(a.Map(c.text), QString::fromUtf16(c.printed));
        EXPECT_EQ(a.Translate(c.text), QString::fromUtf16(c.tested));
    }
}

TEST(AlphabetExpiry, DaysLeftStateAndIcon)
{
    SeededRandomSource random(3);
    // Each stored alphabet is dated on the day it was created, so days elapsed is today minus that
    // date.
    auto dated = [&](QDate created, int validity) {
        return *PersonalAlphabet::Random(random, created, validity).Store(created);
    };
    struct Case {
        int createdDaysAgo;
        int validity;
        int daysLeft;
        AlphabetExpiry::State state;
        int warningRow, activeRow, icon;
    } cases[] = {
        {0, 7, 7, AlphabetExpiry::State::Normal, 187, 191, 61},
        {28, 30, 2, AlphabetExpiry::State::FewDays, 188, 191, 69},
        {29, 30, 1, AlphabetExpiry::State::OneDay, 189, 191, 69},
        {30, 30, 0, AlphabetExpiry::State::Expired, 190, 193, 62},
        {45, 30, 0, AlphabetExpiry::State::Expired, 190, 193, 62},
    };
    for (const Case& c : cases) {
        const auto e = AlphabetExpiry::Of(dated(kToday.addDays(-c.createdDaysAgo), c.validity), kToday);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->daysLeft, c.daysLeft) << c.createdDaysAgo;
        EXPECT_EQ(e->elapsed, c.createdDaysAgo);
        EXPECT_EQ(e->state, c.state) << c.createdDaysAgo;
        EXPECT_EQ(e->WarningRow(), c.warningRow);
        EXPECT_EQ(e->ActiveRow(), c.activeRow);
        EXPECT_EQ(e->WindowIcon(), c.icon);
        // expires is today plus validity minus elapsed, so the 45-day case expired 15 days ago.
        EXPECT_EQ(e->expires, kToday.addDays(c.validity - c.createdDaysAgo));
    }
    // No alphabet, or one whose date line does not read: not active.
    EXPECT_FALSE(AlphabetExpiry::Of({}, kToday));
    QStringList undated = dated(kToday, 7);
    // "15/6" does not read as a full date, so no expiry is given.
    undated[62] = QStringLiteral("15/6");
    EXPECT_FALSE(AlphabetExpiry::Of(undated, kToday));
    // A stored validity outside 7 to 30 is taken clamped.
    QStringList longLived = dated(kToday, 7);
    longLived[63] = QStringLiteral("90");
    // Created today with a stored 90, the validity is taken as 30, leaving 30 days.
    EXPECT_EQ(AlphabetExpiry::Of(longLived, kToday)->daysLeft, 30);
}
