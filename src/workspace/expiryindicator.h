#pragma once

#include "card/entryrecord.h"

#include <QDate>

#include <optional>

// The expiry indicator of a record: the icon its grid row and the summary row show.
// Days left are the calendar date of the expiry stamp minus today, time parts ignored.
class ExpiryIndicator {
public:
    static constexpr int kActive = 48;    // four days or more left
    static constexpr int kExpiring = 120; // 0 to 3 days left
    static constexpr int kExpired = 60;   // past its expiry date
    static constexpr int kNeutral = 125;  // no expiry ("N": expiry equals insertion)
    static constexpr int kNone = -1;

    // Whole days from today to the expiry date; nothing for "----" or an unreadable stamp.
    static std::optional<int> DaysLeft(const EntryRecord& record, QDate today);
    // The icon for a number of days left.
    static int IconForDays(int days);
    // The row indicator: 125 for flag "N", the days-left icon for flag "S", none for records
    // without an expiry stamp (taken over from older cards) or with an unreadable one.
    static int RowIcon(const EntryRecord& record, QDate today);
    // The summary row's expiry icon: 60 by default, 125 for flag "N", the row icon for "S".
    static int SummaryIcon(const EntryRecord& record, QDate today);
};
