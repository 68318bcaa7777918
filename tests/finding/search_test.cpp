// Quick search and the search window's matching: hits per field, case, scope, passwords
// searched in wiped buffers, and the search-result group that never reaches a card.

#include "card/cardtext.h"
#include "workspace/cardsearch.h"
#include "workspace/workspacefixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

QList<int> Hits(const CardModel& card, SessionFixture& s, const SearchQuery& q)
{
    return CardSearch::Run(card, s.keys, q).hits;
}

SearchFields Only(bool SearchFields::*field)
{
    SearchFields f{false, false, false, false, false, false, false, false};
    f.*field = true;
    return f;
}

} // namespace

TEST(CardSearch, FindInMemoFoldsOnlyAtoZ)
{
    struct Case {
        const char16_t* value;
        const char16_t* text;
        bool ignoreCase;
        bool found;
    } cases[] = {
        {u"mario.rossi", u"ROSSI", true, true},
        {u"MaRiO", u"mario", true, true},
        {u"MaRiO", u"mario", false, false},
        {u"Città", u"CITTÀ", true, false}, // accented letters match only in the same case
        {u"Città", u"cittÀ", true, false},
        {u"Città", u"CITTà", true, true},
        {u"abc", u"", true, false}, // an empty text is never found
        {u"", u"a", true, false},
        {u"ab", u"abc", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CardSearch::FindInMemo(c.value, c.text, c.ignoreCase), c.found)
            << QString::fromUtf16(c.value).toStdString() << " / " << QString::fromUtf16(c.text).toStdString();
}

// The search of the fields as the card holds them (Latin-1, or UTF-16 for a record holding a
// character beyond it) finds what the plain character search finds, at every length and every
// place, up to a field's last character: short and long texts, case folded or not, first
// characters that are letters and that are not.
TEST(CardSearch, FieldSearchAgreesWithThePlainSearchAtEveryLengthAndPlace)
{
    SessionFixture s;
    const QString alphabet = QStringLiteral("aAbBzZ@`[{0 .\u00E0\u00C0\u00FF");
    std::mt19937 draw(7);
    CardModel card = MakeCard({});
    QStringList values;
    for (int i = 0; i < 400; ++i) {
        const int length = static_cast<int>(draw() % 41);
        QString value;
        for (int k = 0; k < length; ++k)
            value += alphabet.at(static_cast<qsizetype>(draw() % static_cast<unsigned>(alphabet.size())));
        if (i % 7 == 0 && length > 0)
            value[static_cast<qsizetype>(draw() % static_cast<unsigned>(length))] = QChar(0x20AC); // a wide record
        EntryRecord r = MakeRecord(s, "x", 2, "Internet");
        r.SetField(Identifier, value);
        card.records.append(r);
        values << value;
    }
    SearchQuery q;
    q.fields = Only(&SearchFields::identifier);
    for (const char16_t* text : {u"a", u"A", u"ab", u"BAa", u"@", u"`a", u"z\u00E0", u"\u00C0", u"0 .", u"\u20ACa",
                                 u"aAbBzZ@`[{0 .\u00E0\u00C0\u00FFa"}) {
        for (const bool ignoreCase : {true, false}) {
            q.text = QString::fromUtf16(text);
            q.ignoreCase = ignoreCase;
            QList<int> expected;
            for (int i = 0; i < values.size(); ++i)
                if (CardSearch::FindInMemo(values.at(i), q.text, ignoreCase))
                    expected << i;
            EXPECT_EQ(Hits(card, s, q), expected) << q.text.toStdString() << (ignoreCase ? " (case ignored)" : "");
        }
    }
}

TEST(CardSearch, QuickSearchFindsEachOfItsSevenFieldsOnce)
{
    SessionFixture s;
    EntryRecord a = MakeRecord(s, "Alpha", 2, "Internet", "pwOnlyHere9", "05/06/2024 10.11.12", "07/08/2025 10.11.12", "S");
    EntryRecord b = MakeRecord(s, "Beta", 3, "Intranet");
    a.SetField(UserName, QStringLiteral("rossi"));
    a.SetField(SubstituteWord, QStringLiteral("Parola"));
    CardModel card = MakeCard({a, b});

    struct Case {
        const char* text;
        QList<int> hits;
    } cases[] = {
        {"ALPHA", {0}},              // identifier, case ignored
        {"alpha.example", {0}},      // site
        {"ROSSI", {0}},              // user name
        {"onlyhere", {0}},           // only in the stored password
        {"parola", {0}},             // substitute word
        {"05/06", {0}},              // insertion day and month
        {"07/08/2025", {0}},         // expiry
        {"Internet", {}},            // the group name is not a quick-search field
        {"example", {0, 1}},         // several records, record order, each once
        {"a", {0, 1}},               // a record matching in many fields is listed once
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hits(card, s, CardSearch::QuickQuery(QString::fromLatin1(c.text))), c.hits) << c.text;
}

TEST(CardSearch, WindowFieldsScopeAndCase)
{
    SessionFixture s;
    // Two groups named alike: node 2 "Internet" and a later node named "Internet" too.
    CardModel card = MakeCard({});
    card.groups.AddGroup(QStringLiteral("Internet"), 1);                   // node 14
    card.groups.AddSubgroup(14, QStringLiteral("Sotto"), 1, card.records); // node 15, child of 14
    card.records = {MakeRecord(s, "Posta", 2, "Internet", "segretoX1"), MakeRecord(s, "Banca", 2, "Internet", "segretoY2"),
                    MakeRecord(s, "POSTA2", 14, "Internet", "segretoZ3"), MakeRecord(s, "Posta3", 15, "Sotto", "segretoW4")};

    SearchQuery q;
    q.text = QStringLiteral("posta");
    q.fields = Only(&SearchFields::identifier);
    EXPECT_EQ(Hits(card, s, q), (QList<int>{0, 2, 3}));
    q.ignoreCase = false;
    EXPECT_EQ(Hits(card, s, q), (QList<int>{})) << "exact case: \"posta\" is in no identifier";
    q.text = QStringLiteral("Posta");
    EXPECT_EQ(Hits(card, s, q), (QList<int>{0, 3}));

    // This group: the group's own records by index, never a same-named group or a sub-group.
    q.ignoreCase = true;
    q.scope = SearchScope::ThisGroup;
    q.group = 14;
    EXPECT_EQ(Hits(card, s, q), (QList<int>{2}));
    q.group = 2;
    EXPECT_EQ(Hits(card, s, q), (QList<int>{0}));

    // The group-name field counts in the whole card only.
    q.fields = Only(&SearchFields::groupName);
    q.text = QStringLiteral("sotto");
    EXPECT_EQ(Hits(card, s, q), (QList<int>{})) << "group name ignored within one group";
    q.scope = SearchScope::WholeCard;
    EXPECT_EQ(Hits(card, s, q), (QList<int>{3}));

    // Passwords only when their box is ticked.
    q.text = QStringLiteral("SEGRETOY");
    EXPECT_EQ(Hits(card, s, q), (QList<int>{}));
    q.fields = Only(&SearchFields::password);
    EXPECT_EQ(Hits(card, s, q), (QList<int>{1}));
}

TEST(CardSearch, DamagedPasswordIsReportedAndTheOtherHitsStay)
{
    SessionFixture s;
    CardModel card = MakeCard({MakeRecord(s, "One", 2, "Internet", "abcSECRET"), MakeRecord(s, "Two", 2, "Internet"),
                               MakeRecord(s, "Three", 2, "Internet", "xxSECRETyy")});
    card.records[1].SetField(Password, QStringLiteral("!!not base64!!"));
    const SearchOutcome out = CardSearch::Run(card, s.keys, CardSearch::QuickQuery(QStringLiteral("secret")));
    EXPECT_EQ(out.hits, (QList<int>{0, 2}));
    EXPECT_EQ(out.unreadable, (QList<int>{1}));
    EXPECT_TRUE(out.Failed());

    // A session key that does not unwrap: the other fields are still searched.
    s.keys.WrappedSessionKey = QStringLiteral("damaged");
    const SearchOutcome noKey = CardSearch::Run(card, s.keys, CardSearch::QuickQuery(QStringLiteral("thr")));
    EXPECT_TRUE(noKey.keyFailed);
    EXPECT_EQ(noKey.hits, (QList<int>{2}));
}

// A large card's search is shared out among threads: its hits and its damaged passwords come
// back in record order, each once, wherever the stretches meet, and a wrong session key still
// lets the other fields be searched.
TEST(CardSearch, LargeCardGivesEveryHitInRecordOrder)
{
    SessionFixture s;
    constexpr int kEntries = 40000;
    const EntryRecord plain = MakeRecord(s, "Voce", 2, "Internet", "ordinaria");
    const EntryRecord secret = MakeRecord(s, "Voce", 2, "Internet", "xxSEGRETOyy");
    QList<EntryRecord> records(kEntries, plain);
    QList<int> expectedHits, expectedDamaged;
    for (int i = 0; i < kEntries; i += 997) {
        records[i] = secret;
        expectedHits << i;
    }
    for (int i : {0 + 1, kEntries / 4, kEntries / 2 + 3, kEntries - 1}) {
        records[i].SetField(Password, QStringLiteral("!!not base64!!"));
        expectedDamaged << i;
    }
    records[kEntries / 4 - 1].SetField(Identifier, QStringLiteral("nome segreto")); // a hit without its password
    expectedHits << kEntries / 4 - 1;
    std::sort(expectedHits.begin(), expectedHits.end());
    const CardModel card = MakeCard(records);

    const SearchOutcome out = CardSearch::Run(card, s.keys, CardSearch::QuickQuery(QStringLiteral("segreto")));
    EXPECT_EQ(out.hits, expectedHits);
    EXPECT_EQ(out.unreadable, expectedDamaged);

    s.keys.WrappedSessionKey = QStringLiteral("damaged");
    const SearchOutcome noKey = CardSearch::Run(card, s.keys, CardSearch::QuickQuery(QStringLiteral("segreto")));
    EXPECT_TRUE(noKey.keyFailed);
    EXPECT_EQ(noKey.hits, QList<int>{kEntries / 4 - 1});
}

TEST(SearchGroup, OneGroupAtATimeRemovedAndNeverWritten)
{
    SessionFixture s;
    CardModel card = MakeCard({MakeRecord(s, "One", 2, "Internet")});
    const GroupModel before = card.groups;
    card.groups.AddSearchGroup(QStringLiteral("Risultato ricerca: 3 record"));
    const int at = card.groups.AddSearchGroup(QStringLiteral("Risultato ricerca: 1 record"));
    EXPECT_EQ(card.groups.Count(), before.Count() + 1) << "a new search replaces the previous group";
    EXPECT_EQ(card.groups.nodes.at(at).text, QStringLiteral("Risultato ricerca: 1 record"));
    EXPECT_TRUE(card.groups.IsSearchGroup(at));

    // The writer leaves it out even when nobody removed it.
    SecureBytes text;
    ASSERT_TRUE(CardText::BuildCardPlaintext(card, s.keys.WrappedSessionKey, text));
    CardModel read;
    QString key;
    ASSERT_TRUE(CardText::ParseCardPlaintext(AsBytes(text), read, key));
    EXPECT_EQ(read.groups, before);

    EXPECT_TRUE(card.groups.RemoveSearchGroup());
    EXPECT_EQ(card.groups, before);
    EXPECT_FALSE(card.groups.RemoveSearchGroup()) << "nothing else is ever removed";
    EXPECT_EQ(card.groups, before);
}
