/*
 * Turns a card's counts and one record's fields into the summary row's texts and icons, and builds
 * the grid's hover hints from a record's stamps and expiry flag. Clear keeps the counts cell
 * filled by ShowCounts and resets every other field to SummaryRow's defaults.
 */
#include "workspace/recordsummary.h"

#include "app/languagetable.h"
#include "workspace/expiryindicator.h"

#include <cmath>

void RecordSummary::ShowCounts(SummaryRow& row, const LanguageTable& language, int nodes, int records)
{
    row.Lab_nodi = language.Row(203) + QStringLiteral(": ") + QString::number(nodes);
    row.Lab_pass = language.Row(204) + QStringLiteral(": ") + QString::number(records);
}

bool RecordSummary::HasRating(const EntryRecord& record)
{
    // The meter leaves a class word for every password it rates (the generator its own class
    // text); an entry stored unrated, or taken over from an older card, has none.
    const QString strengthClass = record.Field(StrengthClass).trimmed();
    // Both tests must pass: the value must read as a whole number, and the class word must be
    // neither blank nor EntryRecord::Empty().
    bool number = false;
    record.Field(StrengthValue).trimmed().toInt(&number);
    return number && !strengthClass.isEmpty() && strengthClass != EntryRecord::Empty();
}

QString RecordSummary::RatingText(const LanguageTable& language, const EntryRecord& record)
{
    if (!HasRating(record))
        return QString();
    return language.Row(206) + QStringLiteral(": ") + record.Field(StrengthValue) + QStringLiteral(" %  Chr ")
         + record.Field(StrengthPerChar) + QStringLiteral(" %");
}

void RecordSummary::ShowRecord(SummaryRow& row, const LanguageTable& language, const EntryRecord& record,
                               const GroupModel& groups, QDate today)
{
    row.Lab_group = language.Row(205) + QStringLiteral(": ") + record.Field(GroupName);
    row.Lab_valut = RatingText(language, record);
    row.Lab_dizionari = record.Field(DictionaryName);
    row.Lab_acqui = record.Field(StrengthClass);
    const FieldText dictionary = record.FieldView(DictionaryIndex);
    // Image13 keeps its earlier value unless the index reads exactly "0", "1" or "2", which picks
    // the matching kDictionaryIcons entry.
    for (int i = 0; i < 3; ++i)
        if (dictionary == QString::number(i))
            row.Image13 = kDictionaryIcons[i];
    row.Lab_ins = record.Field(EntryStamp);
    row.Lab_scad = record.Field(ExpiryStamp);
    const int group = record.GroupIndex();
    // An invalid group node leaves Image8 as it was, which is -1 on a fresh row.
    if (groups.IsValidNode(group))
        row.Image8 = groups.ImageOf(group);
    row.Image16 = ExpiryIndicator::SummaryIcon(record, today);
    row.iconsVisible = true;
}

void RecordSummary::ShowClipboardAtRest(SummaryRow& row, const LanguageTable& language)
{
    row.Lab_desc = language.Row(207);
    row.Lab_clipbo = language.Row(208);
}

void RecordSummary::Clear(SummaryRow& row)
{
    // The counts are saved across the reset because they describe the card, not the record.
    const QString nodes = row.Lab_nodi;
    const QString records = row.Lab_pass;
    row = SummaryRow();
    row.Lab_nodi = nodes;
    row.Lab_pass = records;
}

QString RecordSummary::ExpiryHint(const QString& inserted, const QString& expiry, const QDateTime& now)
{
    const std::optional<QDateTime> scad = EntryRecord::ParseStamp(expiry, true);
    const std::optional<QDateTime> ins = EntryRecord::ParseStamp(inserted, true);
    if (!scad || !ins)
        return QString();
    constexpr double kDay = 86400.0;
    // Stamps less than half a day apart round to zero days and give no hint.
    if (std::nearbyint(double(ins->secsTo(*scad)) / kDay) == 0.0)
        return QString();
    // Counts unsigned days from now to the expiry, rounded half to even, and takes the sign from
    // comparing the two instants. For example, 2.5 days ahead gives "+ 2" and 3.5 days past gives
    // "- 4".
    const double days = std::nearbyint(std::abs(double(now.secsTo(*scad))) / kDay);
    return (*scad > now ? QStringLiteral("+ ") : QStringLiteral("- ")) + QString::number(qint64(days));
}

QString RecordSummary::PasswordColumnHint(const EntryRecord& record, const QString& expiryCaption,
                                          const QString& neutralCaption)
{
    const QString expiry = record.Field(ExpiryStamp);
    // The stamp's first character is skipped, so an unset expiry matches any first character
    // followed by two blanks and "---".
    if (expiry.mid(1) == QLatin1String("  ---"))
        return QString();
    // Only the flag "S" marks an expiring entry; any other value gives the neutral caption.
    if (record.Field(ExpiryFlag) == QLatin1String("S"))
        return QLatin1Char(' ') + expiryCaption + QLatin1Char(' ') + expiry;
    return QLatin1Char(' ') + neutralCaption;
}
