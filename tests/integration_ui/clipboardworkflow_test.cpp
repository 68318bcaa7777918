/*
 * Checks the main window's clipboard commands against the real Qt clipboard: what a copy puts
 * there, how the countdown on timer 2 clears it, and which actions end it early. Each test starts
 * from a saved card of two entries in group 1 with the second row selected, then copies, ticks the
 * countdown by hand, locks the card or opens the grid's popup.
 */
#include "integrationfixture.h"

#include "workspace/ui/qtclipboardaccess.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>

namespace {

const QString kKey = QStringLiteral("Chiave-di-prova-7");

void TickCountdown(TFrmMain& main)
{
    // Fires timer 2, the clipboard countdown, once by hand, so the tests step it tick by tick
    // without waiting.
    Ticker(main, 2).Fire();
}

// A saved card with two entries in group 1, shown with its first row highlighted.
void SavedCardWithRowSelected(ProgramUi& f)
{
    TFrmMain& main = f.Main();
    MakeSavedCard(f, f.CardPath(), kKey, {QStringLiteral("segreto-11"), QStringLiteral("segreto-22")});
    main.RefreshCardViews();
    ClickNode(main, 1);
    // Row 1 is selected, so copies take its entry, segreto-22.
    ClickRow(main, 1);
}

} // namespace

TEST(ClipboardWorkflow, ThePasswordActionCopiesMarkedSecretAndTheCountdownClearsIt)
{
    ProgramUi f;
    TFrmMain& main = f.Main();
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Cleared first, so the emptiness checked at the end of the countdown can come only from the
    // program.
    clipboard->clear();
    SavedCardWithRowSelected(f);
    ASSERT_TRUE(main.Action(ActionId::Clipbo)->isEnabled());

    main.Action(ActionId::Clipbo)->trigger();
    EXPECT_EQ(clipboard->text(QClipboard::Clipboard), QStringLiteral("segreto-22"));
    const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data(QString::fromLatin1(QtClipboardAccess::kHintFormat)), QByteArray("secret"));
    // Only platforms with a primary selection can receive the text there; elsewhere there is
    // nothing to check.
    if (clipboard->supportsSelection()) {
        EXPECT_NE(clipboard->text(QClipboard::Selection), QStringLiteral("segreto-22"));
    }
    EXPECT_TRUE(main.Timer(2)->IsActive());
    EXPECT_EQ(main.Layout().Lab_clipbo->text(), QStringLiteral("Cancella tra 5 Secondi"));
    EXPECT_FALSE(main.Layout().img_clp->pixmap().isNull());

    // A second copy while the first waits is refused, and the user is told why.
    ClickRow(main, 0);
    main.Action(ActionId::Clipbo)->trigger();
    EXPECT_EQ(clipboard->text(QClipboard::Clipboard), QStringLiteral("segreto-22"));
    EXPECT_EQ(f.TakeMessages(),
              QStringList{QStringLiteral("Impossibile esegure questa operazione! Cancella tra 5 Secondi")});

    // Five ticks clear it: over the first four the label counts 4 down to 1 while the text stays,
    // and the fifth clears.
    for (int second = 4; second >= 1; --second) {
        TickCountdown(main);
        EXPECT_EQ(main.Layout().Lab_clipbo->text(), QStringLiteral("Cancella tra %1 Secondi").arg(second));
        EXPECT_EQ(clipboard->text(QClipboard::Clipboard), QStringLiteral("segreto-22"));
    }
    TickCountdown(main);
    EXPECT_TRUE(clipboard->text(QClipboard::Clipboard).isEmpty());
    EXPECT_EQ(main.Layout().Lab_clipbo->text(), QStringLiteral("Clipboard cancellata"));
    EXPECT_TRUE(main.Layout().img_clp->pixmap().isNull());
    // The selection goes back to row 1, where the copy came from, though row 0 was clicked for the
    // refused copy.
    EXPECT_EQ(main.Workspace().Lv_pas()->FirstSelectedRow(), 1); // the row of the copy
    // One more tick resets the label to its idle text and stops the timer.
    TickCountdown(main);
    EXPECT_EQ(main.Layout().Lab_clipbo->text(), QStringLiteral("Contenuti"));
    EXPECT_FALSE(main.Timer(2)->IsActive());

    // The user name goes the same way, and a command's preamble ends its countdown at once.
    main.Action(ActionId::Userclipbo)->trigger();
    EXPECT_EQ(clipboard->text(QClipboard::Clipboard), QStringLiteral("----"));
    // Opening the options window ends the countdown and clears the copy; WhileModal reports the
    // one modal that came up and was left as is.
    EXPECT_EQ(WhileModal([](QWidget*) {}, [&] { main.Action(ActionId::Opzioni)->trigger(); }), 1); // any launcher
    EXPECT_FALSE(main.Timer(2)->IsActive());
    EXPECT_TRUE(clipboard->text(QClipboard::Clipboard).isEmpty());
}

TEST(ClipboardWorkflow, LockClearsTheClipboardAndHidesTheCard)
{
    ProgramUi f;
    TFrmMain& main = f.Main();
    QClipboard* clipboard = QGuiApplication::clipboard();
    SavedCardWithRowSelected(f);

    main.Action(ActionId::Clipbo)->trigger();
    ASSERT_EQ(clipboard->text(QClipboard::Clipboard), QStringLiteral("segreto-22"));
    // Locking while a copy waits clears it, stops the timer and drops the pending copy at once,
    // without waiting for the countdown.
    main.Action(ActionId::Bloccosche)->trigger();
    EXPECT_TRUE(main.Session().IsLocked());
    EXPECT_TRUE(clipboard->text(QClipboard::Clipboard).isEmpty());
    EXPECT_FALSE(main.Timer(2)->IsActive());
    EXPECT_FALSE(main.Workspace().Clipboard().CopyPending());
    // The locked card shows nothing and offers none of its commands.
    EXPECT_EQ(main.Workspace().Tw2()->topLevelItemCount(), 0);
    EXPECT_EQ(main.Workspace().GridModel().rowCount(), 0);
    EXPECT_TRUE(main.Layout().Lab_pass->text().isEmpty());
    for (ActionId id : {ActionId::Clipbo, ActionId::Userclipbo, ActionId::Inseriscipas, ActionId::Modipasw,
                        ActionId::Cancellapas, ActionId::Paswsel})
        EXPECT_FALSE(main.Action(id)->isEnabled()) << ActionName(id);

    // Unlocked with the key: the card is back.
    {
        // Triggered again while locked, the same action asks for the key; the watcher fills the
        // open dialog with it.
        ModalWatcher watcher([&](QWidget* m) { FillApri(m, kKey); });
        main.Action(ActionId::Bloccosche)->trigger();
    }
    ASSERT_FALSE(main.Session().IsLocked());
    EXPECT_EQ(main.Layout().Lab_pass->text(), QStringLiteral("Password: 2"));
    ClickNode(main, 1);
    ClickRow(main, 0);
    EXPECT_TRUE(main.Action(ActionId::Clipbo)->isEnabled());

    // The lock's first step clears any text on the clipboard, one copied elsewhere too.
    main.Action(ActionId::Clipbo)->trigger();
    // Text set from elsewhere replaces the copy, yet the lock still clears it.
    clipboard->setText(QStringLiteral("testo dell'utente"));
    main.Action(ActionId::Bloccosche)->trigger();
    EXPECT_TRUE(main.Session().IsLocked());
    EXPECT_TRUE(clipboard->text(QClipboard::Clipboard).isEmpty());
}

TEST(ClipboardWorkflow, TheGridsPopupOffersTheCopyOfTheRowUnderTheRightButton)
{
    ProgramUi f;
    TFrmMain& main = f.Main();
    SavedCardWithRowSelected(f);
    QMenu* popup = main.PopupActionBarEx3();
    QStringList items;
    for (QAction* a : popup->actions())
        items << (a->menu() ? a->menu()->objectName() : a->objectName());
    items.removeAll(QString());
    EXPECT_EQ(items, (QStringList{"Analipas", "Modipasw", "Cancellapas", "PopDecodificapassword1", "Nascondi", "Clipbo",
                                  "Userclipbo", "Vediclipbo", "Pulclipbo", "Apriweb", "Apriwebautologin",
                                  "PopScadenzepassword1", "Visualizzatutte"}));

    RecordGridView* grid = main.Workspace().Lv_pas();
    const QRect first = grid->visualRect(grid->model()->index(0, RecordGridModel::ColIdentifier));
    // The right click selects row 0; the context-menu event is sent explicitly to open the popup
    // at that point.
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, first.center());
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, first.center(), grid->viewport()->mapToGlobal(first.center()));
    QApplication::sendEvent(grid->viewport(), &menuEvent);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(grid->FirstSelectedRow(), 0);
    popup->close();
    // With the popup closed, the copy takes the row that the right click selected.
    main.Action(ActionId::Clipbo)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(QClipboard::Clipboard), QStringLiteral("segreto-11"));
    EXPECT_EQ(main.PopupActionBarEx1()->actions().first(), main.Action(ActionId::Gruppo));
}
