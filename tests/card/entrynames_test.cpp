// How messages name an entry: as the grid and the tree show it.
#include "card/entrynames.h"
#include "card/cardtext.h"

#include <gtest/gtest.h>

namespace {

EntryRecord Record(const QString& identifier, const QString& site, const QString& user, const QString& group)
{
    EntryRecord r;
    r.GroupTag = QStringLiteral(" ");
    r.PadFields();
    r.SetField(Identifier, identifier);
    r.SetField(Site, site);
    r.SetField(UserName, user);
    r.SetField(Password, QStringLiteral("QUJDREVGR0hJSktMTU5PUA=="));
    r.SetField(GroupNodeIndex, group);
    return r;
}

TEST(EntryNames, AnEntryIsNamedAsTheGridAndTheTreeShowIt)
{
    CardModel card;
    card.groups.nodes = {{QStringLiteral("Radice"), 0}, {QStringLiteral("Posta"), 1}, {QStringLiteral(" Conti"), 2}};
    const QString e = EntryRecord::Empty();
    card.records = {
        Record(QStringLiteral("Banca"), e, e, QStringLiteral("2")),
        Record(e, QStringLiteral("www.esempio.it"), e, QStringLiteral("1")),
        Record(e, e, QStringLiteral("mario"), QStringLiteral("1")),
        Record(e, e, e, QStringLiteral("2")),
        Record(QStringLiteral("Orfana"), e, e, QStringLiteral("9")),
        Record(e, e, e, QStringLiteral("x")),
    };
    const struct {
        int record;
        const char* named;
    } cases[] = {
        {0, "voce «Banca» del gruppo «Conti»"},          // the identifier; the name as the tree shows it
        {1, "voce «www.esempio.it» del gruppo «Posta»"}, // no identifier: the site
        {2, "voce «mario» del gruppo «Posta»"},          // nor a site: the user name
        {3, "voce n. 2 del gruppo «Conti»"},             // no name at all: its row in the group's grid
        {4, "voce «Orfana»"},                            // a group index the tree lacks
        {5, "voce n. 6"},                                // no group: its place in the card
        {6, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EntryNames::Entry(card, c.record).toStdString(), c.named) << c.record;
    EXPECT_EQ(EntryNames::Group(card.groups, 1).toStdString(), "gruppo «Posta»");
    EXPECT_TRUE(EntryNames::Group(card.groups, 3).isEmpty());

    // Many entries: the first five, then how many more.
    EXPECT_EQ(EntryNames::Entries(card, {0, 1}).toStdString(),
              "voce «Banca» del gruppo «Conti»; voce «www.esempio.it» del gruppo «Posta»");
    EXPECT_TRUE(EntryNames::Entries(card, {0, 1, 2, 3, 4, 5, 0}).endsWith(QStringLiteral("; voce «Orfana» e altre 2")));

    // A password marked damaged says so; any other that does not decrypt blames the session key.
    card.records[0].SetField(Password, CardText::MarkPasswordDamaged(card.records[0].Field(Password)));
    EXPECT_TRUE(EntryNames::PasswordDamaged(card.records[0]));
    EXPECT_TRUE(EntryNames::PasswordUnusable(card, 0).contains(QStringLiteral("voce «Banca» del gruppo «Conti»")));
    EXPECT_TRUE(EntryNames::PasswordUnusable(card, 0).contains(QStringLiteral("la scheda è danneggiata")));
    EXPECT_FALSE(EntryNames::PasswordDamaged(card.records[1]));
    EXPECT_EQ(EntryNames::PasswordUnusable(card, 1).toStdString(),
              "La chiave di sessione non è leggibile: le password non sono state usate.");
}

} // namespace
