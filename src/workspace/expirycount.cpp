/*
 * Sorts records into the four expiry classes of the card panel through one bitmask rule,
 * ClassesOf. The counters, the membership test and the class views all call that rule, so a
 * counter always equals the length of its view for the same day. It also maps each class to its
 * view icon, pie colour and caption row.
 */
#include "workspace/expirycount.h"

#include "workspace/expiryindicator.h"

namespace {

// Bit flags rather than one value, because a record can belong to two classes at once.
enum Membership : unsigned { None = 0, Active = 1, Expiring = 2, Expired = 4, Neutral = 8 };

unsigned ClassesOf(const EntryRecord& record, QDate today)
{
    // A record without an expiry stamp belongs to no class, even when its flag is N.
    if (record.FieldView(ExpiryStamp) == EntryRecord::Empty())
        return None;
    const FieldText flag = record.FieldView(ExpiryFlag);
    if (flag == u"N")
        return Neutral;
    // Any flag other than N or S leaves the record in no class.
    if (flag != u"S")
        return None;
    const auto days = ExpiryIndicator::DaysLeft(record, today);
    // An unreadable stamp gives no class. The record is skipped without stopping the count.
    if (!days)
        return None;
    unsigned m = None;
    // The ranges overlap at three days left, where the mask is Active plus Expiring; such a record
    // counts in both counters, so Total can exceed the number of classified records.
    if (*days >= 3)
        m |= Active;
    if (*days >= 0 && *days <= 3)
        m |= Expiring;
    if (*days <= -1)
        m |= Expired;
    return m;
}

// Maps the public enum to its bit; an unlisted value gives None and so matches nothing.
unsigned Bit(ExpiryClass c)
{
    switch (c) {
    case ExpiryClass::Active:
        return Active;
    case ExpiryClass::Expiring:
        return Expiring;
    case ExpiryClass::Expired:
        return Expired;
    case ExpiryClass::Neutral:
        return Neutral;
    }
    return None;
}

} // namespace

int ExpiryCounts::Of(ExpiryClass c) const
{
    switch (c) {
    case ExpiryClass::Active:
        // Of reads the counter field that belongs to each class, in the same order as Bit.
        return Lab_attive;
    case ExpiryClass::Expiring:
        return Lab_inscad;
    case ExpiryClass::Expired:
        return Lab_scadute;
    case ExpiryClass::Neutral:
        return Lab_neut;
    }
    return 0;
}

bool ExpiryCount::InClass(const EntryRecord& record, ExpiryClass c, QDate today)
{
    return (ClassesOf(record, today) & Bit(c)) != 0;
}

ExpiryCounts ExpiryCount::Count(const QList<EntryRecord>& records, QDate today)
{
    ExpiryCounts n;
    for (const EntryRecord& r : records) {
        const unsigned m = ClassesOf(r, today);
        n.Lab_attive += (m & Active) != 0;
        n.Lab_inscad += (m & Expiring) != 0;
        n.Lab_scadute += (m & Expired) != 0;
        n.Lab_neut += (m & Neutral) != 0;
    }
    return n;
}

// Returns positions in records, not copies, so the grid can reach each record by index.
QList<int> ExpiryCount::View(const QList<EntryRecord>& records, ExpiryClass c, QDate today)
{
    QList<int> rows;
    const unsigned bit = Bit(c);
    for (int i = 0; i < records.size(); ++i)
        if (ClassesOf(records.at(i), today) & bit)
            rows.append(i);
    return rows;
}

int ExpiryCount::ViewIcon(ExpiryClass c)
{
    switch (c) {
    case ExpiryClass::Active:
        return ExpiryIndicator::kActive;
    case ExpiryClass::Expiring:
        return ExpiryIndicator::kExpiring;
    case ExpiryClass::Expired:
        return ExpiryIndicator::kExpired;
    case ExpiryClass::Neutral:
        return ExpiryIndicator::kNeutral;
    }
    return ExpiryIndicator::kNone;
}

int ExpiryCount::PieColour(ExpiryClass c)
{
    switch (c) {
    case ExpiryClass::Active:
        return 0x00FF00;
    case ExpiryClass::Expiring:
        return 0x00FFFF;
    case ExpiryClass::Expired:
        return 0x0000FF;
    case ExpiryClass::Neutral:
        return 0xF0CAA6;
    }
    return 0;
}

int ExpiryCount::CaptionRow(ExpiryClass c)
{
    // Relies on the enum order Active, Expiring, Expired, Neutral: Active gives row 197 and
    // Expired gives 199.
    return 197 + static_cast<int>(c);
}
