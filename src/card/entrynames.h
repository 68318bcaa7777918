#pragma once

#include "card/cardmodel.h"

#include <QString>

// How a message names an entry of the card or a group: as the grid and the tree show them (the
// entry's identifier, the group's name), never by positions in the card the user cannot see.
namespace EntryNames {

// The group's name as the tree shows it, in the words of a message ("gruppo «Posta»"); empty
// when node is no group of the tree.
QString Group(const GroupModel& groups, int node);

// The entry as the grid shows it, with its group ("voce «Banca» del gruppo «Conti»"): its
// identifier, or else its site, its user name, or its row among its group's entries.
QString Entry(const CardModel& card, int record);

// Several entries (or places) for one message: the first few, then how many more.
QString Listed(const QStringList& names);
// The entries by name, as Entry names each, Listed.
QString Entries(const CardModel& card, const QList<int>& records);

// Whether the entry's password was found damaged when the card was read: it never decrypts.
bool PasswordDamaged(const EntryRecord& record);

// Why the entry's password cannot be used: it is damaged, or the session key does not read.
QString PasswordUnusable(const CardModel& card, int record);

} // namespace EntryNames
