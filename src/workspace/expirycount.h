#pragma once

#include "card/entryrecord.h"

#include <QDate>
#include <QList>

// The expiry classes of the card panel, by whole days d from today to the expiry date:
// active d >= 3, expiring 0 <= d <= 3 (three days left is both), expired d <= -1, neutral when
// the expiry equals the insertion (flag "N"). Records without an expiry stamp ("----", from
// older cards) and records whose stamp does not read belong to no class.
enum class ExpiryClass { Active, Expiring, Expired, Neutral };

struct ExpiryCounts {
    int Lab_attive = 0;
    int Lab_inscad = 0;
    int Lab_scadute = 0;
    int Lab_neut = 0;

    int Of(ExpiryClass c) const;
    int Total() const { return Lab_attive + Lab_inscad + Lab_scadute + Lab_neut; }
    bool operator==(const ExpiryCounts&) const = default;
};

class ExpiryCount {
public:
    static constexpr ExpiryClass kClasses[4] = {ExpiryClass::Active, ExpiryClass::Expiring, ExpiryClass::Expired,
                                                ExpiryClass::Neutral};

    // The one rule both the counters and the views follow.
    static bool InClass(const EntryRecord& record, ExpiryClass c, QDate today);
    // Every record counted; a record whose stamp does not read is skipped, never ends the count.
    static ExpiryCounts Count(const QList<EntryRecord>& records, QDate today);
    // The records of one class, in record order.
    static QList<int> View(const QList<EntryRecord>& records, ExpiryClass c, QDate today);

    // The icon a view puts into the password column, and the pie slice's colour (0x00BBGGRR).
    static int ViewIcon(ExpiryClass c);
    static int PieColour(ExpiryClass c);
    // The language rows of the counters' captions ("Attive", "In scadenza", "Scadute", "Neutre").
    static int CaptionRow(ExpiryClass c);
};
