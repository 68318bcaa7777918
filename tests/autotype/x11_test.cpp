#include "autotype/recordingnotifier.h"
#include "autotype/sndkey32.h"
#include "platform/x11display.h"
#include "platform/x11keyinjector.h"
#include "platform/x11windowsystem.h"
#include "targetwindow.h"

#include <QElapsedTimer>
#include <QThread>

#include "qtprint.h"

#include <gtest/gtest.h>

#include <memory>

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
        ASSERT_TRUE(keys->Problem().isEmpty()) << qPrintable(keys->Problem());
    }

    // Starts a target window and waits until the window list shows it.
    std::uint64_t StartTarget(TargetWindow& target, const QString& title)
    {
        if (!target.Start(title))
            return 0;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 5000) {
            for (const WindowSystem::Window& w : windows->TopLevelWindows()) {
                if (w.title == title)
                    return w.id;
            }
            QThread::msleep(20);
        }
        return 0;
    }

    std::shared_ptr<X11Display> display;
    std::unique_ptr<X11KeyInjector> keys;
    std::unique_ptr<X11WindowSystem> windows;
    RecordingNotifier notifier;
    std::unique_ptr<SndKey32> sndkey;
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
    ASSERT_TRUE(sndkey->SendKeys(QString::fromUtf8("é€aÚ¶{{}{}}{~}@#|\\ Zz09"), false));
    EXPECT_EQ(target.WaitForText(QString::fromUtf8(kProofText)), QString::fromUtf8(kProofText));
    EXPECT_TRUE(notifier.lines.isEmpty()) << qPrintable(notifier.lines.join('\n'));
    EXPECT_EQ(keys->HeldModifiers(), 0);
}
