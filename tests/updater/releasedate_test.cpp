/*
 * Checks ReleaseDate's two entry points: Parse turns one text line into an optional date and time,
 * and IsNewer weighs such a value against a plain executable date. The first test runs a table of
 * accepted and refused lines through Parse under a fixed default locale, comparing the date and
 * time parts separately. The second feeds parsed lines to IsNewer, where a release on the
 * executable's own day counts only when it carries a time past midnight.
 */
#include "foundation/releasedate.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

// One row of the parse table; when valid is false, date and time stay default-constructed and are
// never compared.
struct ParseCase
{
    const char* line;
    bool valid;
    QDate date;
    QTime time;
};

TEST(ReleaseDate, ParsesOnlyTheFixedFormats)
{
    // The user's locale must not matter: an American locale reads "03/04/2026" the same way.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The slashed form is read day first, so every accepted slashed line gives the third day of
    // the fourth month even under the US default set above. Two-digit years, a day the month
    // lacks, mixed time separators, a one-digit minute, an hour alone, an offset suffix and a
    // dotted date are all refused.
    const ParseCase cases[] = {
        {"03/04/2026", true, QDate(2026, 4, 3), QTime(0, 0)},
        {"3/4/2026", true, QDate(2026, 4, 3), QTime(0, 0)},
        {"03/04/2026 14.05.09", true, QDate(2026, 4, 3), QTime(14, 5, 9)},
        {"03/04/2026 14:05:09", true, QDate(2026, 4, 3), QTime(14, 5, 9)},
        {"03/04/2026 14.05", true, QDate(2026, 4, 3), QTime(14, 5)},
        {"03/04/2026 9:05", true, QDate(2026, 4, 3), QTime(9, 5)},
        {"  03/04/2026 00.00.01\r", true, QDate(2026, 4, 3), QTime(0, 0, 1)},
        {"\xEF\xBB\xBF" "03/04/2026", true, QDate(2026, 4, 3), QTime(0, 0)},
        {"2026-04-03", true, QDate(2026, 4, 3), QTime(0, 0)},
        {"2026-04-03T14:05:09", true, QDate(2026, 4, 3), QTime(14, 5, 9)},
        {"2026-04-03 14:05", true, QDate(2026, 4, 3), QTime(14, 5)},
        {"", false, {}, {}},
        {"abc", false, {}, {}},
        {"31/02/2026", false, {}, {}},
        {"03/04/26", false, {}, {}},
        {"03/04/2026 25.00.00", false, {}, {}},
        {"03/04/2026 14.05:09", false, {}, {}},
        {"03/04/2026 14:5", false, {}, {}},
        {"03/04/2026 14:60", false, {}, {}},
        {"03/04/2026 14", false, {}, {}},
        {"03/04/2026 garbage", false, {}, {}},
        {"2026-04-03T14:05:09+02:00", false, {}, {}},
        {"04.03.2026", false, {}, {}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.line);
        // Decoded as UTF-8, so a multi-byte sequence reaches Parse as characters rather than as
        // separate Latin-1 bytes.
        const std::optional<QDateTime> parsed = ReleaseDate::Parse(QString::fromUtf8(c.line));
        ASSERT_EQ(parsed.has_value(), c.valid);
        if (c.valid) {
            EXPECT_EQ(parsed->date(), c.date);
            EXPECT_EQ(parsed->time(), c.time);
        }
    }
    // QLocale::setDefault is process-wide, so the system locale is put back for the tests that run
    // after this one.
    QLocale::setDefault(QLocale::system());
}

TEST(ReleaseDate, SameDayCountsOnlyWithALaterTime)
{
    const QDate exe(2026, 4, 3);
    struct Case
    {
        const char* line;
        bool newer;
    } cases[] = {
        {"03/04/2026", false},
        {"02/04/2026 23.59.59", false},
        {"03/04/2026 00.00.01", true},
        {"03/04/2026 00.01", true},
        {"04/04/2026", true},
        {"2027-01-01", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<QDateTime> release = ReleaseDate::Parse(QString::fromLatin1(c.line));
        ASSERT_TRUE(release.has_value());
        // The executable day has no time, so a release on that same day is newer only if its time
        // is after midnight: 00.00.01 and 00.01 count, a bare date does not, and the previous day
        // at 23.59.59 does not.
        EXPECT_EQ(ReleaseDate::IsNewer(*release, exe), c.newer);
    }
    // An invalid executable date makes IsNewer answer false even for a release on a later day.
    EXPECT_FALSE(ReleaseDate::IsNewer(*ReleaseDate::Parse(QStringLiteral("04/04/2026")), QDate()));
}

} // namespace
