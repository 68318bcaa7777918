#include "workspaceuifixture.h"

#include "card/cardtext.h"
#include "workspace/ui/tfrmgruppi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QList<int> Groups(const CardModel& card)
{
    QList<int> g;
    for (const EntryRecord& r : card.records)
        g.append(r.GroupIndex());
    return g;
}

} // namespace

TEST_F(WorkspaceUi, TreeClickShowsTheGroupAndTheToggleTheWholeCard)
{
    Open();
    ASSERT_EQ(ws->Tw2()->topLevelItemCount(), 1);
    EXPECT_EQ(ws->Tw2()->topLevelItem(0)->childCount(), 13);
    ClickNode(2);
    EXPECT_EQ(GridIdentifiers(), (QStringList{"A", "B"}));
    EXPECT_EQ(ws->Lv_pas()->FirstSelectedRow(), 0);
    EXPECT_EQ(ws->Summary().Lab_group, "Gruppo: Internet");
    EXPECT_EQ(ws->Summary().Lab_nodi, "Voci nella scheda: 14");
    EXPECT_EQ(ws->Summary().Lab_pass, "Password: 4");
    EXPECT_TRUE(ws->Enabling().Inseriscipas && ws->Enabling().Modipasw && ws->Enabling().Tuttepas);

    ClickNode(5);
    EXPECT_EQ(GridIdentifiers(), QStringList{"D"});
    EXPECT_FALSE(ws->Enabling().Tuttepas); // a single row in a group

    ClickNode(7); // a group without entries
    EXPECT_TRUE(GridIdentifiers().isEmpty());
    EXPECT_EQ(ws->Summary().Lab_group, "");
    EXPECT_TRUE(ws->Enabling().Inseriscipas);
    EXPECT_FALSE(ws->Enabling().Modipasw || ws->Enabling().Clipbo);

    ws->VisualizzatutteExecute();
    EXPECT_EQ(GridIdentifiers(), (QStringList{"A", "B", "C", "D"}));
    EXPECT_FALSE(ws->Enabling().Inseriscipas || ws->Enabling().Modipasw || ws->Enabling().Cancellapas);
    EXPECT_TRUE(ws->Enabling().Paswsel && ws->Enabling().Clipbo && ws->Enabling().Tuttepas);
    ws->VisualizzatutteExecute(); // back to the group last clicked
    EXPECT_TRUE(GridIdentifiers().isEmpty());
    EXPECT_EQ(ws->Tw2()->SelectedNode(), 7);
}

TEST_F(WorkspaceUi, ColumnsFitTheRowsShownAndKeepTheWidthsTheUserGave)
{
    QList<EntryRecord> records = DefaultRecords(session);
    records[0].SetField(Identifier, "Conto corrente della banca principale");
    records[0].SetField(EntryStamp, "12/12/2026 18.30.00");
    Open(MakeCard(records));
    RecordGridView* grid = ws->Lv_pas();
    const QFontMetrics metrics = grid->fontMetrics();
    const auto fits = [&](int column, const QString& text) {
        return grid->columnWidth(column) >= metrics.horizontalAdvance(text);
    };
    ClickNode(2);
    EXPECT_TRUE(fits(RecordGridModel::ColIdentifier, "Conto corrente della banca principale"));
    EXPECT_TRUE(fits(RecordGridModel::ColStamp, "12/12/2026 18.30.00"));
    EXPECT_TRUE(fits(RecordGridModel::ColPassword, "PASSWORD"));
    const int wide = grid->columnWidth(RecordGridModel::ColIdentifier);
    ClickNode(5); // "D" alone: the column narrows to its content
    EXPECT_LT(grid->columnWidth(RecordGridModel::ColIdentifier), wide);

    // A column the user sizes stays as the user left it through the next fills.
    grid->horizontalHeader()->resizeSection(RecordGridModel::ColUserName, 300);
    EXPECT_EQ(grid->UserWidths().value(RecordGridModel::ColUserName), 300);
    ClickNode(2);
    EXPECT_EQ(grid->columnWidth(RecordGridModel::ColUserName), 300);
    EXPECT_EQ(grid->UserWidths().value(RecordGridModel::ColIdentifier), 0);
    grid->SetUserWidths({});
    EXPECT_LT(grid->columnWidth(RecordGridModel::ColUserName), 300);
}

// Columns fit their content again when it changes: the password column takes the width of the
// decoded passwords and gives it back when they are hidden; grid lines on or off elide nothing.
TEST_F(WorkspaceUi, ColumnsFollowDecodedPasswordsAndGridLines)
{
    const QString longPassword = QStringLiteral("Una-password-lunga-davvero-2026");
    QList<EntryRecord> records = DefaultRecords(session);
    records[1] = MakeRecord(session, "B", 2, "Internet", longPassword);
    Open(MakeCard(records));
    RecordGridView* grid = ws->Lv_pas();
    const QFontMetrics metrics = grid->fontMetrics();
    ClickNode(2);
    const int hidden = grid->columnWidth(RecordGridModel::ColPassword);
    ASSERT_LT(hidden, metrics.horizontalAdvance(longPassword));
    ws->TuttepasExecute();
    EXPECT_GE(grid->columnWidth(RecordGridModel::ColPassword), metrics.horizontalAdvance(longPassword));
    ws->NascondiExecute();
    EXPECT_EQ(grid->columnWidth(RecordGridModel::ColPassword), hidden);

    for (bool lines : {true, false, true}) {
        SCOPED_TRACE(lines);
        grid->SetGridLines(lines);
        for (int c = 0; c < RecordGridModel::ColumnCount; ++c)
            EXPECT_EQ(grid->columnWidth(c), grid->FittedWidth(c)) << c;
    }
}

TEST_F(WorkspaceUi, AClickReencryptsOnceAfterTheGridHasShownItsEffect)
{
    Open();
    QCoreApplication::processEvents(); // the opening's own click, with the triggers off
    triggers.Lab_ev1 = triggers.Lab_even1 = true;
    const QString key = session.keys.WrappedSessionKey;
    const int counted = session.keys.reencryptionCount;
    ClickNode(3);
    EXPECT_EQ(GridIdentifiers(), QStringList{"C"}); // the fill does not wait for the keys
    QCoreApplication::processEvents();
    EXPECT_EQ(session.keys.WrappedSessionKey, key) << "the keys change on the worker, then all at once";
    SettleReencryption();
    EXPECT_EQ(session.keys.reencryptionCount, counted + 1);
    EXPECT_NE(session.keys.WrappedSessionKey, key);
    ws->PaswselExecute();
    EXPECT_EQ(ws->GridModel().index(0, RecordGridModel::ColPassword).data().toString(), "passC33");

    // A click whose re-encryption comes after the card went away changes nothing.
    ClickNode(2);
    ws->CardClosed();
    card.records.clear();
    QCoreApplication::processEvents();
    EXPECT_EQ(session.keys.reencryptionCount, counted + 1);
}

TEST_F(WorkspaceUi, RowsAlternateColoursAndCarryTheExpiryIndicator)
{
    CardModel c = MakeCard(DefaultRecords(session));
    c.records[0].SetField(ExpiryStamp, "11/03/2024 10.00.00");
    c.records[0].SetField(ExpiryFlag, "S");
    c.records[1].SetField(ExpiryStamp, "----");
    c.records[1].SetField(ExpiryFlag, "----");
    Open(c);
    ws->ApplySettings(true, 5, true, 0x00C0FFEE);
    ClickNode(2);
    const RecordGridModel& m = ws->GridModel();
    EXPECT_EQ(m.index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0xEE, 0xFF, 0xC0));
    EXPECT_EQ(m.index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(236, 236, 255));
    EXPECT_EQ(m.IndicatorOf(0), 48);
    EXPECT_EQ(m.IndicatorOf(1), -1);
    EXPECT_FALSE(m.index(0, RecordGridModel::ColPassword).data(Qt::DecorationRole).isNull());
    EXPECT_EQ(m.index(0, RecordGridModel::ColPassword).data().toString(), "WordA");
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), "IDENTIFICATIVO");
    ws->ApplySettings(true, 5, false, 0xFFFFFF);
    EXPECT_TRUE(m.index(0, RecordGridModel::ColPassword).data(Qt::DecorationRole).isNull());
}

// Delete a group with a subgroup, move a group down past three nodes and back up, insert a
// subgroup through the dialog; every entry keeps its group; the card saved and read back shows
// the same tree and entries.
TEST_F(WorkspaceUi, GroupFixtureThroughTheTreeSurvivesSaveAndReopen)
{
    QList<EntryRecord> records = DefaultRecords(session);
    records.append(MakeRecord(session, "E", 1, "Computer", "passE55"));
    records.append(MakeRecord(session, "F", 13, "File cifrati", "passF66"));
    Open(MakeCard(records));
    const GroupModel before = card.groups;
    const QList<int> groupsBefore = Groups(card);

    // Move Computer (1) onto Rete (4): it becomes Rete's first child, the three groups after it move up.
    ASSERT_TRUE(DropOnTree(GroupDrag(1), 4));
    EXPECT_EQ(card.groups.nodes[3].text, "Rete");
    EXPECT_EQ(card.groups.nodes[4], (GroupNode{"Computer", 2}));
    EXPECT_EQ(Groups(card), (QList<int>{1, 1, 2, 5, 4, 13}));
    EXPECT_EQ(card.groups.ListBox11.mid(0, 6), (QList<int>{97, 1, 2, 3, 0, 4}));
    EXPECT_TRUE(session.card.IsModified());
    EXPECT_EQ(ws->Tw2()->SelectedNode(), 3);
    // Back up onto Root: first child again, everything as before.
    ASSERT_TRUE(DropOnTree(GroupDrag(4), 0));
    EXPECT_EQ(card.groups, before);
    EXPECT_EQ(Groups(card), groupsBefore);

    // A new subgroup of Internet (2) through the dialog.
    ClickNode(2);
    ws->SottogruppoExecute();
    TFrmGruppi* dialog = ws->FrmGruppi();
    ASSERT_TRUE(dialog->isVisible());
    QTest::keyClicks(dialog->Edit1, "posta web");
    EXPECT_EQ(dialog->Edit1->text(), "Posta web"); // first capital
    QTest::mouseClick(dialog->SbOk, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(card.groups.nodes[3], (GroupNode{"Posta web", 2}));
    EXPECT_EQ(ws->Tw2()->SelectedNode(), 3);
    EXPECT_EQ(Groups(card), (QList<int>{2, 2, 4, 6, 1, 14}));
    ws->Tw2()->expandAll();

    // Delete Intranet (4) with an entry, then Internet (2) with its subgroup: their entries go,
    // later groups move down.
    ClickNode(4);
    shell.box.answer = MessageBoxHost::Answer::No;
    ws->CancellaExecute();
    EXPECT_EQ(card.records.size(), 6);
    shell.box.answer = MessageBoxHost::Answer::Yes;
    ws->CancellaExecute();
    EXPECT_EQ(shell.box.shown.last().text, "Attenzione: cancellazione del gruppo. Continuare?");
    ws->Tw2()->expandAll();
    ClickNode(2);
    ws->CancellaExecute();
    EXPECT_EQ(RecordIdentifiers(), (QStringList{"D", "E", "F"}));
    EXPECT_EQ(Groups(card), (QList<int>{3, 1, 11}));
    EXPECT_EQ(card.groups.ListIndex, (QList<int>{3, 1, 11}));
    EXPECT_EQ(card.groups.Count(), 12);

    // Saved and read back.
    SecureBytes text;
    ASSERT_TRUE(CardText::BuildCardPlaintext(card, session.keys.WrappedSessionKey, text));
    CardModel reread;
    QString key;
    ASSERT_TRUE(CardText::ParseCardPlaintext(AsBytes(text), reread, key));
    EXPECT_EQ(reread.groups.nodes, card.groups.nodes);
    EXPECT_EQ(reread.groups.ListBox11, card.groups.ListBox11);
    EXPECT_EQ(reread.records, card.records);
    ws->CardClosed();
    card = reread;
    ws->CardOpened();
    ws->Tw2()->expandAll();
    ClickNode(3);
    EXPECT_EQ(GridIdentifiers(), QStringList{"D"});
    EXPECT_EQ(session.Decrypt(card.records[0].Field(Password)), "passD44");
}

// The user's place in the tree (expanded groups, the selected group) survives every change of
// the groups and a lock.
TEST_F(WorkspaceUi, TheTreeKeepsItsExpandedGroupsAndSelectionThroughChanges)
{
    Open();
    GroupTreeView* tree = ws->Tw2();
    auto nodeOf = [&](const QString& name) {
        for (int i = 0; i < card.groups.Count(); ++i)
            if (card.groups.nodes[i].text == name)
                return i;
        return -1;
    };
    auto expanded = [&](const QString& name) { return tree->ItemOf(nodeOf(name))->isExpanded(); };
    auto addSubgroup = [&](const QString& parent, const char* name) {
        ClickNode(nodeOf(parent));
        ws->SottogruppoExecute();
        QTest::keyClicks(ws->FrmGruppi()->Edit1, name);
        QTest::keyClick(ws->FrmGruppi()->Edit1, Qt::Key_Return);
    };
    addSubgroup("Internet", "Web");
    addSubgroup("Web", "Forum");
    addSubgroup("Intranet", "Portale");
    // The user folds Web away and leaves Internet and Intranet open, with Banca selected.
    tree->ItemOf(nodeOf("Web"))->setExpanded(false);
    ClickNode(nodeOf("Banca"));
    const auto place = [&] {
        return QList<bool>{expanded("Root"), expanded("Internet"), expanded("Web"), expanded("Intranet")};
    };
    const QList<bool> left{true, true, false, true};
    ASSERT_EQ(place(), left);

    ws->GruppoExecute(); // a new top-level group
    QTest::keyClicks(ws->FrmGruppi()->Edit1, "Viaggi");
    QTest::keyClick(ws->FrmGruppi()->Edit1, Qt::Key_Return);
    EXPECT_EQ(place(), left);

    ClickNode(nodeOf("Computer")); // a group before the open ones goes
    shell.box.answer = MessageBoxHost::Answer::Yes;
    ws->CancellaExecute();
    ASSERT_EQ(nodeOf("Computer"), -1);
    EXPECT_EQ(place(), left);

    ASSERT_TRUE(DropOnTree(GroupDrag(nodeOf("Programmi")), nodeOf("Internet"))); // dragged before them
    EXPECT_EQ(place(), left);

    ClickNode(nodeOf("Banca"));
    ws->CardClosed(); // locked
    EXPECT_EQ(tree->ItemOf(0), nullptr) << "the tree names no item of the covered card";
    ws->CardOpened(); // and unlocked
    EXPECT_EQ(place(), left);
    EXPECT_EQ(tree->SelectedNode(), nodeOf("Banca"));
}

TEST_F(WorkspaceUi, GroupNamesAreCleanedAndARenameReachesExactlyThatGroupsEntries)
{
    Open();
    ClickNode(2);
    ws->ModificaExecute();
    TFrmGruppi* dialog = ws->FrmGruppi();
    EXPECT_EQ(dialog->Edit1->text(), "Internet");
    dialog->Edit1->setText(QStringLiteral("  \tWeb\r\nsites"));
    QTest::mouseClick(dialog->SbOk, Qt::LeftButton);
    EXPECT_EQ(card.groups.nodes[2].text, "Websites");
    EXPECT_EQ(card.records[0].Field(GroupName), "Websites");
    EXPECT_EQ(card.records[1].Field(GroupName), "Websites");
    EXPECT_EQ(card.records[2].Field(GroupName), "Intranet");
    EXPECT_EQ(ws->Summary().Lab_group, "Gruppo: Websites");

    // An empty name is refused and the dialog stays open.
    ws->GruppoExecute();
    dialog->Edit1->setText(QStringLiteral("   "));
    QTest::mouseClick(dialog->SbOk, Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(shell.box.shown.last().text, "Digitare un valore!");
    QTest::mouseClick(dialog->SbClose, Qt::LeftButton);
    EXPECT_EQ(card.groups.Count(), 14);
}

TEST_F(WorkspaceUi, GroupDialogIconsCountsAndFirstCapitalOption)
{
    Open();
    card.groups.AddGroup("X", 20);
    card.groups.AddGroup("Y", 20);
    card.groups.AddGroup("Z", 30);
    ws->GruppoExecute();
    TFrmGruppi* dialog = ws->FrmGruppi();
    EXPECT_EQ(dialog->Lab_occup->text(), "3");
    EXPECT_EQ(dialog->Lab_resto->text(), "80");
    // Every counter has its name beside it.
    for (QLabel* counter : {dialog->Lab_occup, dialog->Lab_resto}) {
        const QLabel* named = nullptr;
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            if (label->buddy() == counter)
                named = label;
        ASSERT_TRUE(named);
        EXPECT_FALSE(named->text().isEmpty());
    }
    EXPECT_EQ(dialog->List_icone->itemText(20), "20 Impegnata");
    EXPECT_EQ(dialog->Lab_Ico(), 97); // a new group keeps the root's icon unless another is picked
    QTest::keyClicks(dialog->Edit1, "Y");
    EXPECT_EQ(dialog->Lab_grupico->text(), "Y"); // the existing group is shown, not refused
    dialog->Cb_upcase->setChecked(false);
    QTest::mouseClick(dialog->SbClose, Qt::LeftButton);
    EXPECT_EQ(ConfigFile::ReadLines(shell.config.FilePath())[155], "NorvGroupFirstUpperCase = False");
    ws->GruppoExecute();
    EXPECT_FALSE(dialog->Cb_upcase->isChecked());
    QTest::keyClicks(dialog->Edit1, "nuovo");
    EXPECT_EQ(dialog->Edit1->text(), "nuovo");
    QTest::keyClick(dialog->Edit1, Qt::Key_Return); // Enter presses Ok
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(card.groups.nodes.last(), (GroupNode{"nuovo", 0}));
    EXPECT_EQ(card.groups.ListBox11.last(), 97);
    EXPECT_EQ(ws->Tw2()->SelectedNode(), card.groups.Count() - 1);
}

TEST_F(WorkspaceUi, RowsDroppedOnAGroupAreFiledThere)
{
    Open();
    ClickNode(2);
    ClickRow(0);
    ClickRow(1, Qt::ControlModifier);
    ASSERT_EQ(ws->Lv_pas()->SelectedRows(), (QList<int>{0, 1}));
    ASSERT_TRUE(DropOnTree(RowDrag(), 6));
    EXPECT_EQ(Groups(card), (QList<int>{6, 6, 3, 5}));
    EXPECT_EQ(card.records[0].Field(GroupName), "eMail");
    EXPECT_TRUE(GridIdentifiers().isEmpty());
    EXPECT_EQ(ws->State().Lab_End, 6);
    EXPECT_TRUE(session.card.IsModified());
}

// Escape empties the group name first; a second Escape closes the dialog and changes nothing.
TEST_F(WorkspaceUi, EscapeEmptiesTheGroupNameAndThenClosesTheDialog)
{
    Open(MakeCard(DefaultRecords(session)));
    const CardModel before = card;
    ClickNode(2);
    ws->SottogruppoExecute();
    TFrmGruppi* dialog = ws->FrmGruppi();
    ASSERT_TRUE(dialog->isVisible());
    QTest::keyClicks(dialog->Edit1, "posta");
    QTest::keyClick(dialog->Edit1, Qt::Key_Escape);
    EXPECT_TRUE(dialog->Edit1->text().isEmpty());
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClick(dialog->Edit1, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(card, before);
}

TEST_F(WorkspaceUi, DropsOntoOrOfTheSearchGroupAndWithoutATargetAreRefused)
{
    CardModel c = MakeCard(DefaultRecords(session));
    c.groups.AddSearchGroup("Risultato ricerca");
    Open(c);
    const CardModel untouched = card;
    const int search = card.groups.Count() - 1;
    ClickNode(2);
    ClickRow(0);
    EXPECT_FALSE(DropOnTree(RowDrag(), search));
    EXPECT_FALSE(DropOnTree(GroupDrag(3), search));
    EXPECT_FALSE(DropOnTree(GroupDrag(search), 3));
    EXPECT_FALSE(DropOnTree(GroupDrag(1), 1));  // onto itself
    EXPECT_FALSE(DropOnTree(GroupDrag(0), 5));  // onto a descendant
    ws->Tw2()->collapseAll();
    EXPECT_FALSE(DropOnTree(RowDrag(), -1));    // no node under the pointer
    EXPECT_EQ(card, untouched);
    EXPECT_FALSE(session.card.IsModified());
}

TEST_F(WorkspaceUi, DeletingSelectedRowsDeletesExactlyThoseRecordsEvenWithSharedStamps)
{
    QList<EntryRecord> records = DefaultRecords(session);
    records.append(MakeRecord(session, "E", 2, "Internet", "passE55")); // same stamp as A and B
    Open(MakeCard(records));
    ClickNode(2);
    ASSERT_EQ(GridIdentifiers(), (QStringList{"A", "B", "E"}));
    ClickRow(1);
    ClickRow(2, Qt::ControlModifier);
    shell.box.answer = MessageBoxHost::Answer::Yes;
    ws->CancellapasExecute();
    const QString asked = shell.box.shown.last().text;
    EXPECT_EQ(asked, "Attenzione: cancellare 2 (B, E) ?");
    EXPECT_FALSE(asked.contains("WordB") || asked.contains("passB22"));
    EXPECT_EQ(RecordIdentifiers(), (QStringList{"A", "C", "D"}));
    EXPECT_EQ(GridIdentifiers(), QStringList{"A"});
    EXPECT_EQ(card.groups.ListIndex, (QList<int>{2, 3, 5}));
    EXPECT_TRUE(session.card.IsModified());
}

TEST_F(WorkspaceUi, ActionsUseTheRowHighlightedWhenTheyRun)
{
    Open();
    ClickNode(2);
    ClickRow(0);
    ws->ClipboExecute();
    EXPECT_EQ(memoryClipboard.text, "passA11");
    for (int i = 0; i < 5; ++i)
        ws->Clipboard().Tick(); // first zero tick: a new copy is possible, the countdown still runs
    ASSERT_TRUE(ws->Clipboard().CountdownRunning());
    // A click while the countdown runs does not refresh the summary row, but the next copy
    // still takes the row highlighted now.
    ClickRow(1);
    ws->ClipboExecute();
    EXPECT_EQ(memoryClipboard.text, "passB22");
    // The keyboard moves the highlight without a click.
    QTest::keyClick(ws->Lv_pas(), Qt::Key_Up);
    ws->StopClipboardCountdown();
    ws->UserclipboExecute();
    EXPECT_EQ(memoryClipboard.text, "a@user");
    EXPECT_EQ(ws->State().selectedRecord, 0);
}

TEST_F(WorkspaceUi, DecodeShowsClearPasswordsUntilReplaced)
{
    Open();
    ClickNode(2);
    ClickRow(1);
    ws->PaswselExecute();
    const RecordGridModel& m = ws->GridModel();
    EXPECT_EQ(m.index(0, RecordGridModel::ColPassword).data().toString(), "WordA");
    EXPECT_EQ(m.index(1, RecordGridModel::ColPassword).data().toString(), "passB22");
    EXPECT_TRUE(ws->Enabling().Nascondi);
    ws->TuttepasExecute();
    EXPECT_EQ(m.index(0, RecordGridModel::ColPassword).data().toString(), "passA11");
    ws->NascondiExecute();
    EXPECT_EQ(m.index(1, RecordGridModel::ColPassword).data().toString(), "WordB");
    EXPECT_FALSE(ws->Enabling().Nascondi);

    // With re-encryption before decoding, the clear text is still right under the new key.
    triggers.Lab_ev5 = true;
    const QString oldKey = session.keys.WrappedSessionKey;
    ws->TuttepasExecute();
    SettleReencryption();
    EXPECT_NE(session.keys.WrappedSessionKey, oldKey);
    EXPECT_EQ(m.index(1, RecordGridModel::ColPassword).data().toString(), "passB22");
    ClickNode(3); // a new fill hides them again
    EXPECT_EQ(m.index(0, RecordGridModel::ColPassword).data().toString(), "WordC");
}

TEST_F(WorkspaceUi, OnlyHttpSitesAreOpenedAndTheUserIsToldWhy)
{
    CardModel c = MakeCard(DefaultRecords(session));
    c.records[0].SetField(Site, "www.bank.example");
    c.records[1].SetField(Site, "file:///home/me/.ssh/id_rsa");
    c.records[2].SetField(Site, "posta.esempio.it");
    c.records[3].SetField(Site, "https://banca.esempio.it");
    c.records.append(MakeRecord(session, "E", 2, "Internet", "passE55"));
    c.records.last().SetField(Site, "----");
    Open(c);
    ClickNode(2);
    ClickRow(0);
    QTest::mouseDClick(ws->Lv_pas()->viewport(), Qt::LeftButton, {},
                       ws->Lv_pas()->visualRect(ws->GridModel().index(0, 1)).center());
    ASSERT_EQ(sites.opened.size(), 1);
    EXPECT_EQ(sites.opened[0], QUrl("http://www.bank.example"));
    ClickRow(1);
    ws->ApriwebExecute();
    EXPECT_EQ(sites.opened.size(), 1);
    ASSERT_FALSE(shell.box.shown.isEmpty());
    EXPECT_TRUE(shell.box.shown.last().text.contains("file:///home/me/.ssh/id_rsa"));

    // A site written without a scheme opens as http.
    ClickNode(3);
    ClickRow(0);
    ws->ApriwebExecute();
    ASSERT_EQ(sites.opened.size(), 2);
    EXPECT_EQ(sites.opened[1], QUrl("http://posta.esempio.it"));

    // A good address that no browser opens: the message names the browser, not the address.
    sites.browserStarts = false;
    ClickNode(5);
    ClickRow(0);
    ws->ApriwebExecute();
    ASSERT_EQ(sites.opened.size(), 3);
    const QString told = shell.box.shown.last().text;
    EXPECT_TRUE(told.contains("browser")) << qPrintable(told);
    EXPECT_FALSE(told.contains("non è un indirizzo web")) << qPrintable(told);

    // An entry without a site ("----") is told so, not that "----" is a bad address.
    ClickNode(2);
    ClickRow(2);
    ws->ApriwebExecute();
    EXPECT_EQ(sites.opened.size(), 3);
    const QString none = shell.box.shown.last().text;
    EXPECT_TRUE(none.contains("non ha un sito")) << qPrintable(none);
    EXPECT_FALSE(none.contains("----")) << qPrintable(none);
}

TEST_F(WorkspaceUi, NothingHappensWhileTheCardIsCovered)
{
    Open();
    bool shown = true;
    services->cardShown = [&] { return shown; };
    ClickNode(2);
    ClickRow(0);
    shown = false;
    shell.box.answer = MessageBoxHost::Answer::Yes;
    ws->CancellapasExecute();
    ws->CancellaExecute();
    ws->ClipboExecute();
    ws->GruppoExecute();
    EXPECT_EQ(card.records.size(), 4);
    EXPECT_EQ(card.groups.Count(), 14);
    EXPECT_FALSE(memoryClipboard.hasText);
    EXPECT_FALSE(ws->FrmGruppi()->isVisible());
}
