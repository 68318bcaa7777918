#pragma once

#include "card/entryrecord.h"
#include "card/groupmodel.h"

#include <QDate>
#include <QDateTime>
#include <QString>

class LanguageTable;

// The texts and icons of the summary row (-1: no picture).
struct SummaryRow {
    QString Lab_nodi;      // "Voci nella scheda: n"
    QString Lab_pass;      // "Password: n"
    QString Lab_group;     // "Gruppo: name"
    QString Lab_valut;     // "Valutazione: 62 %  Chr 7.75 %"
    QString Lab_dizionari;
    QString Lab_acqui;
    QString Lab_ins;
    QString Lab_scad;
    QString Lab_desc;      // "Clipboard"
    QString Lab_clipbo;    // "Contenuti" or the countdown text
    int Image8 = -1;       // group icon
    int Image13 = 101;     // dictionary icon
    int Image16 = 60;      // expiry icon
    bool iconsVisible = false;

    bool operator==(const SummaryRow&) const = default;
};

// Fills the summary row from a record and the card's counts.
class RecordSummary {
public:
    static constexpr int kDictionaryIcons[3] = {101, 102, 103};

    // Cell 1: node and record counts.
    static void ShowCounts(SummaryRow& row, const LanguageTable& language, int nodes, int records);
    // Cells 2 to 4 from the record; the group icon is its group node's image; the dictionary
    // icon changes only for the indexes "0", "1", "2"; the icons are shown.
    static void ShowRecord(SummaryRow& row, const LanguageTable& language, const EntryRecord& record,
                           const GroupModel& groups, QDate today);
    // Cell 5 at rest.
    static void ShowClipboardAtRest(SummaryRow& row, const LanguageTable& language);
    // Hides the icons and empties cells 2 to 5 (the counts stay).
    static void Clear(SummaryRow& row);

    // Whether the record carries a strength rating to show.
    static bool HasRating(const EntryRecord& record);
    // Cell 2's lower line; empty for a record without a rating.
    static QString RatingText(const LanguageTable& language, const EntryRecord& record);
    // The hover hint of the insertion and expiry cells: "+ n" days left, "- n" days past (whole
    // days, halves to even), empty when the expiry equals the insertion (less than half a day
    // apart) or a date does not read.
    static QString ExpiryHint(const QString& inserted, const QString& expiry, const QDateTime& now);
    // The hint of the grid's password column: " " + expiryCaption + " " + the expiry stamp for an
    // entry that expires, " " + neutralCaption for one that does not; empty for an entry whose
    // expiry is unset ("---").
    static QString PasswordColumnHint(const EntryRecord& record, const QString& expiryCaption,
                                      const QString& neutralCaption);
};
