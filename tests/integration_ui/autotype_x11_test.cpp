// Auto-typing of a card entry from the main window (Ctrl+T) into a real window of another
// program, on the X server of the test script with its window manager.
#include "integrationfixture.h"

#include "app/ui/autotypelauncher.h"
#include "app/ui/windowlaunchers.h"
#include "autotype/autotypeengine.h"
#include "autotype/ui/entryautotypingpage.h"
#include "autotype/ui/tfrmautocompo.h"
#include "secureinput/ui/taklledit.h"
#include "listedtarget.h"

#include <QLabel>
#include <QPlainTextEdit>
#include "card/sessionkeys.h"
#include "foundation/cp1252codec.h"
#include "platform/x11display.h"
#include "platform/x11windowsystem.h"
#include "support/waitfor.h"
#include "support/x11gate.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include "support/x11user.h"

namespace {

const QString kKey = QStringLiteral("Chiave-di-prova-7");

struct StoredEntry {
    QString site;
    QString user;
    QString password;
    QString texts;
    QString recipe;
};

class AutoTypeProgramX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        NORVELLA_REQUIRE_QT_ON_X11();
        f = std::make_unique<ProgramUi>();
        MakeSavedCard(*f, f->CardPath(), kKey, {QStringLiteral("uno"), QStringLiteral("due")});
        f->TakeMessages();
    }
    void TearDown() override
    {
        if (f)
            f->Main().Session().Close();
    }

    // Writes the auto-typing fields of record i and shows its group with row `row` highlighted.
    void Store(int i, const StoredEntry& e)
    {
        TFrmMain& main = f->Main();
        EntryRecord& r = main.Card().records[i];
        r.SetField(Site, e.site);
        r.SetField(UserName, e.user);
        r.SetField(TypingTexts, e.texts);
        r.SetField(TypingRecipe, e.recipe);
        bool ok = false;
        const QByteArray bytes = Cp1252Codec::Encode(e.password, &ok);
        ASSERT_TRUE(ok);
        r.SetField(Password, main.Keys().EncryptPassword(AsBytes(bytes)));
    }
    void Show(int row)
    {
        TFrmMain& main = f->Main();
        main.RefreshCardViews();
        ClickNode(main, 1);
        ClickRow(main, row);
    }
    void StartTarget(TargetWindow& target, const QString& title) { StartListedTarget(target, title); }
    // Ctrl+T in the main window, once it is the active one with the X keyboard focus as the user
    // has it (a focus change still on its way would take the target's activation away mid-run).
    void CtrlT()
    {
        TFrmMain& main = f->Main();
        const std::shared_ptr<X11Display> x = X11Display::Open();
        main.activateWindow();
        EXPECT_TRUE(WaitFor([&] { return main.isActiveWindow() && X11HoldsKeyboard(x->Handle(), &main); },
                            "the main window active with the X keyboard focus before Ctrl+T"));
        main.Action(ActionId::Apriwebautologin)->trigger();
    }

    std::unique_ptr<ProgramUi> f;
};

TEST_F(AutoTypeProgramX11, TheEntrysTextsUserNameAndPasswordReachItsWindowExactly)
{
    TargetWindow target;
    ASSERT_NO_FATAL_FAILURE(StartTarget(target, QStringLiteral("Posta di prova")));
    Store(0, {"Posta di prova", QString::fromUtf8("mario.rossi"), QString::fromUtf8("pé€Ú{~}9"), "Buon-giorno-",
              "testo-0-testo-1-username-password"});
    Store(1, {"Altro sito", "altro", "altra", "----", "username-password"});
    Show(0);
    CtrlT();
    const QString expected = QString::fromUtf8("Buongiornomario.rossipé€Ú{~}9");
    EXPECT_EQ(target.WaitForText(expected, kLongWaitMs), expected);
    const QStringList messages = f->TakeMessages();
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join('\n'));
    // The stored recipe gains its trailing "-"; the card is not marked as changed by the run.
    EXPECT_EQ(f->Main().Card().records[0].Field(TypingRecipe), "testo-0-testo-1-username-password-");
    EXPECT_FALSE(f->Main().Session().IsModified());
}

TEST_F(AutoTypeProgramX11, ASiteThatNoWindowCarriesTypesNothingAndSaysSo)
{
    TargetWindow target;
    ASSERT_NO_FATAL_FAILURE(StartTarget(target, QStringLiteral("Posta di prova")));
    Store(0, {"Nessuna finestra con questo nome", "mario", "segreto", "----", "username-password"});
    Show(0);
    CtrlT();
    const QStringList messages = f->TakeMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("Nessuna finestra con questo nome")) << qPrintable(messages[0]);
    QThread::msleep(300); // a fixed time on purpose: keys typed by mistake get this long to arrive
    EXPECT_EQ(target.Text(), QString());
}

TEST_F(AutoTypeProgramX11, AnotherRowChosenDuringTheRunAndTheIdleClockChangeNothing)
{
    TargetWindow first;
    TargetWindow second;
    ASSERT_NO_FATAL_FAILURE(StartTarget(first, QStringLiteral("Primo sito")));
    ASSERT_NO_FATAL_FAILURE(StartTarget(second, QStringLiteral("Secondo sito")));
    Store(0, {"Primo sito", "primo", "uno-1", "----", "sleep-800-username-password"});
    Store(1, {"Secondo sito", "secondo", "due-2", "----", "username-password"});
    Show(0);
    TFrmMain& main = f->Main();
    // During the run's pause the user picks the other row, and the idle clock runs far past
    // the time that locks the card.
    bool fired = false;
    QTimer::singleShot(200, &main, [&] {
        fired = true;
        main.Workspace().Lv_pas()->SelectOnly(1);
        main.Workspace().ShowRecordSummary();
        for (int i = 0; i < 3600; ++i)
            Ticker(main, 1).Tick();
    });
    CtrlT();
    EXPECT_TRUE(fired);
    EXPECT_EQ(first.WaitForText("primouno-1", kLongWaitMs), "primouno-1") << qPrintable(f->TakeMessages().join('\n'));
    EXPECT_EQ(second.Text(), QString());
    EXPECT_FALSE(main.Session().IsLocked());
    EXPECT_FALSE(main.State().Pan1);
    // Once the run is over the idle clock locks as before.
    for (int i = 0; i < 3600 && !main.Session().IsLocked(); ++i)
        Ticker(main, 1).Tick();
    EXPECT_TRUE(main.Session().IsLocked());
}

} // namespace

namespace {

TEST_F(AutoTypeProgramX11, TheRecipeWindowsDemonstrationTypesItsRecipeIntoItsOwnTextWindow)
{
    f->app->Launchers().AutoType().Player()->SetCharacterDelay(2);
    auto* window = f->app->Launchers().AutoType().RecipeWindow();
    ASSERT_NE(window, nullptr);
    window->demoCharacterDelayMs = 0;
    window->setModal(false);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->sb_wordpClick();
    ASSERT_NE(window->DemoText(), nullptr);
    const QStringList lines = TFrmAutocompo::DemoLines();
    const QString expected = lines.join('\n') + "\n" + TFrmAutocompo::kDemoUser + "    " + TFrmAutocompo::kDemoPassword;
    // The last keys come back through the X server after the run.
    QElapsedTimer waited;
    waited.start();
    while (window->DemoText()->toPlainText() != expected && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(window->DemoText()->toPlainText(), expected);
    EXPECT_EQ(window->Lab_test->text(), "Test passed!");
    EXPECT_FALSE(window->DemonstrationRunning());
    EXPECT_TRUE(f->TakeMessages().isEmpty());
    window->close();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(AutoTypeProgramX11, TheEntryEditorsTesterTypesTheProtectedPasswordIntoARealWindow)
{
    TargetWindow target;
    ASSERT_NO_FATAL_FAILURE(StartTarget(target, QStringLiteral("Prova editor")));
    f->app->Launchers().AutoType().Player()->SetCharacterDelay(2);
    TFrmMain& main = f->Main();
    main.RefreshCardViews();
    ClickNode(main, 1);
    // The editor as a window of its own (a modal dialog is kept in front by this window manager).
    TFrmPasw* editor = main.Workspace().FrmPasw();
    auto* page = editor->findChild<EntryAutoTypingPage*>();
    ASSERT_NE(page, nullptr);
    editor->PrepareInsert();
    editor->setModal(false);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    editor->cb1->setChecked(true);
    emit editor->cb1->clicked(true);
    editor->EdSito->setText("Prova editor");
    editor->Memo1->setPlainText("ciao");
    editor->Edlogin->setText("testo-0-username-password");
    editor->EdUser->setText("anna");
    editor->Edit1->setFocus();
    QTest::keyClicks(editor->Edit1, "Segreto5");
    ASSERT_NE(editor->Edit1->text(), "Segreto5");
    EXPECT_EQ(page->SbTestClick(), AutoTypeEngine::Outcome::Passed) << qPrintable(f->TakeMessages().join('\n'));
    EXPECT_EQ(target.WaitForText("ciaoannaSegreto5", kLongWaitMs), "ciaoannaSegreto5");
    editor->close();
}

} // namespace
