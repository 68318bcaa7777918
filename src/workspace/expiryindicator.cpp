/*
 * Works out a record's days left from its expiry stamp and turns them into the icon shown in the
 * grid row and in the summary row. RowIcon checks the stamp, then the flag, then the days.
 * SummaryIcon checks the flag first and falls back to the expired icon.
 */
#include "workspace/expiryindicator.h"

std::optional<int> ExpiryIndicator::DaysLeft(const EntryRecord& record, QDate today)
{
    const FieldText stamp = record.FieldView(ExpiryStamp);
    if (stamp == EntryRecord::Empty())
        return std::nullopt;
    const auto date = EntryRecord::ParseStampDate(stamp);
    if (!date)
        return std::nullopt;
    // Counts only whole calendar days, and the result is positive for a future expiry: an expiry
    // two days after today gives 2.
    return static_cast<int>(today.daysTo(*date));
}

int ExpiryIndicator::IconForDays(int days)
{
    // Four or more days left give the active icon. Exactly 3 days left gives the expiring icon
    // here, although ExpiryCount also puts that record in the Active class.
    if (days >= 4)
        return kActive;
    if (days >= 0)
        return kExpiring;
    return kExpired;
}

int ExpiryIndicator::RowIcon(const EntryRecord& record, QDate today)
{
    // The missing-stamp check comes first, so an N record without a stamp shows no icon in its
    // row.
    if (record.FieldView(ExpiryStamp) == EntryRecord::Empty())
        return kNone;
    const FieldText flag = record.FieldView(ExpiryFlag);
    if (flag == u"N")
        return kNeutral;
    if (flag != u"S")
        return kNone;
    const auto days = DaysLeft(record, today);
    return days ? IconForDays(*days) : kNone;
}

int ExpiryIndicator::SummaryIcon(const EntryRecord& record, QDate today)
{
    const FieldText flag = record.FieldView(ExpiryFlag);
    // Unlike RowIcon, an N flag gives the neutral icon here even without a stamp.
    if (flag == u"N")
        return kNeutral;
    if (flag == u"S") {
        const int icon = RowIcon(record, today);
        // An S record whose stamp is missing or unreadable drops through to the expired icon, as
        // does any flag other than N or S.
        if (icon != kNone)
            return icon;
    }
    return kExpired;
}
