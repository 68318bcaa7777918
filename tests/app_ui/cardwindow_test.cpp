// What the main window shows of the card session: the tree, the counts, the covers, the commands'
// enabling and the timers after each step of the card commands, run through the menu.

#include "programui.h"
#include "support/realmessagebox.h"
#include "support/waitfor.h"

#include <gtest/gtest.h>

#include "app/configfile.h"
#include "app/messages.h"
#include "app/ui/norvellaapp.h"
#include "card/cardcontainer.h"
#include "card/cardfixture.h"
#include "foundation/fixedtexts.h"
#include "app/ui/windowlaunchers.h"
#include "card/recentcards.h"
#include "card/ui/tfrmsalva.h"
#include "workspace/ui/cardworkspace.h"
#include "workspace/ui/tfrmpasw.h"

#include <QClipboard>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSlider>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>
#include <QWindow>

namespace {

class CardWindow : public ProgramUi {
public:
    void Trigger(ActionId id) { Main().Action(id)->trigger(); }
    bool On(ActionId id) { return Main().Action(id)->isEnabled(); }
};

TEST(CardWindow, FollowsTheSessionThroughNewSaveCloseAndOpen)
{
    CardWindow f;
    TFrmMain& main = f.Main();
    f.Trigger(ActionId::Nuovascheda);
    EXPECT_EQ(main.Layout().Tw2->topLevelItemCount(), 1);
    EXPECT_EQ(main.Layout().Tw2->topLevelItem(0)->childCount(), 13);
    EXPECT_EQ(main.Layout().Lab_pass->text(), QStringLiteral("Password: 0"));
    EXPECT_FALSE(main.State().Pan1);
    EXPECT_TRUE(f.On(ActionId::Salvscheda));
    EXPECT_FALSE(f.On(ActionId::Bloccosche));

    AddEntry(main, QStringLiteral("primo"));
    AddEntry(main, QStringLiteral("secondo"));
    const QString path = f.CardPath(QStringLiteral("Banca"));
    f.answers << path;
    WhileModal([&](QWidget* m) { FillSalva(m, QStringLiteral("chiave-giusta"), QStringLiteral("chiave-giusta")); },
               [&] { f.Trigger(ActionId::Salvscheda); });
    ASSERT_EQ(main.CardSt().Lab_path, path);
    EXPECT_FALSE(f.On(ActionId::Salvscheda));
    EXPECT_TRUE(f.On(ActionId::Bloccosche));

    f.Trigger(ActionId::Chiudischeda);
    EXPECT_TRUE(main.State().Pan1);
    EXPECT_FALSE(f.On(ActionId::Chiudischeda));

    f.answers << path;
    WhileModal([&](QWidget* m) { FillApri(m, QStringLiteral("chiave-giusta")); }, [&] { f.Trigger(ActionId::Aprischeda); });
    ASSERT_EQ(main.Card().records.size(), 2);
    EXPECT_FALSE(main.State().Pan1);
    EXPECT_FALSE(main.State().Pan3);
    EXPECT_EQ(main.Layout().Lab_pass->text(), QStringLiteral("Password: 2"));
    EXPECT_TRUE(main.Timer(3)->IsActive());
    EXPECT_TRUE(f.On(ActionId::Bloccosche));
    EXPECT_TRUE(f.On(ActionId::Cambiamaster));
    EXPECT_FALSE(f.On(ActionId::Salvscheda));
    EXPECT_EQ(main.Layout().Tw2->topLevelItemCount(), 1);
}

TEST(CardWindow, ALockWithdrawsTheCommandsAndAnUnlockGivesThemBack)
{
    CardWindow f;
    TFrmMain& main = f.Main();
    // A card without entries is locked like any other.
    MakeSavedCard(f, f.CardPath(QStringLiteral("Vuota")), QStringLiteral("chiave-vuota"), {});
    f.Trigger(ActionId::Bloccosche);
    EXPECT_TRUE(main.Session().IsLocked());
    EXPECT_TRUE(main.State().Pan1);
    EXPECT_FALSE(f.On(ActionId::Chiudischeda));
    EXPECT_EQ(main.State().TrayIcon1.Icon, 18);
    WhileModal([&](QWidget* m) { FillApri(m, QStringLiteral("chiave-vuota")); }, [&] { f.Trigger(ActionId::Bloccosche); });
    ASSERT_FALSE(main.Session().IsLocked());
    f.Trigger(ActionId::Chiudischeda);

    // A changed master key: the save command goes with the lock and comes back with the unlock.
    MakeSavedCard(f, f.CardPath(QStringLiteral("Banca")), QStringLiteral("chiave-vera"), {QStringLiteral("pw")});
    WhileModal([&](QWidget* m) { FillSalva(m, QStringLiteral("chiave-nuova"), QStringLiteral("chiave-nuova")); },
               [&] { f.Trigger(ActionId::Cambiamaster); });
    EXPECT_TRUE(f.On(ActionId::Salvscheda));
    f.Trigger(ActionId::Bloccosche);
    ASSERT_TRUE(main.Session().IsLocked());
    EXPECT_FALSE(f.On(ActionId::Salvscheda));
    WhileModal([&](QWidget* m) { FillApri(m, QStringLiteral("chiave-nuova")); }, [&] { f.Trigger(ActionId::Bloccosche); });
    ASSERT_FALSE(main.Session().IsLocked());
    EXPECT_TRUE(f.On(ActionId::Salvscheda));

    // Another card opened over the locked one is shown.
    f.Trigger(ActionId::Bloccosche);
    f.box.answer = MessageBoxHost::Answer::No;
    WhileModal([&](QWidget* m) { FillApri(m, QStringLiteral("chiave-vuota")); },
               [&] { ChooseRecent(main, f.CardPath(QStringLiteral("Vuota"))); });
    EXPECT_FALSE(main.Session().IsLocked());
    EXPECT_EQ(main.CardSt().Lab_path, f.CardPath(QStringLiteral("Vuota")));
    EXPECT_FALSE(main.State().Pan1);
}

TEST(CardWindow, TheRecentSubmenuIsRebuiltWhenItOpens)
{
    CardWindow f;
    TFrmMain& main = f.Main();
    MakeSavedCard(f, f.CardPath(QStringLiteral("Uno")), QStringLiteral("chiave-uno"), {});
    f.Trigger(ActionId::Chiudischeda);
    MakeSavedCard(f, f.CardPath(QStringLiteral("Due")), QStringLiteral("chiave-due"), {});
    ASSERT_EQ(main.Recent().VisibleItems(), QStringList({f.CardPath(QStringLiteral("Uno"))}));
    ASSERT_TRUE(QFile::remove(f.CardPath(QStringLiteral("Uno"))));
    QMenu* submenu = main.menuBar()->findChild<QMenu*>(QStringLiteral("Schederecenti1"));
    ASSERT_NE(submenu, nullptr);
    submenu->popup(main.mapToGlobal(QPoint(10, 10)));
    EXPECT_TRUE(main.Recent().VisibleItems().isEmpty());
    submenu->hide();
}

// The user's path: a new card saved, closed, opened again and closed: the File menu's recent
// submenu lists it after each step where it is not the card shown.
TEST(CardWindow, TheRecentSubmenuListsTheCardAfterSaveCloseReopenAndClose)
{
    CardWindow f;
    TFrmMain& main = f.Main();
    QMenu* submenu = main.menuBar()->findChild<QMenu*>(QStringLiteral("Schederecenti1"));
    ASSERT_NE(submenu, nullptr);
    const auto shown = [&] {
        submenu->popup(main.mapToGlobal(QPoint(10, 10)));
        const QStringList items = main.Recent().VisibleItems();
        submenu->hide();
        return items;
    };
    const QString uno = f.CardPath(QStringLiteral("Uno"));
    MakeSavedCard(f, uno, QStringLiteral("chiave-uno"), {QStringLiteral("pw-uno-1")});
    EXPECT_TRUE(shown().isEmpty()) << "the card shown is no item of its own submenu";
    f.Trigger(ActionId::Chiudischeda);
    EXPECT_EQ(shown(), QStringList{uno});
    OpenWithKey(f, uno, QStringLiteral("chiave-uno"));
    ASSERT_EQ(main.Session().State().Lab_path, uno);
    EXPECT_TRUE(shown().isEmpty());
    f.Trigger(ActionId::Chiudischeda);
    EXPECT_EQ(shown(), QStringList{uno});
}

namespace {

QMenu* MainMenu(TFrmMain& main, const char* name)
{
    return main.menuBar()->findChild<QMenu*>(QString::fromLatin1(name));
}

// Moves the pointer onto item of menu as a hand does: from the item above, then a little over
// the item (the menu counts a few moves before it follows them).
void PointAt(QMenu* menu, QAction* item)
{
    const QRect at = menu->actionGeometry(item);
    QTest::mouseMove(menu, at.center() - QPoint(0, at.height()));
    for (int i = 0; i < 8; ++i)
        QTest::mouseMove(menu, at.center() + QPoint(i, 0));
}

// File > "Schede recenti" as the mouse reaches it: a click on "File" in the menu bar, then the
// pointer on the submenu's item until the submenu has opened or is not offered. Gives the paths
// the submenu shows and leaves the menus open; CloseMenus ends them.
QStringList HoverRecent(TFrmMain& main)
{
    QMenuBar* bar = main.menuBar();
    QMenu* file = MainMenu(main, "File1");
    QMenu* recent = MainMenu(main, "Schederecenti1");
    if (!file || !recent) {
        ADD_FAILURE() << "no File menu or no recent submenu";
        return {};
    }
    QSignalSpy opening(recent, &QMenu::aboutToShow);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
    if (!QTest::qWaitFor([&] { return file->isVisible(); }, 10000)) {
        ADD_FAILURE() << "the File menu did not open";
        return {};
    }
    PointAt(file, recent->menuAction());
    if (!QTest::qWaitFor([&] { return (!opening.isEmpty() && recent->isVisible()) || !recent->menuAction()->isEnabled(); },
                         10000)) {
        ADD_FAILURE() << "the recent submenu neither opened nor was withdrawn";
        return {};
    }
    QStringList shown;
    if (recent->isVisible()) {
        for (QAction* item : recent->actions())
            if (item->isVisible() && !recent->actionGeometry(item).isEmpty())
                shown << item->data().toString();
    }
    return shown;
}

// Whether the menu that holds the pointer and the keys is one the user sees (a menu of no size
// would take them unseen).
bool TheActiveMenuIsSeen()
{
    QWidget* popup = QApplication::activePopupWidget();
    return popup && popup->isVisible() && !popup->size().isEmpty();
}

// Closes the open menus as the user does, with Escape on the menu that takes the keys, one by
// one down to the menu bar.
void CloseMenus()
{
    for (int i = 0; i < 5 && QApplication::activePopupWidget(); ++i)
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activePopupWidget(), 10000);
}

} // namespace

// The recent submenu, reached with the mouse, shows the list as it stands after every change,
// also after a time it had nothing to show: the only listed card open, then another card opened
// (the list now names both); a listed card gone (the submenu empty) and back again.
TEST(CardWindow, TheRecentSubmenuFollowsTheListAfterShowingNothing)
{
    CardWindow f;
    TFrmMain& main = f.Main();
    const QString carta1 = f.CardPath(QStringLiteral("carta1"));
    const QString carta2 = f.CardPath(QStringLiteral("carta2"));
    MakeSavedCard(f, carta2, QStringLiteral("chiave-due"), {});
    f.Trigger(ActionId::Chiudischeda);
    MakeSavedCard(f, carta1, QStringLiteral("chiave-uno"), {});
    f.Trigger(ActionId::Chiudischeda);
    // The list names carta1 alone.
    ConfigFile& config = main.Config();
    for (int line = RecentCards::kFirstLine; line <= RecentCards::kCountLine; ++line)
        config.SetLine(line, QString::fromLatin1(RecentCards::kReserved));
    config.SetLine(RecentCards::kFirstLine, RecentCards::Line(1, carta1));
    ASSERT_TRUE(config.Save());
    main.Recent().BuildRecentMenu();

    ASSERT_EQ(HoverRecent(main), QStringList{carta1});
    {
        QMenu* recent = MainMenu(main, "Schederecenti1");
        QAction* item = nullptr;
        for (QAction* a : recent->actions())
            if (a->isVisible() && a->data().toString() == carta1)
                item = a;
        ASSERT_NE(item, nullptr);
        ModalWatcher open([](QWidget* m) { FillApri(m, QStringLiteral("chiave-uno")); });
        QTest::mouseClick(recent, Qt::LeftButton, {}, recent->actionGeometry(item).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return main.CardSt().Lab_path == carta1; }, 10000));
    }
    CloseMenus();
    EXPECT_EQ(HoverRecent(main), QStringList()) << "the card shown is no item of its own submenu";
    EXPECT_TRUE(TheActiveMenuIsSeen()) << "an empty submenu took the pointer and the keys";
    CloseMenus();

    OpenWithKey(f, carta2, QStringLiteral("chiave-due"));
    ASSERT_EQ(main.CardSt().Lab_path, carta2);
    EXPECT_EQ(HoverRecent(main), QStringList{carta1});
    CloseMenus();

    // carta1 goes missing: nothing to show beside carta2, the card shown; then it is back.
    const QString away = f.Folder() + QStringLiteral("altrove.tlq");
    ASSERT_TRUE(QFile::rename(carta1, away));
    EXPECT_EQ(HoverRecent(main), QStringList());
    EXPECT_TRUE(TheActiveMenuIsSeen()) << "an empty submenu took the pointer and the keys";
    CloseMenus();
    ASSERT_TRUE(QFile::rename(away, carta1));
    EXPECT_EQ(HoverRecent(main), QStringList{carta1});
    CloseMenus();
}

// The window's close button with a changed card: Escape, and the close button again, on the real
// save question leave the program running and the change kept; Yes then saves it and ends.
TEST(CardWindow, EscapeOnTheSaveQuestionAtCloseKeepsTheProgramAndTheChange)
{
    CardWindow f;
    TFrmMain& main = f.Main();
    const QString path = f.CardPath(QStringLiteral("Banca"));
    const QString key = QStringLiteral("chiave-banca");
    MakeSavedCard(f, path, key, {QStringLiteral("pw-uno")});
    ASSERT_EQ(main.CardSt().Lab_path, path);
    AddEntry(main, QStringLiteral("pw-due"));
    main.Session().MarkModified();

    QtMessageBoxHost host(&main);
    bool waiting = false;
    bool programShown = false;
    qsizetype entries = 0;
    f.box.present = [&](MessageBoxHost::Type type, const QString&, const QString& text, MessageBoxHost::Buttons buttons) {
        RefuseThenAnswer(QMessageBox::Yes, &waiting, [&] {
            programShown = main.isVisible();
            entries = main.Card().records.size();
        });
        return host.Show(type, text, buttons);
    };
    ASSERT_NE(main.windowHandle(), nullptr);
    main.windowHandle()->close();
    f.box.present = nullptr;
    EXPECT_EQ(f.TakeMessages(), QStringList{QStringLiteral("Scheda modificata: memorizzare?")});
    EXPECT_TRUE(waiting) << "Escape answered the save question";
    EXPECT_TRUE(programShown);
    EXPECT_EQ(entries, 2);
    EXPECT_FALSE(main.isVisible()) << "Yes saves the card and ends the program";

    CardWindow again;
    OpenWithKey(again, path, key);
    EXPECT_EQ(again.Main().Card().records.size(), 2) << "the entry added before the close was saved";
}

TEST(CardWindow, TheOpenDialogClearsAValueWaitingOnTheClipboard)
{
    CardWindow f;
    TFrmMain& main = f.Main();
    main.CardCmds().NuovaschedaExecute();
    AddEntry(main, QStringLiteral("s3cret"));
    main.RefreshCardViews();
    ClickNode(main, 1);
    ClickRow(main, 0);
    main.Action(ActionId::Clipbo)->trigger();
    ASSERT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("s3cret"));
    ASSERT_TRUE(main.Timer(2)->IsActive());
    f.box.answer = MessageBoxHost::Answer::No; // the new card is not kept
    WhileModal([](QWidget*) {}, [&] { main.App().Launchers().ShowCardDialog(CardDialogRoute::Open); });
    EXPECT_FALSE(main.Timer(2)->IsActive());
    EXPECT_FALSE(main.Workspace().Clipboard().CopyPending());
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
    // The dialog itself leaves other text alone; its protected key field, like every
    // protected field, empties a text clipboard when it takes the focus (nothing can be
    // pasted into it).
    QGuiApplication::clipboard()->setText(QStringLiteral("dell'utente"));
    WhileModal([](QWidget*) {}, [&] { main.App().Launchers().ShowCardDialog(CardDialogRoute::Open); });
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
}

} // namespace

// Decoy keys reach a password field only through the X server and back to the program's own X11
// window. Where the program's windows are not X11 windows (here offscreen, natively on Wayland),
// keys sent to the X display would land in whatever X11 window has the focus: the save dialog's
// slider is greyed and says why, and nothing is sent.
TEST(CardWindow, DecoysAreNeverSentFromAWindowThatIsNotOnX11)
{
    ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    CardWindow f;
    EXPECT_EQ(f.app->keyInjector(), nullptr);
    f.Trigger(ActionId::Nuovascheda);
    bool checked = false;
    WhileModal(
        [&](QWidget* m) {
            auto* dialog = qobject_cast<TFrmSalva*>(m);
            ASSERT_NE(dialog, nullptr);
            EXPECT_FALSE(dialog->TrackBar1()->isEnabled());
            EXPECT_TRUE(dialog->TrackBar1()->toolTip().contains(QStringLiteral("non sono finestre X11")))
                << qPrintable(dialog->TrackBar1()->toolTip());
            checked = true;
            dialog->reject();
        },
        [&] { f.Trigger(ActionId::Salvscheda); });
    EXPECT_TRUE(checked);
}

namespace {

// The card file at path read under key, changed, and written back as the program's writer
// writes it: a damaged card for the program to open.
void RewriteCard(CardWindow& f, const QString& path, const QString& key,
                 const std::function<void(CardModel& card, int cipher)>& change)
{
    const int rounds = f.Main().Settings().KeyRounds;
    CardComponents c;
    CardModel card;
    QString keyLine;
    int cipher = -1;
    const QByteArray file = f.ReadFile(QFileInfo(path).fileName());
    ASSERT_TRUE(CardFile::UnsealCard(AsBytes(file), AsBytes(key.toLatin1()), c.ciphers, rounds, card, keyLine, cipher).ok());
    change(card, cipher);
    if (::testing::Test::HasFatalFailure())
        return;
    SecureBytes bytes;
    ASSERT_TRUE(CardFile::SealCard(card, keyLine, CardContainer::MasterPassphrase(AsBytes(key.toLatin1())), cipher,
                                   c.ciphers, rounds, bytes).ok());
    ASSERT_TRUE(CardFile::WriteFileAtomically(path, bytes));
}

} // namespace

// A card whose one entry lost its site line, as a flipped bit of the file leaves it: the entry's
// later fields shift up, so its password field holds the substitute word. Opened anyway, the
// passwords keep their session key while that one does not decrypt, and the box that says so
// names the entry and what did not happen.
TEST(CardWindow, AnOpenedDamagedCardNamesTheEntryThatStopsTheKeyRenewal)
{
    CardWindow f;
    TFrmMain& main = f.Main();
    const QString path = f.CardPath();
    const QString key = QStringLiteral("chiave-giusta");
    const int twofish = static_cast<int>(CardCipher::Twofish);
    MakeSavedCard(f, path, key, {"primo", "secondo", "terzo", "quarto"}, twofish);
    f.Trigger(ActionId::Chiudischeda);
    ASSERT_NO_FATAL_FAILURE(RewriteCard(f, path, key, [&](CardModel& card, int cipher) {
        ASSERT_EQ(cipher, twofish);
        QStringList fields = card.records[2].Fields();
        fields.removeAt(EntryField::Site);
        card.records[2].SetFields(fields);
    }));

    f.TakeMessages();
    f.box.answer = MessageBoxHost::Answer::Yes; // to "Aprirla comunque?"
    OpenWithKey(f, path, key);
    ASSERT_EQ(main.Card().records.size(), 4);
    ASSERT_TRUE(WaitFor([&] { return f.box.shown.size() >= 2 && !main.Session().ReencryptionRunning(); },
                        "the damage and the renewal that did not happen told"));
    f.box.answer = MessageBoxHost::Answer::No;
    const QStringList shown = f.TakeMessages();
    ASSERT_EQ(shown.size(), 2) << shown.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("Aprirla comunque?")));
    // Named by its identifier: its group field went with the shift.
    EXPECT_EQ(shown[1].toStdString(), (f.app->Msgs().Text(Messages::Id::CannotPerform) + QLatin1Char('\n')
                                       + FixedTexts::Text(FixedTexts::Id::ReencryptionDamagedPassword)
                                             .arg(QStringLiteral("voce «Voce 2»")))
                                          .toStdString());
    // The passwords before it still read as they were.
    EXPECT_EQ(ClearPassword(main, 0), QStringLiteral("primo"));
    EXPECT_EQ(ClearPassword(main, 1), QStringLiteral("secondo"));
}

// A card whose one password field was damaged: the password of "Entry 7", the second entry of
// "Group 3", which is the fourth group under the root. Every box about that entry names it as
// the tree and the grid show it, and says what failed: the question before the card opens, the
// renewal of the session key that did not happen, and the copy of its password (Ctrl+Q).
TEST(CardWindow, EveryBoxAboutADamagedEntryNamesItAsTheTreeAndTheGridShowIt)
{
    CardWindow f;
    TFrmMain& main = f.Main();
    const QString path = f.CardPath();
    const QString key = QStringLiteral("chiave-giusta");
    f.Trigger(ActionId::Nuovascheda);
    // Root, "Group 0" to "Group 3" ("Group 2" a subgroup of "Group 1"); entry i in group 1 + i % 4.
    main.Session().Card() = MakeCard(main.Session().Keys(), 4, 9, false);
    main.RefreshCardViews();
    f.answers << path;
    {
        ModalWatcher watcher([&](QWidget* m) { FillSalva(m, key, key); });
        main.CardCmds().SalvschedaExecute();
    }
    ASSERT_EQ(main.CardSt().Lab_path, path);
    f.Trigger(ActionId::Chiudischeda);

    ASSERT_NO_FATAL_FAILURE(RewriteCard(f, path, key, [](CardModel& card, int) {
        ASSERT_EQ(card.records[7].Field(Identifier), QStringLiteral("Entry 7"));
        ASSERT_EQ(card.groups.nodes[4].text, QStringLiteral("Group 3"));
        // One bit flipped in the last cipher block of its password.
        QByteArray stored = QByteArray::fromBase64(card.records[7].Field(Password).toLatin1());
        ASSERT_GE(stored.size(), 32);
        stored[stored.size() - 8] = static_cast<char>(stored[stored.size() - 8] ^ 0x10);
        card.records[7].SetField(Password, QString::fromLatin1(stored.toBase64()));
    }));

    const QString entry = QStringLiteral("voce «Entry 7» del gruppo «Group 3»");
    f.TakeMessages();
    f.box.answer = MessageBoxHost::Answer::Yes; // to "Aprirla comunque?"
    OpenWithKey(f, path, key);
    ASSERT_EQ(main.Card().records.size(), 9);
    ASSERT_TRUE(WaitFor([&] { return f.box.shown.size() >= 2 && !main.Session().ReencryptionRunning(); },
                        "the damage and the renewal that did not happen told"));
    f.box.answer = MessageBoxHost::Answer::No;
    QStringList shown = f.TakeMessages();
    ASSERT_EQ(shown.size(), 2) << shown.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(shown[0].toStdString(),
              (FixedTexts::Text(FixedTexts::Id::CardLooksDamaged).arg(entry + QStringLiteral(", campo 4")) + QLatin1Char('\n')
               + FixedTexts::Text(FixedTexts::Id::CardDamagePasswords).arg(entry))
                  .toStdString());
    EXPECT_EQ(shown[1].toStdString(), (f.app->Msgs().Text(Messages::Id::CannotPerform) + QLatin1Char('\n')
                                       + FixedTexts::Text(FixedTexts::Id::ReencryptionDamagedPassword).arg(entry))
                                          .toStdString());

    // Ctrl+Q on the entry, the second row of its group's grid.
    ClickNode(main, 4);
    ClickRow(main, 1);
    ASSERT_EQ(main.Workspace().SelectedRecord(), 7);
    f.Trigger(ActionId::Clipbo); // Ctrl+Q
    shown = f.TakeMessages();
    ASSERT_EQ(shown.size(), 1) << shown.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(shown[0].toStdString(), (f.app->Msgs().Text(Messages::Id::CannotPerform) + QLatin1Char('\n')
                                       + FixedTexts::Text(FixedTexts::Id::PasswordDamaged).arg(entry))
                                          .toStdString());
    EXPECT_TRUE(shown[0].contains(QStringLiteral("la scheda è danneggiata"))) << shown[0].toStdString();
    // A quick search leaves its password out, and says which.
    QLineEdit* search = main.Layout().EdRic;
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("pw-"));
    QTest::keyClick(search, Qt::Key_Return);
    shown = f.TakeMessages();
    ASSERT_EQ(shown.size(), 1) << shown.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(shown[0].toStdString(), FixedTexts::Text(FixedTexts::Id::SearchUnreadable).arg(entry).toStdString());
    ClickNode(main, 4);
    // The entry before it in the group still copies.
    ClickRow(main, 0);
    f.Trigger(ActionId::Clipbo); // Ctrl+Q
    EXPECT_EQ(f.TakeMessages(), QStringList());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), ClearPassword(3));
}
