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
#include "foundation/fixedtexts.h"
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

// The X headers define Bool, Status and None: they come after every Qt header.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// What the run types in the tests below: signs that Shift turns into others on the test
// display's layout, letters that Ctrl turns into shortcuts.
const QString kTexts = QStringLiteral("ab@[]{}~`'cd-");
const QString kUser = QStringLiteral("mario.rossi");
const QString kPassword = QStringLiteral("P@ss[w]{o}rd~`'9");
const QString kTyped = QStringLiteral("ab@[]{}~`'cd") + kUser + kPassword;

// The user's hand on a modifier key, through XTEST on a connection of its own: the server
// combines its state with every key sent after, whoever sends it.
class UserModifier {
public:
    explicit UserModifier(KeySym key) : x_(XOpenDisplay(nullptr)), key_(key) {}
    ~UserModifier()
    {
        if (!x_)
            return;
        Up();
        XCloseDisplay(x_);
    }
    void Down()
    {
        XTestFakeKeyEvent(x_, XKeysymToKeycode(x_, key_), True, CurrentTime);
        XSync(x_, False);
        down_ = true;
    }
    void Up()
    {
        if (!down_)
            return;
        XTestFakeKeyEvent(x_, XKeysymToKeycode(x_, key_), False, CurrentTime);
        XSync(x_, False);
        down_ = false;
    }
    // A key tapped while the modifier is down (T of Ctrl+T).
    void Tap(KeySym key)
    {
        const KeyCode code = XKeysymToKeycode(x_, key);
        XTestFakeKeyEvent(x_, code, True, CurrentTime);
        XTestFakeKeyEvent(x_, code, False, CurrentTime);
        XSync(x_, False);
    }
    bool Ready() const { return x_ && XKeysymToKeycode(x_, key_) != 0; }
    bool IsDown() const { return down_; }

private:
    Display* x_;
    KeySym key_;
    bool down_ = false;
};

// Puts the modifier down once the target holds `after` characters, and up again holdMs later
// (never, when holdMs is negative). Both happen on the program's own thread, where the run lets
// the program's events through between its keys: the modifier goes down between two keys of the
// run, as a user's hand may, and never in the middle of one.
class ModifierDuringRun {
public:
    ModifierDuringRun(UserModifier& modifier, TargetWindow& target, int after, int holdMs)
    {
        QObject::connect(&poll_, &QTimer::timeout, [&modifier, &target, after, holdMs, this] {
            if (target.Text().size() < after)
                return;
            poll_.stop();
            modifier.Down();
            pressedAt = target.Text();
            if (holdMs >= 0)
                QTimer::singleShot(holdMs, &poll_, [&modifier] { modifier.Up(); });
        });
        poll_.start(5);
    }
    QString pressedAt; // the target's text when the modifier went down (null: it never did)

private:
    QTimer poll_;
};

struct HeldModifierCase {
    const char* name;
    KeySym key;
};
const HeldModifierCase kHeldModifiers[] = {{"Shift", XK_Shift_L}, {"Ctrl", XK_Control_L}, {"Alt", XK_Alt_L}};

// A target window titled as the site of entry 0, which types kTyped into it, 20 ms a character.
class AutoTypeHeldKeysX11 : public AutoTypeProgramX11 {
protected:
    void SetUp() override
    {
        AutoTypeProgramX11::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(StartTarget(target, kSite));
        player = f->app->Launchers().AutoType().Player();
        player->SetCharacterDelay(20);
        Store(0, {kSite, kUser, kPassword, kTexts, "testo-0-username-password"});
        Show(0);
    }
    static inline const QString kSite = QStringLiteral("Posta di prova");
    TargetWindow target;
    AutoTypeEngine* player = nullptr;
};

} // namespace

// A modifier the user holds for a second during a run, from the main window (Ctrl+T): the run
// waits for it to come up and the target gets exactly the entry's text, with no message.
TEST_F(AutoTypeHeldKeysX11, AModifierHeldDuringCtrlTWaitsAndTypesExactlyTheEntry)
{
    for (const HeldModifierCase& c : kHeldModifiers) {
        SCOPED_TRACE(c.name);
        UserModifier modifier(c.key);
        ASSERT_TRUE(modifier.Ready());
        ASSERT_TRUE(target.Clear());
        Show(0);
        ModifierDuringRun during(modifier, target, 3, 1000);
        CtrlT();
        EXPECT_FALSE(during.pressedAt.isNull()) << "the run ended before the modifier went down";
        EXPECT_EQ(target.WaitForText(kTyped, kLongWaitMs), kTyped) << "modifier down at \"" << during.pressedAt.toStdString() << "\"";
        const QStringList messages = f->TakeMessages();
        EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join('\n'));
    }
}

// The same over the recipe window's Test.
TEST_F(AutoTypeHeldKeysX11, AModifierHeldDuringTheRecipeTestWaitsAndTypesExactlyTheEntry)
{
    TFrmAutocompo* w = f->app->Launchers().AutoType().RecipeWindow();
    ASSERT_NE(w, nullptr);
    w->setModal(false);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    for (const HeldModifierCase& c : kHeldModifiers) {
        SCOPED_TRACE(c.name);
        UserModifier modifier(c.key);
        ASSERT_TRUE(modifier.Ready());
        ASSERT_TRUE(target.Clear());
        w->cb1->setChecked(false);
        emit w->cb1->clicked(false);
        w->Memo1->setPlainText(kTexts.chopped(1));
        w->EdSito->setText(kSite);
        w->EdLogin->setText("testo-0-username-password");
        w->EdUser->setText(kUser);
        w->Edit1->WritePassword(AsBytes(kPassword.toLatin1()));
        w->EdSito->setFocus();
        ModifierDuringRun during(modifier, target, 3, 1000);
        EXPECT_EQ(w->SbtestClick(), AutoTypeEngine::Outcome::Passed) << qPrintable(f->TakeMessages().join('\n'));
        EXPECT_FALSE(during.pressedAt.isNull()) << "the run ended before the modifier went down";
        EXPECT_EQ(target.WaitForText(kTyped, kLongWaitMs), kTyped) << "modifier down at \"" << during.pressedAt.toStdString() << "\"";
        const QStringList messages = f->TakeMessages();
        EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join('\n'));
    }
    w->close();
}

// Ctrl of Ctrl+T still down when the run starts: the first keys wait for it.
TEST_F(AutoTypeHeldKeysX11, CtrlOfCtrlTStillDownAtTheStartDelaysTheFirstKey)
{
    TFrmMain& main = f->Main();
    const std::shared_ptr<X11Display> x = X11Display::Open();
    main.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return main.isActiveWindow() && X11HoldsKeyboard(x->Handle(), &main); },
                        "the main window active with the X keyboard focus before Ctrl+T"));
    UserModifier ctrl(XK_Control_L);
    ASSERT_TRUE(ctrl.Ready());
    bool ran = false;
    QObject::connect(main.Action(ActionId::Apriwebautologin), &QAction::triggered, &main, [&] { ran = true; });
    // Let go half a second into the run, from inside it.
    QElapsedTimer running;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!player->Running())
            return;
        if (!running.isValid())
            running.start();
        if (running.elapsed() >= 500) {
            poll.stop();
            ctrl.Up();
        }
    });
    poll.start(5);
    ctrl.Down();
    ctrl.Tap(XK_t);
    ASSERT_TRUE(WaitFor([&] { return ran; }, "Ctrl+T run"));
    EXPECT_TRUE(running.isValid() && !ctrl.IsDown()) << "Ctrl came up only after the run";
    EXPECT_EQ(target.WaitForText(kTyped, kLongWaitMs), kTyped);
    const QStringList messages = f->TakeMessages();
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join('\n'));
}

// A modifier held past the run's patience: the run stops and says why; the target has what was
// typed before it went down, all of it right, and nothing after.
TEST_F(AutoTypeHeldKeysX11, AModifierHeldTooLongStopsTheRunWithAMessage)
{
    player->SetModifierWait(500);
    UserModifier shift(XK_Shift_L);
    ASSERT_TRUE(shift.Ready());
    ModifierDuringRun during(shift, target, 3, -1);
    CtrlT();
    ASSERT_FALSE(during.pressedAt.isNull()) << "the run ended before the modifier went down";
    const QStringList messages = f->TakeMessages();
    ASSERT_EQ(messages.size(), 1) << qPrintable(messages.join('\n'));
    EXPECT_EQ(messages[0], FixedTexts::Text(FixedTexts::Id::AutoTypeModifierHeld).arg(1));
    shift.Up();
    const QString got = target.Text();
    EXPECT_TRUE(kTyped.startsWith(got)) << got.toStdString();
    EXPECT_GE(got.size(), during.pressedAt.size());
    EXPECT_LT(got.size(), kTyped.size());
}

// Caps Lock switched on by the user during the run turns no letter round: the run keeps it off
// while it types and leaves it on afterwards, as the user set it.
TEST_F(AutoTypeHeldKeysX11, CapsLockSwitchedOnDuringARunTurnsNoLetterRound)
{
    UserModifier caps(XK_Caps_Lock);
    ASSERT_TRUE(caps.Ready());
    const std::shared_ptr<X11Display> x = X11Display::Open();
    X11KeyInjector locks(x);
    ASSERT_FALSE(locks.CapsLock());
    QString tappedAt;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const QString text = target.Text();
        if (text.size() < 3)
            return;
        poll.stop();
        tappedAt = text;
        caps.Tap(XK_Caps_Lock);
    });
    poll.start(5);
    CtrlT();
    const bool capsAfter = locks.CapsLock();
    locks.SetCapsLock(false);
    EXPECT_FALSE(tappedAt.isNull()) << "the run ended before Caps Lock was switched on";
    EXPECT_EQ(target.WaitForText(kTyped, kLongWaitMs), kTyped) << "Caps Lock switched on at \"" << tappedAt.toStdString() << "\"";
    EXPECT_TRUE(capsAfter);
    const QStringList messages = f->TakeMessages();
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join('\n'));
}

// Esc stops a run that waits for a modifier to come up, as it stops any run.
TEST_F(AutoTypeHeldKeysX11, EscStopsARunThatWaitsForAModifier)
{
    player->SetModifierWait(60000);
    UserModifier shift(XK_Shift_L);
    UserModifier esc(XK_Escape);
    ASSERT_TRUE(shift.Ready() && esc.Ready());
    ModifierDuringRun during(shift, target, 3, -1);
    QTimer escape;
    QObject::connect(&escape, &QTimer::timeout, [&] {
        if (shift.IsDown()) {
            escape.stop();
            esc.Down();
        }
    });
    escape.start(5);
    CtrlT();
    esc.Up();
    shift.Up();
    ASSERT_FALSE(during.pressedAt.isNull()) << "the run ended before the modifier went down";
    const QStringList messages = f->TakeMessages();
    ASSERT_EQ(messages.size(), 1) << qPrintable(messages.join('\n'));
    EXPECT_EQ(messages[0], FixedTexts::Text(FixedTexts::Id::AutoTypeStopped));
    const QString got = target.Text();
    EXPECT_TRUE(kTyped.startsWith(got)) << got.toStdString();
}
