/*
 * Exercises the workspace logic that runs without widgets: expiry icons, which password actions
 * are enabled for a grid situation, the summary row texts, group dialog naming and renumbering,
 * entry editor field and date rules, which site strings become openable URLs, grid selection after
 * the editor, record deletion, the entry option lines in the config file and the substitute word
 * draw. Each test builds its input in memory, with records from MakeRecord through a
 * SessionFixture and language and config from a ShellFixture, then checks returned values. The
 * expected texts are the Italian strings the fixture's language yields.
 */
#include "workspace/entryeditorlogic.h"
#include "workspace/entryoptions.h"
#include "workspace/expiryindicator.h"
#include "workspace/gridrows.h"
#include "workspace/groupdialoglogic.h"
#include "workspace/passwordactions.h"
#include "workspace/recorddeletion.h"
#include "workspace/recordsummary.h"
#include "workspace/siteaddress.h"
#include "workspace/substituteworddraw.h"

#include "crypto/randomsource.h"
#include "crypto/tencodedstream.h"
#include "workspacefixture.h"
#include "support/testrandomsources.h"

#include <gtest/gtest.h>

namespace {

// Starts from a padded empty record and sets only the expiry stamp and flag, so the icon cases
// depend on nothing else in the record.
EntryRecord WithExpiry(const QString& expiry, const QString& flag)
{
    EntryRecord r;
    r.PadFields();
    r.SetField(ExpiryStamp, expiry);
    r.SetField(ExpiryFlag, flag);
    return r;
}

// Every stamp is at noon, so only the day differs between the cases.
QString Stamp(QDate d) { return EntryRecord::FormatStamp(d, QTime(12, 0, 0)); }

} // namespace

TEST(ExpiryIndicator, RowAndSummaryIcons)
{
    // A fixed today keeps the results independent of the day the test runs.
    const QDate today(2024, 5, 10);
    // With flag S the icon value changes between four and three days ahead (48 to 120), keeps 120
    // on the day itself and changes to 60 once a day has passed. Flag N gives 125 on the same day.
    // A stamp that does not parse gives no row icon (-1) but still a summary icon, the same 60 as
    // a past expiry.
    struct Case {
        QString expiry;
        QString flag;
        int row;
        int summary;
    } cases[] = {
        {Stamp(today.addDays(10)), "S", 48, 48},
        {Stamp(today.addDays(4)), "S", 48, 48},
        {Stamp(today.addDays(3)), "S", 120, 120},
        {Stamp(today), "S", 120, 120},
        {Stamp(today.addDays(-1)), "S", 60, 60},
        {Stamp(today), "N", 125, 125},
        {"----", "----", -1, 60},   // taken over from an older card
        {"garbage", "S", -1, 60},
    };
    for (const Case& c : cases) {
        const EntryRecord r = WithExpiry(c.expiry, c.flag);
        // The expiry text is streamed on failure so the failing case can be told apart.
        EXPECT_EQ(ExpiryIndicator::RowIcon(r, today), c.row) << c.expiry.toStdString();
        EXPECT_EQ(ExpiryIndicator::SummaryIcon(r, today), c.summary) << c.expiry.toStdString();
    }
}

TEST(PasswordActions, EnablingTable)
{
    GridSituation s;
    // A default GridSituation has no card shown, and its result must equal a default-constructed
    // ActionEnabling.
    EXPECT_EQ(PasswordActions::Compute(s), ActionEnabling()); // no card: nothing

    // This is a shown card with records and a selected tree node, but the group has no rows yet.
    s.cardShown = true;
    s.cardHasRecords = true;
    s.treeNodeSelected = true;
    s.rowCount = 0;
    ActionEnabling e = PasswordActions::Compute(s);
    EXPECT_TRUE(e.Inseriscipas); // an empty group still takes a new entry
    EXPECT_TRUE(e.Trovapas);
    EXPECT_FALSE(e.Modipasw || e.Cancellapas || e.Clipbo || e.Userclipbo || e.Apriweb || e.Paswsel || e.Tuttepas);

    // One row that is present and selected turns on the row actions. Nascondi stays off until
    // decoded is set further down.
    s.rowCount = 1;
    s.rowSelected = true;
    e = PasswordActions::Compute(s);
    EXPECT_TRUE(e.Modipasw && e.Cancellapas && e.Clipbo && e.Userclipbo && e.Apriweb && e.Apriwebautologin);
    EXPECT_TRUE(e.Vediclipbo && e.Pulclipbo && e.Paswsel && e.Analipas && e.Inseriscipas);
    EXPECT_FALSE(e.Tuttepas); // a group with a single row
    EXPECT_FALSE(e.Nascondi);

    // The situation keeps rowCount 1 and the selected row from above. After the loop s.view is
    // Search and e holds the Search result, which the print checks below read.
    for (GridView view : {GridView::WholeCard, GridView::Expiry, GridView::Search}) {
        s.view = view;
        e = PasswordActions::Compute(s);
        EXPECT_FALSE(e.Inseriscipas || e.Modipasw || e.Cancellapas) << int(view);
        EXPECT_TRUE(e.Paswsel && e.Clipbo && e.Apriweb) << int(view);
        EXPECT_EQ(e.Tuttepas, view == GridView::WholeCard) << int(view); // whole card even for one record
    }

    // The whole-card prints: clear with entries, protected only with an alphabet too.
    EXPECT_TRUE(e.Inchiaro);
    EXPECT_FALSE(e.Protetto);
    // Only cardHasAlphabet is added, and it turns on Protetto. Clearing cardHasRecords then turns
    // both prints off, and the flag is set back for the next step.
    s.cardHasAlphabet = true;
    EXPECT_TRUE(PasswordActions::Compute(s).Protetto);
    s.cardHasRecords = false;
    EXPECT_FALSE(PasswordActions::Compute(s).Inchiaro || PasswordActions::Compute(s).Protetto);
    s.cardHasRecords = true;

    // In the group view, two rows turn on Tuttepas where one row did not, and decoded turns on
    // Nascondi.
    s.view = GridView::Group;
    s.rowCount = 2;
    s.decoded = true;
    e = PasswordActions::Compute(s);
    EXPECT_TRUE(e.Tuttepas && e.Nascondi);

    // Clearing cardShown alone brings the result back to the default, whatever the other flags
    // still say.
    s.cardShown = false; // locked
    EXPECT_EQ(PasswordActions::Compute(s), ActionEnabling());
    // Pins the number of action members at 19, so adding or removing one also changes this check.
    EXPECT_EQ(ActionEnabling::Members().size(), 19);
}

TEST(RecordSummary, CellsFromARecord)
{
    SessionFixture keys;
    ShellFixture shell;
    CardModel card = MakeCard({MakeRecord(keys, "Mail", 2, "Internet")});
    SummaryRow row;
    // card.groups.Count() is 14 for the tree MakeCard builds, and that count is what Lab_nodi
    // shows.
    RecordSummary::ShowCounts(row, shell.language, card.groups.Count(), card.records.size());
    // ShowRecord takes today as a parameter, so the result does not depend on the clock.
    RecordSummary::ShowRecord(row, shell.language, card.records[0], card.groups, QDate(2024, 3, 1));
    EXPECT_EQ(row.Lab_nodi, "Voci nella scheda: 14");
    EXPECT_EQ(row.Lab_pass, "Password: 1");
    EXPECT_EQ(row.Lab_group, "Gruppo: Internet");
    EXPECT_EQ(row.Lab_valut, "Valutazione: 62 %  Chr 7.75 %");
    EXPECT_EQ(row.Image13, 101);
    EXPECT_EQ(row.Image8, 1); // the group node's image
    EXPECT_EQ(row.Image16, 125);
    EXPECT_TRUE(row.iconsVisible);
    // Clear empties the record cells and hides the icons, but the counts written by ShowCounts
    // stay.
    RecordSummary::Clear(row);
    EXPECT_EQ(row.Lab_group, "");
    EXPECT_EQ(row.Lab_nodi, "Voci nella scheda: 14");
    EXPECT_FALSE(row.iconsVisible);
}

TEST(RecordSummary, AnEntryWithoutARatingShowsNoRating)
{
    SessionFixture keys;
    ShellFixture shell;
    CardModel card = MakeCard({MakeRecord(keys, "Mail", 2, "Internet")});
    struct Case {
        const char* value;
        const char* strengthClass;
        const char* perChar;
        const char* shown;
    };
    // A rating line appears only for a value above zero, whatever the class. The values 0, "----"
    // and an empty string show nothing, while 1 with a dictionary class still shows. The per-char
    // text is shown as stored ("00.20", "12"), not reformatted.
    const Case cases[] = {
        {"0", "", "0.00", ""},          // stored before any rating was made
        {"----", "----", "----", ""},   // taken over from an older card
        {"", "MEDIA", "", ""},
        {"1", "FACILE", "00.20", "Valutazione: 1 %  Chr 00.20 %"}, // a dictionary hit is still a rating
        {"40", "Generata", "12", "Valutazione: 40 %  Chr 12 %"},   // the generator's hand-over
    };
    for (const Case& c : cases) {
        // Each case edits a fresh copy, so field changes do not carry over from one case to the
        // next.
        EntryRecord r = card.records[0];
        r.SetField(StrengthValue, QString::fromLatin1(c.value));
        r.SetField(StrengthClass, QString::fromLatin1(c.strengthClass));
        r.SetField(StrengthPerChar, QString::fromLatin1(c.perChar));
        SummaryRow row;
        RecordSummary::ShowRecord(row, shell.language, r, card.groups, QDate(2024, 3, 1));
        EXPECT_EQ(row.Lab_valut, QString::fromLatin1(c.shown)) << c.value << " " << c.strengthClass;
        EXPECT_EQ(row.Lab_group, "Gruppo: Internet"); // the rest of the cell stays
    }
}

TEST(RecordSummary, ExpiryHintCountsWholeDaysEitherWay)
{
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0, 0));
    struct Case {
        const char* inserted;
        const char* expiry;
        const char* hint;
    };
    // The hint is the whole days from now to the expiry, with + ahead and - past: 20/03 noon from
    // 10/03 noon gives + 10, and 08/03 gives - 2. It is empty when the expiry lies within half a
    // day of the insertion or when either stamp does not parse. A stamp without a time counts from
    // midnight, so 15/03/26 is 4.5 days away and rounds half to even to 4.
    const Case cases[] = {
        {"10/02/2026 12.00.00", "20/03/2026 12.00.00", "+ 10"},
        {"10/02/2026 12.00.00", "08/03/2026 12.00.00", "- 2"},
        {"10/02/2026 12.00.00", "10/02/2026 12.00.00", ""},  // expiry equal to the insertion
        {"10/02/2026 12.00.00", "10/02/2026 20.00.00", ""},  // less than half a day apart
        {"10/02/26", "15/03/26", "+ 4"},  // two-digit years; 4.5 days round to the even 4
        {"10/02/2026 12.00.00", "not a date", ""},
        {"", "20/03/2026 12.00.00", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordSummary::ExpiryHint(QString::fromLatin1(c.inserted), QString::fromLatin1(c.expiry), now),
                  QString::fromLatin1(c.hint))
            << c.inserted << " " << c.expiry;
}

TEST(GroupDialogLogic, IconListCountsOccupiedAndFree)
{
    ShellFixture shell;
    CardModel card = MakeCard({});
    card.groups.AddGroup("A", 20);
    card.groups.AddGroup("B", 20);
    card.groups.AddGroup("C", 30);
    // The list has one item per icon index from 0 to 97. Occupied is 3 even though only indexes 20
    // and 30 read Impegnata, because groups A and B share 20. Free counts the Libera items, 80
    // here.
    const GroupIconList list = GroupDialogLogic::FillGroupIcons(card.groups, shell.language);
    ASSERT_EQ(list.items.size(), 98);
    EXPECT_EQ(list.items[20].text, "20 Impegnata");
    EXPECT_EQ(list.items[30].text, "30 Impegnata");
    EXPECT_EQ(list.items[21].text, "21 Libera");
    EXPECT_EQ(list.items[5].text, "5 Norvella");
    EXPECT_EQ(list.items[97].text, "97 Norvella");
    EXPECT_EQ(list.occupied, 3);
    EXPECT_EQ(list.free, 80);
}

TEST(GroupDialogLogic, NamesAreCleanedAndCapitalised)
{
    // CleanName drops tabs and line ends wherever they are and trims the blanks. A name of blanks
    // only becomes empty. FirstCapital leaves a non-ASCII first letter as it is.
    EXPECT_EQ(GroupDialogLogic::CleanName("  \tBan\tche\r\n"), "Banche");
    EXPECT_EQ(GroupDialogLogic::CleanName("   "), "");
    EXPECT_EQ(GroupDialogLogic::FirstCapital("banca"), "Banca");
    EXPECT_EQ(GroupDialogLogic::FirstCapital(QString::fromUtf8("èbanca")), QString::fromUtf8("èbanca"));

    // A leading blank would read back as a tree level: the created and renamed names carry none.
    SessionFixture keys;
    CardModel card = MakeCard({});
    // Apply returns the new node's index, which is 14 on MakeCard's tree, and stores the cleaned
    // name. A name that cleans to nothing is refused with -1.
    const int added = GroupDialogLogic::Apply(GroupDialogLogic::Mode::NewGroup, -1, " \tNuovo\r\n", 97, card);
    ASSERT_EQ(added, 14);
    EXPECT_EQ(card.groups.nodes[added].text, "Nuovo");
    QList<GroupNode> reread;
    // A round trip through the tree lines must give back the same nodes, which a leading blank in
    // the stored name would break.
    ASSERT_TRUE(GroupModel::FromTreeLines(card.groups.ToTreeLines(), reread));
    EXPECT_EQ(reread, card.groups.nodes);
    EXPECT_EQ(GroupDialogLogic::Apply(GroupDialogLogic::Mode::NewGroup, -1, " \t", 97, card), -1);
}

TEST(GroupDialogLogic, RenameUpdatesExactlyThatGroupsRecordsAndSubgroupRenumbers)
{
    SessionFixture keys;
    CardModel card = MakeCard({MakeRecord(keys, "A", 2, "Internet"), MakeRecord(keys, "B", 3, "Intranet"),
                               MakeRecord(keys, "C", 2, "Internet"), MakeRecord(keys, "D", 5, "Programmi")});
    // Renaming node 2 rewrites GroupName only in records A and C, which sit in that node, sets the
    // node's image to 20 and returns the node index.
    ASSERT_EQ(GroupDialogLogic::Apply(GroupDialogLogic::Mode::Modify, 2, "Web", 20, card), 2);
    EXPECT_EQ(card.records[0].Field(GroupName), "Web");
    EXPECT_EQ(card.records[1].Field(GroupName), "Intranet");
    EXPECT_EQ(card.records[2].Field(GroupName), "Web");
    EXPECT_EQ(card.groups.ImageOf(2), 20);

    // Subgroup of node 2 is node 3; records from 3 on move up by one.
    ASSERT_EQ(GroupDialogLogic::Apply(GroupDialogLogic::Mode::NewSubgroup, 2, "Sub", 97, card), 3);
    // Group indexes 3 and 5 become 4 and 6 while 2 stays. ListIndex holds the records' group
    // indexes in record order and follows the same shift.
    EXPECT_EQ(card.records[0].GroupIndex(), 2);
    EXPECT_EQ(card.records[1].GroupIndex(), 4);
    EXPECT_EQ(card.records[3].GroupIndex(), 6);
    EXPECT_EQ(card.groups.ListIndex, (QList<int>{2, 4, 2, 6}));

    // A node made by AddSearchGroup cannot be renamed or given a subgroup, and Apply returns -1
    // for both. SameNameNode finds Sub at the node it was created as.
    const int search = card.groups.AddSearchGroup("Risultato ricerca");
    EXPECT_EQ(GroupDialogLogic::Apply(GroupDialogLogic::Mode::Modify, search, "X", 20, card), -1);
    EXPECT_EQ(GroupDialogLogic::Apply(GroupDialogLogic::Mode::NewSubgroup, search, "X", 20, card), -1);
    EXPECT_EQ(GroupDialogLogic::SameNameNode(card.groups, "Sub"), 3);
}

TEST(EntryEditorLogic, FieldRules)
{
    EXPECT_EQ(EntryEditorLogic::SingleLine("a\tb\r\nc"), "abc");
    EXPECT_EQ(EntryEditorLogic::UpperFirst("mail"), "Mail");
    EXPECT_EQ(EntryEditorLogic::CompleteWww("w", true), QString("www."));
    EXPECT_EQ(EntryEditorLogic::CompleteWww("W", true), QString("www."));
    EXPECT_FALSE(EntryEditorLogic::CompleteWww("w", false));
    EXPECT_FALSE(EntryEditorLogic::CompleteWww("ww", true));

    const QDate ins(2024, 1, 1);
    // ValidityDays floors a past expiry at 0. ExpiryFromDays takes digits only, at most four of
    // them, and refuses an empty text.
    EXPECT_EQ(EntryEditorLogic::ValidityDays(ins, ins.addDays(30)), 30);
    EXPECT_EQ(EntryEditorLogic::ValidityDays(ins, ins.addDays(-5)), 0);
    EXPECT_EQ(EntryEditorLogic::ExpiryFromDays(ins, "30"), ins.addDays(30));
    EXPECT_FALSE(EntryEditorLogic::ExpiryFromDays(ins, ""));
    EXPECT_FALSE(EntryEditorLogic::ExpiryFromDays(ins, "3a"));
    EXPECT_FALSE(EntryEditorLogic::ExpiryFromDays(ins, "12345"));

    // The editor stores typing lines joined with "-" ("user-password-"), so a dash inside a line
    // cannot be stored.
    EXPECT_TRUE(EntryEditorLogic::TypingLinesStorable({"user", "pass word"}));
    EXPECT_FALSE(EntryEditorLogic::TypingLinesStorable({"user", "pass-word"}));

    using P = EntryEditorLogic::PasswordCheck;
    // Under five characters is TooShort, and five is Ok. The one CJK character makes an otherwise
    // valid password NotStorable.
    EXPECT_EQ(EntryEditorLogic::CheckPassword(""), P::Empty);
    EXPECT_EQ(EntryEditorLogic::CheckPassword("abcd"), P::TooShort);
    EXPECT_EQ(EntryEditorLogic::CheckPassword("a"), P::TooShort);
    EXPECT_EQ(EntryEditorLogic::CheckPassword("abcde"), P::Ok);
    EXPECT_EQ(EntryEditorLogic::CheckPassword(QString::fromUtf8("abcde\u4e2d")), P::NotStorable);
}

TEST(EntryEditorLogic, StampsOfTheSameSecondAreBumped)
{
    SessionFixture keys;
    const QDate day(2024, 3, 1);
    QList<EntryRecord> records{MakeRecord(keys, "A", 2, "Internet", "secret1", "01/03/2024 09.08.07"),
                               MakeRecord(keys, "B", 2, "Internet", "secret1", "01/03/2024 09.08.08")};
    // A time taken by another record on the same day moves forward past every taken second:
    // 9:08:07 and 9:08:08 are both used, so the result is 9:08:09. A free time is kept. The last
    // argument skips the record at that index, so record 0 keeps its own stamp. On another day
    // nothing collides.
    EXPECT_EQ(EntryEditorLogic::UniqueStampTime(records, day, QTime(9, 8, 7)), QTime(9, 8, 9));
    EXPECT_EQ(EntryEditorLogic::UniqueStampTime(records, day, QTime(9, 8, 6)), QTime(9, 8, 6));
    EXPECT_EQ(EntryEditorLogic::UniqueStampTime(records, day, QTime(9, 8, 7), 0), QTime(9, 8, 7)); // its own stamp
    EXPECT_EQ(EntryEditorLogic::UniqueStampTime(records, day.addDays(1), QTime(9, 8, 7)), QTime(9, 8, 7));
}

TEST(SiteAddress, OnlyHttpAndHttpsAreOpened)
{
    struct Case {
        const char* site;
        const char* url; // empty: refused
    } cases[] = {
        {"https://bank.example/login", "https://bank.example/login"},
        {"http://mail.example", "http://mail.example"},
        {"www.example.org", "http://www.example.org"},
        {"WWW.example.org", "http://www.example.org"},
        {"posta.esempio.it", "http://posta.esempio.it"},
        {"posta.esempio.it:8080/login?u=1", "http://posta.esempio.it:8080/login?u=1"},
        {"192.168.1.1", "http://192.168.1.1"},
        {"mailto:me@esempio.it", ""},
        {"localhost", ""},
        {"esempio..it", ""},
        {"posta.esempio.it login", ""},
        {"----", ""},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"ftp://files.example", ""},
        {"Finestra di login", ""},
        {"https://", ""},
        {"; rm -rf ~", ""},
    };
    for (const Case& c : cases) {
        const auto url = SiteAddress::OpenableUrl(QString::fromUtf8(c.site));
        // An empty expected string means the site must be refused.
        if (*c.url)
            EXPECT_EQ(url ? url->toString() : QString(), QString::fromUtf8(c.url)) << c.site;
        else
            EXPECT_FALSE(url) << c.site;
    }
}

TEST(GridRows, RowsAndSelectionAfterTheEditor)
{
    SessionFixture keys;
    CardModel card = MakeCard({MakeRecord(keys, "A", 2, "Internet"), MakeRecord(keys, "B", 3, "Intranet"),
                               MakeRecord(keys, "C", 2, "Internet")});
    // OfGroup lists the record indexes in that node in card order. An unused node gives an empty
    // list, and All gives every index.
    EXPECT_EQ(GridRows::OfGroup(card, 2), (QList<int>{0, 2}));
    EXPECT_EQ(GridRows::OfGroup(card, 7), QList<int>{});
    EXPECT_EQ(GridRows::All(card), (QList<int>{0, 1, 2}));

    // Insert with a grown record count (2 to 3) selects the last of the two rows. Without growth,
    // and for None, the result is row 0. Modify keeps the given row when the grid has it (1 of 2)
    // and gives -1 for row 5. A grid with no rows gives -1.
    EXPECT_EQ(GridRows::SelectionAfterFill(EditorRoute::Insert, 2, 3, 2, 0), 1);  // inserted: the new last row
    EXPECT_EQ(GridRows::SelectionAfterFill(EditorRoute::Insert, 3, 3, 2, 0), 0);  // insert cancelled
    EXPECT_EQ(GridRows::SelectionAfterFill(EditorRoute::None, 3, 3, 2, 1), 0);
    EXPECT_EQ(GridRows::SelectionAfterFill(EditorRoute::Modify, 3, 3, 2, 1), 1);  // modify: the row before
    EXPECT_EQ(GridRows::SelectionAfterFill(EditorRoute::Modify, 3, 3, 2, 5), -1);
    EXPECT_EQ(GridRows::SelectionAfterFill(EditorRoute::None, 3, 3, 0, 0), -1);
}

TEST(RecordDeletion, DeletesExactlyTheSelectedRecordsAndNamesThemWithoutPasswords)
{
    SessionFixture keys;
    ShellFixture shell;
    CardModel card = MakeCard({MakeRecord(keys, "A", 2, "Internet"), MakeRecord(keys, "B", 3, "Intranet"),
                               MakeRecord(keys, "C", 2, "Internet"), MakeRecord(keys, "D", 2, "Internet")});
    // The records are named by Identifier in card order, whatever order the indexes come in. The
    // text carries neither the password field's word nor its decrypted value.
    const QString text = RecordDeletion::ConfirmText(shell.language, card, {3, 0, 2});
    EXPECT_EQ(text, "Attenzione: cancellare 3 (A, C, D) ?");
    EXPECT_FALSE(text.contains("WordA"));
    EXPECT_FALSE(text.contains("secret1"));

    // The repeated 2 and the out-of-range 99 are ignored, so 3 counts only the records actually
    // removed. ListIndex loses the same entries and is left with B's group 3.
    EXPECT_EQ(RecordDeletion::Delete(card, {3, 0, 2, 2, 99}), 3);
    ASSERT_EQ(card.records.size(), 1);
    EXPECT_EQ(card.records[0].Field(Identifier), "B");
    EXPECT_EQ(card.groups.ListIndex, QList<int>{3});
}

TEST(EntryOptions, ReadAndSaveTheFourLines)
{
    ShellFixture shell;
    // A fresh config reads as dictionary 0 with all four switches on.
    EntryOptions o = EntryOptions::Read(shell.config);
    EXPECT_EQ(o.dictionaryIndex, 0);
    EXPECT_TRUE(o.umbrixActive && o.umbrixControl && o.lockDate && o.stringListOn);
    o.dictionaryIndex = 2;
    o.umbrixActive = false;
    o.lockDate = false;
    ASSERT_TRUE(EntryOptions::Save(shell.config, o));
    // The options sit on fixed lines of the config file (2, 10, 151 and 152) as "Name = value",
    // with True or False for the switches.
    const QStringList lines = ConfigFile::ReadLines(shell.config.FilePath());
    EXPECT_EQ(lines[2], "NorvPasswordictionaryActive = 2");
    EXPECT_EQ(lines[10], "NorvPasswordUmbrixAlgorithmActive = False");
    EXPECT_EQ(lines[151], "NorvPasswordLockDate = False");
    EXPECT_EQ(lines[152], "NorvPasswordStringListOn = True");
    const EntryOptions back = EntryOptions::Read(shell.config);
    EXPECT_EQ(back.dictionaryIndex, 2);
    EXPECT_FALSE(back.umbrixActive);
    EXPECT_FALSE(back.lockDate);
}

TEST(SubstituteWordDraw, LetterFilesWithoutWordsArePassedOver)
{
    QTemporaryDir dir;
    SeededRandomSource random(7);
    // With no dictionary files at all, Draw returns an empty word.
    EXPECT_EQ(SubstituteWordDraw::Draw(dir.path(), random), "");

    // Every letter file exists, but only one holds a word (the others are empty or hold only a
    // blank line, as the shipped files of letters no word of a language starts with): every draw
    // finds that word through the encoded stream, never an empty one.
    for (int d = 0; d < 3; ++d) {
        for (int l = 0; l < 26; ++l) {
            // The directory of each letter file is made before the stream opens the file for
            // writing.
            const QString path = SubstituteWordDraw::DictionaryPath(dir.path(), d, l);
            QDir().mkpath(QFileInfo(path).path());
            TEncodedStream f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(d == 2 && l == 16 ? "Quercus\r\n" : (l % 2 ? "\r\n" : ""));
        }
    }
    // Fifty draws from the seeded source must all give the one word.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(SubstituteWordDraw::Draw(dir.path(), random), "Quercus");
}

TEST(EntryEditorLogic, TypedDateParts)
{
    const QDate from(2024, 3, 1);
    struct Case {
        std::array<QString, 3> parts;
        QDate date;
    };
    // An empty part takes that part of from, and a two-digit year counts from 2000 (27 gives
    // 2027). A day the month lacks, a three-digit year or day 00 gives no date.
    const Case cases[] = {
        {{"15", "01", "2027"}, QDate(2027, 1, 15)}, {{"5", "", ""}, QDate(2024, 3, 5)},
        {{"", "4", ""}, QDate(2024, 4, 1)},         {{"", "", "27"}, QDate(2027, 3, 1)},
        {{"31", "02", ""}, QDate()},                {{"1", "1", "202"}, QDate()},
        {{"29", "02", "2028"}, QDate(2028, 2, 29)}, {{"00", "", ""}, QDate()},
    };
    for (const Case& c : cases) {
        // value_or turns "no date" into an invalid QDate so it compares equal to the invalid
        // expected value.
        const std::optional<QDate> d = EntryEditorLogic::TypedDate(from, c.parts);
        EXPECT_EQ(d.value_or(QDate()), c.date) << qPrintable(c.parts[0] + "/" + c.parts[1] + "/" + c.parts[2]);
    }
}

// Keys typed into a date field from a part ("<" is Backspace): the date they name, or none, and
// what the field shows of them (the text a refusal names).
TEST(EntryEditorLogic, DateTypingKeyByKey)
{
    struct Case {
        QDate from;
        int start;
        const char* keys;
        QDate date; // invalid: no date
        const char* shown;
    };
    const QDate jan31(2027, 1, 31), feb28(2027, 2, 28);
    // start is the part the typing begins in: 0 for the day, 1 for the month, 2 for the year.
    // Digits move on by themselves when a part is full, so 29022028 equals 29/02/2028. Each
    // Backspace takes back one key, and Backspace with nothing typed does nothing. Keys past a
    // full date stay in the text and make Date() empty. Parts not typed keep from's values. No
    // keys at all give from itself.
    const Case cases[] = {
        {feb28, 0, "29/02/2028", QDate(2028, 2, 29), "29/02/2028"},
        {feb28, 0, "29022028", QDate(2028, 2, 29), "29/02/2028"},
        {jan31, 0, "29/02/2027", QDate(), "29/02/2027"},
        {jan31, 0, "28/03<2/2027", QDate(2027, 2, 28), "28/02/2027"},
        {jan31, 0, "28/03<<<<<28/02/2027", QDate(2027, 2, 28), "28/02/2027"},
        {jan31, 0, "<<28<<15", QDate(2027, 1, 15), "15/01/2027"},
        // Keys the date has no room for: kept, shown and refused, never dropped.
        {jan31, 0, "28/03<28/02/2027", QDate(), "28/02/8/02/2027"},
        {jan31, 0, "28/02/20277", QDate(), "28/02/20277"},
        {feb28, 1, "28022027", QDate(), "28/2/8022027"},
        {feb28, 1, "3", QDate(2027, 3, 28), "28/3/2027"},
        {feb28, 2, "30", QDate(2030, 2, 28), "28/02/30"},
        {jan31, 0, "", jan31, "31/01/2027"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " " + c.keys);
        EntryEditorLogic::DateTyping typing(c.from, c.start);
        for (const char* k = c.keys; *k; ++k)
            *k == '<' ? typing.TakeBack() : typing.Key(QLatin1Char(*k));
        EXPECT_EQ(typing.Date().value_or(QDate()), c.date);
        EXPECT_EQ(typing.Show().text, QString::fromLatin1(c.shown));
    }
    // The caret where the next digit goes; a part not typed into yet is selected for it.
    EntryEditorLogic::DateTyping typing(jan31, 0);
    for (QChar k : QStringLiteral("5/1"))
        typing.Key(k);
    EXPECT_EQ(typing.Show().caret, 3);
    EXPECT_EQ(typing.Show().selected, 0);
    typing.Key(QLatin1Char('/'));
    EXPECT_EQ(typing.Show().caret, 4);
    EXPECT_EQ(typing.Show().selected, 4);
}
