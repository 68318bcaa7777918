// Expiry classes at their day boundaries, counters that agree with the views, and records whose
// stamps do not read.

#include "workspace/expirycount.h"
#include "workspace/workspacefixture.h"

#include <gtest/gtest.h>

namespace {

// A fixed today keeps the day boundaries independent of the clock, so In(-1) is always 14 June
// 2024.
const QDate kToday(2024, 6, 15);

// Every record shares the identifier slot, group and creation stamp; only the expiry text and the
// flag vary between cases.
EntryRecord Expiring(SessionFixture& s, const QString& id, const QString& expiry, const QString& flag)
{
    return MakeRecord(s, id, 2, "Internet", "secret1", "01/01/2024 08.00.00", expiry, flag);
}

// A stamp at 23:59 still counts as that day: In(0) is expected to be expiring, not expired.
QString In(int days)
{
    return EntryRecord::FormatStamp(kToday.addDays(days), QTime(23, 59, 0));
}

} // namespace

TEST(ExpiryCount, ClassesAtTheDayBoundaries)
{
    SessionFixture s;
    // One row per stamp, with the expected answer for each of the four classes; the classes can
    // overlap, and a stamp that does not parse belongs to none.
    struct Case {
        QString expiry;
        const char* flag;
        bool active, expiring, expired, neutral;
    } cases[] = {
        {In(10), "S", true, false, false, false},
        {In(4), "S", true, false, false, false},
        {In(3), "S", true, true, false, false}, // three days left: active and expiring alike
        {In(2), "S", false, true, false, false},
        {In(0), "S", false, true, false, false},
        {In(-1), "S", false, false, true, false},
        {In(-400), "S", false, false, true, false},
        {In(0), "N", false, false, false, true},
        {"----", "----", false, false, false, false}, // taken over from an older card
        {"----", "N", false, false, false, false},
        {"31/02/2024 10.00.00", "S", false, false, false, false}, // no such day
        {"15/06/24 10.00.00", "S", false, true, false, false},   // two-digit year, today
        {"5/7/2024 1.2.3", "S", true, false, false, false},      // single digits
        {"ieri", "S", false, false, false, false},
    };
    // Each class is asked separately, and `what` names the failing stamp and flag in the message.
    for (const Case& c : cases) {
        const EntryRecord r = Expiring(s, "X", c.expiry, QString::fromLatin1(c.flag));
        const std::string what = c.expiry.toStdString() + " " + c.flag;
        EXPECT_EQ(ExpiryCount::InClass(r, ExpiryClass::Active, kToday), c.active) << what;
        EXPECT_EQ(ExpiryCount::InClass(r, ExpiryClass::Expiring, kToday), c.expiring) << what;
        EXPECT_EQ(ExpiryCount::InClass(r, ExpiryClass::Expired, kToday), c.expired) << what;
        EXPECT_EQ(ExpiryCount::InClass(r, ExpiryClass::Neutral, kToday), c.neutral) << what;
    }
}

TEST(ExpiryCount, CountersMatchTheViewsAndBadRecordsAreSkipped)
{
    SessionFixture s;
    QList<EntryRecord> records = {
        Expiring(s, "A", In(10), "S"), Expiring(s, "B", In(3), "S"),
        Expiring(s, "Bad", "not a date", "S"), // in the middle: the count goes on past it
        Expiring(s, "C", In(0), "S"),    Expiring(s, "D", In(-1), "S"),
        Expiring(s, "E", In(0), "N"),    Expiring(s, "F", "----", "----"),
    };
    EntryRecord shortRecord; // a record without expiry fields at all
    shortRecord.SetFields({QStringLiteral("Short")});
    // Putting the short record at index 1 shifts the rest: 0 A, 1 Short, 2 B, 3 Bad, 4 C, 5 D, 6
    // E, 7 F.
    records.insert(1, shortRecord);

    const ExpiryCounts n = ExpiryCount::Count(records, kToday);
    // Active is A and B, expiring is B and C, expired is D, and neutral is E; Short, Bad and F
    // fall in no class.
    EXPECT_EQ(n, (ExpiryCounts{2, 2, 1, 1}));
    EXPECT_EQ(n.Total(), 6) << "three days left counts twice";
    for (ExpiryClass c : ExpiryCount::kClasses)
        EXPECT_EQ(ExpiryCount::View(records, c, kToday).size(), n.Of(c)) << static_cast<int>(c);
    // These are list positions: 2 is B and 4 is C, counted after the inserted record.
    EXPECT_EQ(ExpiryCount::View(records, ExpiryClass::Expiring, kToday), (QList<int>{2, 4}));
    EXPECT_EQ(ExpiryCount::View(records, ExpiryClass::Neutral, kToday), (QList<int>{6}));
    // An empty list gives zero in every class.
    EXPECT_EQ(ExpiryCount::Count({}, kToday), ExpiryCounts{});
}
