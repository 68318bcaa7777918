/*
 * Gives messages names for entries and groups, built from what the grid and the tree show. Entry
 * uses the shown name or, failing that, a row number counted over the records before it. It adds
 * the group's name when field GroupNodeIndex parses to a node the tree holds. Entries and Listed
 * join such names and stop naming after five. PasswordDamaged reads the mark CardText puts before
 * a damaged password, and PasswordUnusable uses it to choose between two messages.
 */
#include "card/entrynames.h"

#include "card/cardtext.h"
#include "foundation/fixedtexts.h"

namespace EntryNames {

namespace {

// What the grid shows of the entry that names it: its identifier, else its site, else its
// user name (a field left empty holds the empty mark).
QString ShownName(const EntryRecord& r)
{
    // Tried in this order: the first field that is neither blank after trimming nor the empty mark
    // wins, so an identifier of blanks falls through to the site.
    for (const EntryField field : {Identifier, Site, UserName}) {
        const QString value = r.Field(field).trimmed();
        if (!value.isEmpty() && value != EntryRecord::Empty())
            return value;
    }
    return {};
}

} // namespace

QString Group(const GroupModel& groups, int node)
{
    if (!groups.IsValidNode(node))
        return {};
    return FixedTexts::Text(FixedTexts::Id::GroupNamed).arg(groups.nodes.at(node).text.trimmed());
}

QString Entry(const CardModel& card, int record)
{
    using Id = FixedTexts::Id;
    if (record < 0 || record >= card.records.size())
        return {};
    const EntryRecord& r = card.records.at(record);
    bool numbered = false;
    const int node = r.FieldView(GroupNodeIndex).toInt(&numbered);
    const bool inGroup = numbered && card.groups.IsValidNode(node);
    QString entry;
    if (const QString name = ShownName(r); !name.isEmpty()) {
        entry = FixedTexts::Text(Id::EntryNamed).arg(name);
    } else {
        // Its row in the group's grid, which lists the group's entries in card order.
        const QString group = r.Field(GroupNodeIndex);
        // Counts from 1 and adds one for each earlier record whose group field matches as stored
        // text; with no valid group every earlier record counts, so record 3 gives row 4.
        int row = 1;
        for (int i = 0; i < record; ++i) {
            if (!inGroup || card.records.at(i).Field(GroupNodeIndex) == group)
                ++row;
        }
        entry = FixedTexts::Text(Id::EntryRowNamed).arg(row);
    }
    if (!inGroup)
        return entry;
    return FixedTexts::Text(Id::EntryInGroup).arg(entry, card.groups.nodes.at(node).text.trimmed());
}

QString Listed(const QStringList& names)
{
    // With seven names, the first five are joined by "; " and the EntriesMore text is given 2.
    constexpr qsizetype kNamed = 5;
    if (names.size() <= kNamed)
        return names.join(QStringLiteral("; "));
    return names.first(kNamed).join(QStringLiteral("; "))
           + FixedTexts::Text(FixedTexts::Id::EntriesMore).arg(names.size() - kNamed);
}

QString Entries(const CardModel& card, const QList<int>& records)
{
    QStringList names;
    for (const int record : records)
        names << Entry(card, record);
    return Listed(names);
}

bool PasswordDamaged(const EntryRecord& record)
{
    return record.Field(Password).startsWith(QLatin1Char(CardText::kDamagedPasswordMark));
}

QString PasswordUnusable(const CardModel& card, int record)
{
    // An index out of range, or a password without the mark, falls to the session-key message.
    if (record >= 0 && record < card.records.size() && PasswordDamaged(card.records.at(record)))
        return FixedTexts::Text(FixedTexts::Id::PasswordDamaged).arg(Entry(card, record));
    return FixedTexts::Text(FixedTexts::Id::SessionKeyUnreadable);
}

} // namespace EntryNames
