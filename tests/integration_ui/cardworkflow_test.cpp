/*
 * Drives the main window as a user does, through its actions, dialogs and tree clicks, and checks
 * the card model behind it. The first test inserts, drags and deletes groups and follows how each
 * entry's group index shifts, then saves under a key, closes and reopens the card. The other two
 * check that a modify keeps the entry in its group and marks the card, and that the anti-keylogger
 * option dims the backdrop only while the editor is up.
 */
#include "integrationfixture.h"

namespace {

// One key serves as the save key, as its repeat and again to reopen the card.
const QString kKey = QStringLiteral("Chiave-di-prova-7");

// The default groups of a new card, in tree order.
enum DefaultGroup { Root = 0, Computer = 1, Internet = 2, Intranet = 3, Rete = 4, Programmi = 5 };

} // namespace

TEST(CardWorkflow, GroupsAndEntriesMadeInTheWindowSurviveSaveCloseAndOpen)
{
    ProgramUi f;
    TFrmMain& main = f.Main();
    main.Action(ActionId::Nuovascheda)->trigger();
    // A new card starts with 14 groups; the six named in the enum are its first ones.
    ASSERT_EQ(main.Card().groups.Count(), 14);
    EXPECT_EQ(main.Workspace().Tw2()->SelectedNode(), Root);
    EXPECT_TRUE(main.Action(ActionId::Inseriscipas)->isEnabled());
    EXPECT_FALSE(main.Action(ActionId::Modipasw)->isEnabled()); // no row in the root group

    // Entries through the editor, a new top-level group and a subgroup through the group dialog.
    EntriesThroughEditor(main, Computer, {{"Banca", "mario", "alfa-1234"}});
    EntriesThroughEditor(main, Internet, {{"Posta", "mario.rossi", "beta-5678"}, {"Forum", "mr", "gamma-9012"}});
    EntriesThroughEditor(main, Rete, {{"Router", "admin", "rho-45678"}});
    EntriesThroughEditor(main, Programmi, {{"Editor", "dev", "delta-3456"}});
    GroupThroughDialog(main, ActionId::Gruppo, QStringLiteral("Lavoro"));
    // The new top-level group goes after the last one, at index 14 with level 0, and becomes the
    // selection.
    ASSERT_EQ(main.Card().groups.Count(), 15);
    EXPECT_EQ(main.Card().groups.nodes[14], (GroupNode{QStringLiteral("Lavoro"), 0}));
    EXPECT_EQ(main.Workspace().Tw2()->SelectedNode(), 14);
    EntriesThroughEditor(main, 14, {{"Badge", "m.rossi", "eps-7890"}});
    ClickNode(main, Internet);
    GroupThroughDialog(main, ActionId::Sottogruppo, QStringLiteral("Social"));
    // Internet at 2 has no subgroups yet, so Social lands at 3, one level deeper.
    EXPECT_EQ(main.Card().groups.nodes[3], (GroupNode{QStringLiteral("Social"), 2}));
    EntriesThroughEditor(main, 3, {{"Chat", "mario", "zeta-1122"}});

    const QStringList entries = {"Banca mario @ Computer", "Posta mario.rossi @ Internet", "Forum mr @ Internet",
                                 "Router admin @ Rete",    "Editor dev @ Programmi",       "Badge m.rossi @ Lavoro",
                                 "Chat mario @ Social"};
    // Entries keep their groups by name while indexes shift: Rete 4→5, Programmi 5→6 and Lavoro
    // 14→15, while Computer 1, Internet 2 and Social 3 stay.
    EXPECT_EQ(EntriesWithGroups(main), entries);
    // The subgroup insert moved every later group down by one.
    EXPECT_EQ(GroupIndexes(main), (QList<int>{1, 2, 2, 5, 6, 15, 3}));
    EXPECT_TRUE(main.Session().IsModified());
    EXPECT_TRUE(main.Action(ActionId::Salvscheda)->isEnabled());
    ClickNode(main, Internet);
    EXPECT_EQ(GridShown(main), (QStringList{"Posta", "Forum"}));
    // The label counts every entry of the card, 7, not only the two of the group shown.
    EXPECT_EQ(main.Layout().Lab_pass->text(), QStringLiteral("Password: 7"));

    // Computer dragged down onto Programmi: its first child; the groups in between move up.
    const GroupModel beforeMove = main.Card().groups;
    // Internet through Programmi move up to 1..5 and Computer goes to 6 with level 2, one below
    // Programmi; so Banca goes to 6, Posta and Forum to 1, Chat to 2, Router to 4 and Editor to 5.
    ASSERT_TRUE(DragGroup(main, Computer, 6));
    EXPECT_EQ(main.Card().groups.nodes[5].text, QStringLiteral("Programmi"));
    EXPECT_EQ(main.Card().groups.nodes[6], (GroupNode{QStringLiteral("Computer"), 2}));
    EXPECT_EQ(GroupIndexes(main), (QList<int>{6, 1, 1, 4, 5, 15, 2}));
    EXPECT_EQ(EntriesWithGroups(main), entries);
    EXPECT_EQ(main.Workspace().Tw2()->SelectedNode(), 5);
    // A group is never dropped onto itself or its own subtree.
    EXPECT_FALSE(DragGroup(main, 5, 6));
    // And back up onto the root: everything as before.
    ASSERT_TRUE(DragGroup(main, 6, Root));
    EXPECT_EQ(main.Card().groups, beforeMove);
    EXPECT_EQ(GroupIndexes(main), (QList<int>{1, 2, 2, 5, 6, 15, 3}));

    // Internet deleted with its subgroup: their three entries go, later groups move up by two.
    ClickNode(main, Internet);
    // The box answers Yes only for this delete, then goes back to No for any later box.
    f.box.answer = MessageBoxHost::Answer::Yes;
    main.Action(ActionId::Cancella)->trigger();
    f.box.answer = MessageBoxHost::Answer::No;
    EXPECT_EQ(f.TakeMessages(), QStringList{QStringLiteral("Attenzione: cancellazione del gruppo. Continuare?")});
    const QStringList kept = {"Banca mario @ Computer", "Router admin @ Rete", "Editor dev @ Programmi",
                              "Badge m.rossi @ Lavoro"};
    EXPECT_EQ(EntriesWithGroups(main), kept);
    // Internet at 2 and Social at 3 go, so Rete 5→3, Programmi 6→4 and Lavoro 15→13, while
    // Computer keeps 1.
    EXPECT_EQ(GroupIndexes(main), (QList<int>{1, 3, 4, 13}));
    ClickNode(main, 3);
    EXPECT_EQ(GridShown(main), QStringList{"Router"});
    EXPECT_EQ(main.Layout().Lab_pass->text(), QStringLiteral("Password: 4"));
    const QStringList tree = TreeShown(main);
    // 16 groups after the two inserts, minus the two deleted; each line is a level and a name.
    ASSERT_EQ(tree.size(), 14);
    EXPECT_EQ(tree.mid(0, 5), (QStringList{"0 Root", "1 Computer", "1 Intranet", "1 Rete", "1 Programmi"}));
    EXPECT_EQ(tree.last(), QStringLiteral("0 Lavoro"));

    // Saved under a key, closed, opened with the key: the same tree and entries.
    const QString path = f.CardPath();
    // The path is queued as the answer to where the save should write.
    f.answers << path;
    {
        ModalWatcher watcher([&](QWidget* m) { FillSalva(m, kKey, kKey); });
        main.Action(ActionId::Salvscheda)->trigger();
    }
    ASSERT_EQ(main.CardSt().Lab_path, path);
    EXPECT_FALSE(main.Session().IsModified());
    main.Action(ActionId::Chiudischeda)->trigger();
    EXPECT_TRUE(main.State().Pan1);
    EXPECT_EQ(main.Workspace().Tw2()->topLevelItemCount(), 0);
    EXPECT_EQ(main.Workspace().GridModel().rowCount(), 0);
    EXPECT_TRUE(main.Layout().Lab_pass->text().isEmpty());

    OpenWithKey(f, path, kKey);
    ASSERT_FALSE(main.State().Pan1);
    // Expanded so that every group is listed, as in the tree captured before saving.
    main.Workspace().Tw2()->expandAll();
    EXPECT_EQ(TreeShown(main), tree);
    EXPECT_EQ(EntriesWithGroups(main), kept);
    const QStringList typed = {"alfa-1234", "rho-45678", "delta-3456", "eps-7890"};
    ASSERT_EQ(main.Card().records.size(), typed.size());
    // Records reload in their saved order, each decrypting to the password typed for it.
    for (int i = 0; i < typed.size(); ++i)
        EXPECT_EQ(ClearPassword(main, i), typed[i]) << i;
    ClickNode(main, 4);
    EXPECT_EQ(GridShown(main), QStringList{"Editor"});
    ClickRow(main, 0);
    EXPECT_TRUE(main.Action(ActionId::Modipasw)->isEnabled());
    EXPECT_TRUE(main.Action(ActionId::Clipbo)->isEnabled());
    EXPECT_EQ(main.Layout().Lab_pass->text(), QStringLiteral("Password: 4"));
}

TEST(CardWorkflow, AModifyThroughTheWindowKeepsTheEntryInItsGroupAndMarksTheCard)
{
    ProgramUi f;
    TFrmMain& main = f.Main();
    // One saved entry in Computer; the views show it only after the refresh.
    MakeSavedCard(f, f.CardPath(), kKey, {QStringLiteral("vecchia-1")});
    main.RefreshCardViews();
    ClickNode(main, Computer);
    ClickRow(main, 0);
    EXPECT_FALSE(main.Action(ActionId::Salvscheda)->isEnabled());
    ModalWatcher watcher([&](QWidget* modal) {
        auto* editor = qobject_cast<TFrmPasw*>(modal);
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(editor->ModifyMode());
        EXPECT_EQ(editor->Edit1->echoMode(), QLineEdit::Password);
        // Select-all first, so the typed text replaces the old password instead of being added to
        // it.
        editor->Edit1->selectAll();
        QTest::keyClicks(editor->Edit1, QStringLiteral("nuova-2345"));
        QTest::mouseClick(editor->SbOk, Qt::LeftButton);
    });
    main.Action(ActionId::Modipasw)->trigger();
    // Only the editor came up during the modify.
    EXPECT_EQ(watcher.count, 1);
    ASSERT_EQ(main.Card().records.size(), 1);
    EXPECT_EQ(ClearPassword(main, 0), QStringLiteral("nuova-2345"));
    EXPECT_EQ(main.Card().records[0].GroupIndex(), Computer);
    EXPECT_TRUE(main.Action(ActionId::Salvscheda)->isEnabled());
    EXPECT_TRUE(main.CardDirty());
    EXPECT_EQ(main.Workspace().Lv_pas()->FirstSelectedRow(), 0);
}

TEST(CardWorkflow, WithTheAntiKeyloggerOptionTheEditorComesThroughTheBackdrop)
{
    ProgramUi f;
    TFrmMain& main = f.Main();
    main.Action(ActionId::Nuovascheda)->trigger();
    { SettingsSnapshot changed = main.Settings(); changed.lab_akl = true; main.UseSettings(changed); }
    ClickNode(main, Computer);
    QString shown;
    CardDialogRoute routing = CardDialogRoute::None;
    bool dimmed = false;
    // The routing state is read while the editor is up, because it is reset once the editor
    // closes.
    ModalWatcher watcher([&](QWidget* modal) {
        shown = QString::fromLatin1(modal->metaObject()->className());
        routing = main.Routing().Lab_virtual;
        dimmed = main.Routing().GrayForm1;
    });
    main.Action(ActionId::Inseriscipas)->trigger();
    EXPECT_EQ(shown, QStringLiteral("TFrmPasw"));
    EXPECT_EQ(routing, CardDialogRoute::EntryEditor);
    EXPECT_TRUE(dimmed);
    EXPECT_EQ(main.Routing().Lab_virtual, CardDialogRoute::None);
    EXPECT_FALSE(main.Routing().GrayForm1);
}
