#include "autotype/autotypeengine.h"
#include "support/recordingnotifier.h"
#include "autotype/sndkey32.h"
#include "support/recordingsiteopener.h"
#include "platform/x11display.h"
#include "platform/x11keyinjector.h"
#include "platform/x11windowsystem.h"
#include "targetwindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QThread>

#include "qtprint.h"

#include <gtest/gtest.h>

#include <memory>

// The X headers come after every Qt header.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace {

// The text the issue of auto-typing is proven with: accents, the euro sign and characters a
// US layout lacks, the braces and tilde that mean something to SendKeys, a backslash.
const char* const kProofText = "é€aÚ¶{}~@#|\\ Zz09";

class X11Fixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = X11Display::Open();
        if (!display->Handle()) {
            if (qEnvironmentVariable("NORVELLA_X11_TESTS") == QLatin1String("1"))
                FAIL() << "NORVELLA_X11_TESTS=1 but no X display opens (DISPLAY=" << qPrintable(qEnvironmentVariable("DISPLAY"))
                       << "): the keystroke tests cannot run";
            GTEST_SKIP() << "no X display; run through scripts/test";
        }
        keys = std::make_unique<X11KeyInjector>(display);
        windows = std::make_unique<X11WindowSystem>(display);
        sndkey = std::make_unique<SndKey32>(*keys, *windows, notifier);
        engine = std::make_unique<AutoTypeEngine>(*keys, *windows, opener, notifier);
        engine->SetCharacterDelay(2);
        ASSERT_TRUE(keys->Problem().isEmpty()) << qPrintable(keys->Problem());
    }

    // Starts a target window and waits until the window list shows it.
    std::uint64_t StartTarget(TargetWindow& target, const QString& title)
    {
        if (!target.Start(title))
            return 0;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 30000) {
            for (const WindowSystem::Window& w : windows->TopLevelWindows()) {
                if (w.title == title)
                    return w.id;
            }
            QThread::msleep(20);
        }
        return 0;
    }

    // Plays the recipe that types one text into the window titled "Target", without pacing.
    AutoTypeEngine::Outcome TypeIntoTarget(const QString& text)
    {
        engine->SetCharacterDelay(0);
        AutoTypeEngine::Job job;
        job.site = "Target";
        job.texts = QStringList{text};
        job.recipe = "testo-0";
        return engine->PlayRecipe(job);
    }

    std::shared_ptr<X11Display> display;
    std::unique_ptr<X11KeyInjector> keys;
    std::unique_ptr<X11WindowSystem> windows;
    RecordingNotifier notifier;
    std::unique_ptr<SndKey32> sndkey;
    RecordingSiteOpener opener;
    std::unique_ptr<AutoTypeEngine> engine;
};

} // namespace

TEST_F(X11Fixture, SendKeysTypesEveryCharacterExactly)
{
    TargetWindow target;
    const std::uint64_t id = StartTarget(target, "Target");
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(sndkey->ActivateWindowByTitle("Target"));
    EXPECT_EQ(windows->ActiveWindow(), id);

    EXPECT_FALSE(keys->LayoutHas(0x20ac)) << "the test wants the euro sign to be missing from the layout";
    // A target busy while the keys arrive (drawing, loading fonts) reads the keyboard map late.
    ASSERT_TRUE(target.Stall());
    ASSERT_TRUE(sndkey->SendKeys(QString::fromUtf8("é€aÚ¶{{}{}}{~}@#|\\ Zz09"), false));
    EXPECT_EQ(target.WaitForText(QString::fromUtf8(kProofText)), QString::fromUtf8(kProofText));
    EXPECT_TRUE(notifier.lines.isEmpty()) << qPrintable(notifier.lines.join('\n'));
    EXPECT_EQ(keys->HeldModifiers(), 0);
}

TEST_F(X11Fixture, BorrowedKeyCodesAreGivenBackAfterTheTyping)
{
    TargetWindow target;
    ASSERT_NE(StartTarget(target, "Target"), 0u);
    ASSERT_TRUE(sndkey->ActivateWindowByTitle("Target"));
    keys->SetGiveBackTime(300);
    const auto serverHasEuro = [&] { return XKeysymToKeycode(display->Handle(), 0x20ac) != 0; };
    ASSERT_FALSE(serverHasEuro());

    ASSERT_TRUE(sndkey->SendKeys(QString::fromUtf8("€1€"), false));
    // Still mapped when the typing ends: the target may not have read the map yet.
    EXPECT_TRUE(serverHasEuro());
    EXPECT_EQ(target.WaitForText(QString::fromUtf8("€1€")), QString::fromUtf8("€1€"));

    QElapsedTimer timer;
    timer.start();
    while (serverHasEuro() && timer.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    EXPECT_FALSE(serverHasEuro()) << "the borrowed key code still carries the euro sign";
    EXPECT_EQ(target.Text(), QString::fromUtf8("€1€"));
}

TEST_F(X11Fixture, ManyMissingCharactersWithoutPacingArriveIntact)
{
    // More different characters than the spare key codes hold (two a code), then the first ones
    // again: codes are taken back and mapped anew while the target is still catching up with the
    // keyboard map changes.
    TargetWindow target;
    ASSERT_NE(StartTarget(target, "Target"), 0u);
    QString text;
    for (int i = 0; i < 2 * keys->SpareKeyCount() + 6; ++i)
        text.append(QChar(0x0100 + i));
    text += text.left(10);
    EXPECT_EQ(TypeIntoTarget(text), AutoTypeEngine::Outcome::Passed) << qPrintable(notifier.lines.join('\n'));
    EXPECT_EQ(target.WaitForText(text), text);
}

TEST_F(X11Fixture, KeyCodesAreMappedAnewOnlyOnceAStalledTargetHasReadTheirKeys)
{
    // The target handles no event for half a second while a text of more different characters
    // than the spare key codes hold arrives: the codes that carried the first ones may take
    // others only once the target has handled the keys typed with them, however long it lags.
    TargetWindow target;
    ASSERT_NE(StartTarget(target, "Target"), 0u);
    ASSERT_TRUE(sndkey->ActivateWindowByTitle("Target"));
    QString text;
    for (int i = 0; i < 2 * keys->SpareKeyCount() + 6; ++i)
        text.append(QChar(0x0100 + i));
    ASSERT_TRUE(target.Stall());
    EXPECT_EQ(TypeIntoTarget(text), AutoTypeEngine::Outcome::Passed) << qPrintable(notifier.lines.join('\n'));
    EXPECT_EQ(target.WaitForText(text), text);
}

TEST_F(X11Fixture, MissingCharactersOfATextAreMappedTogether)
{
    // 40 different characters the layout lacks (upper and lower case pairs among them), each
    // three times, between letters of the layout, typed with Caps Lock on: the keyboard map
    // changes at most once for every two of them, not once a character, and the text arrives
    // exactly.
    TargetWindow target;
    ASSERT_NE(StartTarget(target, "Target"), 0u);
    // How many spare keys an X server leaves depends on its keymap (19 or 20 on Xvfb): with fewer
    // than 20 the 40 characters take two rounds, still far below one change a character.
    ASSERT_GE(keys->SpareKeyCount(), 2) << "the test wants room for a few characters at a time";
    QString text;
    for (int i = 0; i < 120; ++i) {
        text.append(QChar(0x0100 + i % 40));
        if (i % 5 == 0)
            text.append(QLatin1Char('a'));
    }
    // A second client counts the keyboard map changes it is told of.
    Display* watcher = XOpenDisplay(DisplayString(display->Handle()));
    ASSERT_NE(watcher, nullptr);
    int xkbEvent = 0, xkbError = 0, major = XkbMajorVersion, minor = XkbMinorVersion, opcode = 0;
    ASSERT_TRUE(XkbQueryExtension(watcher, &opcode, &xkbEvent, &xkbError, &major, &minor));
    XkbSelectEvents(watcher, XkbUseCoreKbd, XkbMapNotifyMask, XkbMapNotifyMask);
    XSync(watcher, False);
    keys->SetCapsLock(true);
    EXPECT_EQ(TypeIntoTarget(text), AutoTypeEngine::Outcome::Passed) << qPrintable(notifier.lines.join('\n'));
    EXPECT_EQ(target.WaitForText(text), text);
    EXPECT_TRUE(keys->CapsLock());
    keys->SetCapsLock(false);
    XSync(watcher, False);
    // The server tells of each change once for every keyboard device it keeps.
    QHash<unsigned, int> changesOf;
    XEvent event;
    while (XCheckTypedEvent(watcher, xkbEvent, &event)) {
        const auto* any = reinterpret_cast<XkbAnyEvent*>(&event);
        if (any->xkb_type == XkbMapNotify)
            ++changesOf[any->device];
    }
    int changes = 0;
    for (int n : std::as_const(changesOf))
        changes = std::max(changes, n);
    XCloseDisplay(watcher);
    EXPECT_GT(changes, 0);
    // Two characters to a key: at most one change for every two of the 40, and one more for each
    // round the spare keys make necessary; 120 characters typed one change each would be far over.
    const int spare = keys->SpareKeyCount();
    const int rounds = (40 + 2 * spare - 1) / (2 * spare);
    EXPECT_LE(changes, 20 + rounds);
}

TEST_F(X11Fixture, EngineTypesTextsUserNameAndPasswordExactly)
{
    TargetWindow target;
    ASSERT_NE(StartTarget(target, "Target"), 0u);
    AutoTypeEngine::Job job;
    job.site = "Target";
    job.texts = QStringList{QString::fromUtf8("é€a")};
    job.userName = QString::fromUtf8("Ú¶{}~@#");
    int decrypts = 0;
    job.password = [&] {
        ++decrypts;
        return ToSecure(AsBytes(std::string_view("|\\ Zz09")));
    };
    job.recipe = "testo-0-username-password";
    EXPECT_EQ(engine->PlayRecipe(job), AutoTypeEngine::Outcome::Passed) << qPrintable(notifier.lines.join('\n'));
    EXPECT_EQ(target.WaitForText(QString::fromUtf8(kProofText)), QString::fromUtf8(kProofText));
    EXPECT_EQ(decrypts, 1);
    EXPECT_EQ(notifier.lines, QStringList{"verdict passed"});
}

TEST_F(X11Fixture, ActivateWindowByTitlePrefersTheExactTitle)
{
    TargetWindow lower, exact;
    const std::uint64_t lowerId = StartTarget(lower, "foobar");
    const std::uint64_t exactId = StartTarget(exact, "Foo");
    ASSERT_NE(lowerId, 0u);
    ASSERT_NE(exactId, 0u);

    std::uint64_t found = 0;
    ASSERT_TRUE(sndkey->ActivateWindowByTitle("Foo", &found));
    EXPECT_EQ(found, exactId);
    ASSERT_TRUE(sndkey->SendKeys("x", false));
    EXPECT_EQ(exact.WaitForText("x"), "x");

    ASSERT_TRUE(sndkey->ActivateWindowByTitle("FOOB", &found));
    EXPECT_EQ(found, lowerId);
    EXPECT_EQ(windows->ActiveWindow(), lowerId);

    exact.Stop();
    ASSERT_TRUE(sndkey->ActivateWindowByTitle("Target window that does not exist") == false);
    ASSERT_TRUE(sndkey->ActivateWindowByTitle("FOO", &found));
    EXPECT_EQ(found, lowerId);
    ASSERT_TRUE(sndkey->SendKeys("y", false));
    EXPECT_EQ(lower.WaitForText("y"), "y");
}

TEST_F(X11Fixture, SiteWithoutAWindowTypesNothing)
{
    TargetWindow target;
    ASSERT_NE(StartTarget(target, "Target"), 0u);
    ASSERT_TRUE(sndkey->ActivateWindowByTitle("Target"));
    AutoTypeEngine::Job job;
    job.site = "Nowhere";
    job.texts = QStringList{"secret"};
    job.recipe = "testo-0-enter-1";
    EXPECT_EQ(engine->PlayRecipe(job), AutoTypeEngine::Outcome::Failed);
    EXPECT_EQ(notifier.lines.value(0), "verdict failed");
    // A sentinel key typed now arrives after anything the run may have sent.
    ASSERT_TRUE(sndkey->ActivateWindowByTitle("Target"));
    ASSERT_TRUE(sndkey->SendKeys("Z", false));
    EXPECT_EQ(target.WaitForText("Z"), "Z");
}

TEST_F(X11Fixture, FocusMovedAwayStopsTheTyping)
{
    TargetWindow target, other;
    ASSERT_NE(StartTarget(target, "Target"), 0u);
    const std::uint64_t otherId = StartTarget(other, "Other");
    ASSERT_NE(otherId, 0u);

    // Without pauses the host handles its events exactly once per typed character.
    engine->SetCharacterDelay(0);
    engine->SetActivationPause(0);
    int characters = 0;
    notifier.onProcessEvents = [&] {
        if (++characters == 3) {
            ASSERT_TRUE(windows->Activate(otherId));
        }
    };
    AutoTypeEngine::Job job;
    job.site = "Target";
    job.texts = QStringList{"abcdefghij"};
    job.recipe = "testo-0";
    EXPECT_EQ(engine->PlayRecipe(job), AutoTypeEngine::Outcome::Failed);
    EXPECT_TRUE(notifier.lines.value(1).contains("non è più quella attiva")) << qPrintable(notifier.lines.join('\n'));
    EXPECT_EQ(target.WaitForText("abc"), "abc");
    // Sentinel keys typed now arrive after anything the run may still have sent.
    ASSERT_TRUE(sndkey->SendKeys("Z", false));
    EXPECT_EQ(other.WaitForText("Z"), "Z");
    ASSERT_TRUE(sndkey->ActivateWindowByTitle("Target"));
    ASSERT_TRUE(sndkey->SendKeys("Z", false));
    EXPECT_EQ(target.WaitForText("abcZ"), "abcZ");
    EXPECT_EQ(keys->HeldModifiers(), 0);
}
