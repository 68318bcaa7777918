// Where the main window's keys go, with real key events through the application: the keyboard
// after a card opens and after one of the window's dialogs closes, and the commands' shortcuts
// typed in the tool bar's search box.

#include "programui.h"

#include "support/waitfor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>

namespace {

const QString kKey = QStringLiteral("chiave-tastiera");

QString FocusName()
{
    QWidget* w = QApplication::focusWidget();
    if (!w)
        return QStringLiteral("none");
    QString name = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        name += QStringLiteral(" in ") + QString::fromLatin1(p->metaObject()->className()) + QLatin1Char(' ') + p->objectName();
    return name;
}

// The main window active with the keyboard in `where`.
::testing::AssertionResult KeysIn(TFrmMain& main, QWidget* where, const char* step)
{
    return WaitFor([&] { return main.isActiveWindow() && QApplication::focusWidget() == where; }, step);
}

// A saved card with two entries, closed again: every way of opening it starts from no card.
void MakeClosedCard(ProgramUi& f)
{
    MakeSavedCard(f, f.CardPath(), kKey, {QStringLiteral("uno"), QStringLiteral("due")});
    f.Main().Action(ActionId::Chiudischeda)->trigger();
    ASSERT_TRUE(f.Main().CardSt().Lab_path.isEmpty());
}

// The window wide enough for the whole tool bar, the search box in it (the offscreen screen is
// narrower than the window's own width), and active.
void WidenAndActivate(TFrmMain& main)
{
    main.resize(1100, main.height());
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
}

// After a card opens, by each way there is, the keyboard is in the group tree: the letters the
// user types go there, not into the tool bar's search box.
TEST(MainKeyboard, AfterACardOpensTheKeysAreInTheGroupTree)
{
    enum class Route { CommandLine, OpenKeys, Recent };
    const struct {
        const char* name;
        Route route;
    } routes[] = {
        {"command line", Route::CommandLine},
        {"Ctrl+B and the open dialog", Route::OpenKeys},
        {"recent cards", Route::Recent},
    };
    for (const auto& r : routes) {
        SCOPED_TRACE(r.name);
        ProgramUi f;
        MakeClosedCard(f);
        // (The close put the window back to the size of the settings.)
        WidenAndActivate(f.Main());
        std::unique_ptr<AppFixture> started;
        TFrmMain* main = &f.Main();
        ModalWatcher open([](QWidget* m) { FillApri(m, kKey); });
        switch (r.route) {
        case Route::CommandLine:
            // A second program started with the card.
            started = std::make_unique<AppFixture>(QStringList{f.CardPath()});
            started->app->Create();
            main = &started->Main();
            main->show();
            main->resize(1100, main->height());
            break;
        case Route::OpenKeys:
            f.answers << f.CardPath();
            QTest::keyClick(main, Qt::Key_B, Qt::ControlModifier);
            break;
        case Route::Recent:
            ChooseRecent(*main, f.CardPath());
            break;
        }
        ASSERT_TRUE(WaitFor([&] { return open.count == 1 && main->CardSt().Lab_path == f.CardPath(); }, "the card open"));
        ASSERT_EQ(main->Card().records.size(), 2);
        ASSERT_TRUE(WaitFor([&] { return main->Layout().EdRic->isVisible(); }, "the search box shown with the card's entries"));
        EXPECT_TRUE(KeysIn(*main, main->Workspace().Tw2(), "the keyboard in the group tree")) << qPrintable(FocusName());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
        EXPECT_TRUE(main->Layout().EdRic->text().isEmpty());
    }
}

// After a dialog of the main window closes the keyboard is in the group tree, also when it was in
// the search box when the dialog opened; the grid keeps it when it had it.
TEST(MainKeyboard, AfterADialogClosesTheKeysAreInTheGroupTree)
{
    ProgramUi f;
    TFrmMain& main = f.Main();
    WidenAndActivate(main);
    MakeSavedCard(f, f.CardPath(), kKey, {QStringLiteral("uno"), QStringLiteral("due")});
    ClickNode(main, 1);
    ClickRow(main, 0);
    QWidget* tree = main.Workspace().Tw2();
    QWidget* grid = main.Workspace().Lv_pas();
    QWidget* box = main.Layout().EdRic;
    const struct {
        const char* name;
        QWidget* from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* dialog;
        QWidget* to;
    } cases[] = {
        {"group dialog from the search box", box, Qt::Key_H, Qt::ControlModifier, "FrmGruppi", tree},
        {"group dialog from the tree", tree, Qt::Key_H, Qt::ControlModifier, "FrmGruppi", tree},
        {"card summary from the search box", box, Qt::Key_F2, Qt::ControlModifier, "TFrmScheda", tree},
        {"language window from the search box", box, Qt::Key_F2, Qt::ShiftModifier, "FrmLanguage", tree},
        {"entry editor from the grid", grid, Qt::Key_M, Qt::ControlModifier, "FrmPasw", grid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.from->setFocus();
        ASSERT_TRUE(KeysIn(main, c.from, "the keyboard where the dialog is opened from"));
        QString opened;
        ModalWatcher watcher([&](QWidget* modal) {
            opened = modal->objectName();
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        });
        QTest::keyClick(c.from, c.key, c.modifiers);
        ASSERT_TRUE(WaitFor([&] { return watcher.count == 1 && !QApplication::activeModalWidget(); }, "the dialog closed"));
        EXPECT_EQ(opened, QString::fromLatin1(c.dialog));
        // Offscreen there is no window manager to hand the window below the keys (the X11 tests
        // show that part): the main window is activated here, the widget in it is the program's.
        main.activateWindow();
        EXPECT_TRUE(KeysIn(main, c.to, "the keyboard back")) << qPrintable(FocusName());
    }
}

// After a quick search the keyboard is in the search box: there Ctrl+A, Ctrl+C and Ctrl+V select,
// copy and paste its text and run no command; in the group tree and the grid they run the menus'
// commands. (Every edit key with real keys: TypedKeysX11.TheEditKeysEditTheSearchBox; the
// commands' other shortcuts act from the search box as from the tree:
// AfterADialogClosesTheKeysAreInTheGroupTree.)
TEST(MainKeyboard, EditKeysEditTheSearchBoxAndRunCommandsFromTheTreeAndGrid)
{
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Key ctrlA{Qt::Key_A, Qt::ControlModifier}, ctrlC{Qt::Key_C, Qt::ControlModifier},
        ctrlV{Qt::Key_V, Qt::ControlModifier};
    ProgramUi f;
    TFrmMain& main = f.Main();
    WidenAndActivate(main);
    MakeSavedCard(f, f.CardPath(), kKey, {QStringLiteral("uno"), QStringLiteral("due")});
    QLineEdit* box = main.Layout().EdRic;
    box->setFocus();
    ASSERT_TRUE(KeysIn(main, box, "the keyboard in the search box"));
    QTest::keyClicks(box, QStringLiteral("uno"));
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_EQ(main.Workspace().GridModel().rowCount(), 1) << "the quick search's hit";
    ASSERT_EQ(QApplication::focusWidget(), box);

    CommandsRun commands(main);
    QGuiApplication::clipboard()->setText(QStringLiteral("altro"));
    QTest::keyClick(box, ctrlA.key, ctrlA.modifiers);
    EXPECT_EQ(box->selectedText(), QStringLiteral("uno"));
    QTest::keyClick(box, ctrlC.key, ctrlC.modifiers);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("uno"));
    box->end(false);
    QTest::keyClick(box, ctrlV.key, ctrlV.modifiers);
    EXPECT_EQ(box->text(), QStringLiteral("unouno"));
    EXPECT_EQ(commands.Names(), QStringList());
    EXPECT_EQ(main.CardSt().Lab_path, f.CardPath()) << "the card open is still the saved one";

    QWidget* tree = main.Workspace().Tw2();
    QWidget* grid = main.Workspace().Lv_pas();
    const struct {
        const char* name;
        QWidget* where;
        Key key;
        ActionId command;
    } fromViews[] = {
        {"Ctrl+V in the grid", grid, ctrlV, ActionId::Pulclipbo},
        {"Ctrl+A in the tree", tree, ctrlA, ActionId::Nuovascheda},
        {"Ctrl+C in the tree", tree, ctrlC, ActionId::Chiudischeda},
        {"Ctrl+A in the grid", grid, ctrlA, ActionId::Nuovascheda},
        {"Ctrl+C in the grid", grid, ctrlC, ActionId::Chiudischeda},
    };
    for (const auto& c : fromViews) {
        SCOPED_TRACE(c.name);
        if (main.CardSt().Lab_path != f.CardPath())
            OpenWithKey(f, f.CardPath(), kKey);
        ClickNode(main, 1);
        ClickRow(main, 0);
        commands.Clear();
        c.where->setFocus();
        ASSERT_TRUE(KeysIn(main, c.where, "the keyboard in the view"));
        QTest::keyClick(c.where, c.key.key, c.key.modifiers);
        EXPECT_EQ(commands.Names(), QStringList{QString::fromLatin1(ActionName(c.command))});
    }
}

} // namespace
