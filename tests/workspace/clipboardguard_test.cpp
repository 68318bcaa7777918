/*
 * These tests run ClipboardGuard against an in-memory clipboard and a manually stepped timer, so
 * each Tick stands for one second of countdown, with sounds and language taken from a temporary
 * shell. Each test copies a value, steps the timer, then checks the clipboard's contents, the
 * status and refusal texts, how often each sound played and how often the reselect callback ran. A
 * countdown clears on its zero tick and returns to rest one tick later. A second copy is refused
 * while the first is still pending. Timed clearing and stopping touch the clipboard only while it
 * still holds the guard's own value.
 */
#include "app/clipboardguard.h"

#include "workspacefixture.h"

#include <gtest/gtest.h>

namespace {

class Guard : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GiveSound writes a wave file for the event and points the configuration at it, so Played
        // on the returned path counts how often that event sounded.
        clearSound = shell.GiveSound(EventSounds::Event::ClipboardClear);
        writeSound = shell.GiveSound(EventSounds::Event::ClipboardWrite);
        // The callback's argument is ignored; only the number of calls is checked, and it must be
        // one per zero tick.
        guard.onReselect = [this](bool) { ++reselects; };
    }
    ShellFixture shell;
    MemoryClipboard clipboard;
    ManualTimer timer;
    // Members are built in declaration order, so the clipboard, timer and shell already exist when
    // the guard takes them.
    ClipboardGuard guard{clipboard, timer, shell.sounds, shell.language};
    QString clearSound;
    QString writeSound;
    int reselects = 0;
};

} // namespace

// Trace: Copy starts at 5 and ticks one to four show 4 down to 1. The fifth tick reaches zero,
// clears the clipboard, plays the clear sound and reselects once, but the countdown keeps running.
// Only the sixth tick brings the status back to rest and resets the zero-tick count.
TEST_F(Guard, FiveSecondCountdownClearsOnceWithTheSoundAndRestsAtTickSix)
{
    EXPECT_EQ(guard.StatusText(), "Contenuti");
    ASSERT_EQ(guard.Copy("hunter22"), ClipboardGuard::CopyResult::Copied);
    EXPECT_TRUE(clipboard.secret);
    EXPECT_EQ(clipboard.text, "hunter22");
    EXPECT_EQ(guard.StatusText(), "Cancella tra 5 Secondi");
    EXPECT_TRUE(guard.CountdownRunning());
    EXPECT_TRUE(guard.CopyPending());
    EXPECT_TRUE(guard.IconsShown());
    EXPECT_EQ(shell.Played(writeSound), 1);

    const char* const expected[] = {"Cancella tra 4 Secondi", "Cancella tra 3 Secondi", "Cancella tra 2 Secondi",
                                    "Cancella tra 1 Secondi"};
    for (const char* text : expected) {
        guard.Tick();
        EXPECT_EQ(guard.StatusText(), text);
        EXPECT_EQ(clipboard.text, "hunter22");
    }
    guard.Tick(); // fifth tick: zero
    EXPECT_FALSE(clipboard.hasText);
    EXPECT_EQ(guard.StatusText(), "Clipboard cancellata");
    EXPECT_EQ(shell.Played(clearSound), 1);
    EXPECT_FALSE(guard.CopyPending());
    EXPECT_TRUE(guard.CountdownRunning());
    EXPECT_EQ(reselects, 1);

    guard.Tick(); // sixth tick: back to rest
    EXPECT_EQ(guard.StatusText(), "Contenuti");
    EXPECT_FALSE(guard.CountdownRunning());
    EXPECT_EQ(guard.ZeroTicks(), 0);
    EXPECT_EQ(shell.Played(clearSound), 1);
}

// With five seconds, four ticks leave one second, so the refusal text ends in "1 Secondi". The
// fifth tick, the zero tick, already allows the next copy even though the old countdown would
// still rest one tick later.
TEST_F(Guard, SecondCopyIsRefusedUntilTheFirstZeroTickAndSaysWhy)
{
    ASSERT_EQ(guard.Copy("first-secret"), ClipboardGuard::CopyResult::Copied);
    for (int i = 0; i < 4; ++i) {
        guard.Tick();
        EXPECT_EQ(guard.Copy("second-secret"), ClipboardGuard::CopyResult::Pending);
    }
    EXPECT_EQ(clipboard.text, "first-secret");
    EXPECT_EQ(guard.RefusalText(), "Impossibile esegure questa operazione! Cancella tra 1 Secondi");
    guard.Tick();
    EXPECT_EQ(guard.Copy("second-secret"), ClipboardGuard::CopyResult::Copied);
    EXPECT_EQ(clipboard.text, "second-secret");
    // The new countdown runs its full length with its own sound.
    for (int i = 0; i < 4; ++i)
        guard.Tick();
    EXPECT_EQ(clipboard.text, "second-secret");
    guard.Tick();
    EXPECT_FALSE(clipboard.hasText);
    // A count of two shows that the second copy got a whole new five-second countdown and its own
    // clear.
    EXPECT_EQ(shell.Played(clearSound), 2);
}

TEST_F(Guard, CountdownAndStopClearOnlyTheProgramsOwnValue)
{
    ASSERT_EQ(guard.Copy("mine-secret"), ClipboardGuard::CopyResult::Copied);
    // OtherCopies replaces the text with a value the guard did not put there, so neither the zero
    // tick nor the stop may clear it.
    clipboard.OtherCopies("someone else's text");
    // Six ticks cover both the zero tick and the rest tick.
    for (int i = 0; i < 6; ++i)
        guard.Tick();
    EXPECT_EQ(clipboard.text, "someone else's text");
    EXPECT_EQ(clipboard.clears, 0);

    ASSERT_EQ(guard.Copy("mine-secret"), ClipboardGuard::CopyResult::Copied);
    clipboard.OtherCopies("other");
    guard.StopClipboardCountdown();
    EXPECT_EQ(clipboard.text, "other");

    ASSERT_EQ(guard.Copy("mine-secret"), ClipboardGuard::CopyResult::Copied);
    // Here the clipboard still holds the guard's own value, so it is emptied at once.
    guard.ClearOwnValue(); // lock or exit
    EXPECT_FALSE(clipboard.hasText);
}

TEST_F(Guard, StopResetsEveryCounterSoTheNextCountdownIsWhole)
{
    // With one second, the first tick is already the zero tick.
    guard.clearAfterSeconds = 1;
    ASSERT_EQ(guard.Copy("pw-one"), ClipboardGuard::CopyResult::Copied);
    guard.Tick(); // first zero tick: cleared, counter of zero ticks at 1
    EXPECT_EQ(guard.ZeroTicks(), 1);
    // Stopping resets the zero-tick count, the seconds and the icons. Without this, the next copy
    // would start partway through the old countdown instead of from the beginning.
    guard.StopClipboardCountdown();
    EXPECT_EQ(guard.ZeroTicks(), 0);
    EXPECT_EQ(guard.SecondsLeft(), 0);
    EXPECT_EQ(guard.StatusText(), "Contenuti");
    EXPECT_FALSE(guard.CountdownRunning());
    EXPECT_FALSE(guard.IconsShown());

    ASSERT_EQ(guard.Copy("pw-two"), ClipboardGuard::CopyResult::Copied);
    guard.Tick();
    EXPECT_FALSE(clipboard.hasText);
    EXPECT_TRUE(guard.CountdownRunning()); // still runs to its second zero tick
    EXPECT_EQ(shell.Played(clearSound), 2);
    guard.Tick();
    EXPECT_FALSE(guard.CountdownRunning());
}

TEST_F(Guard, WithoutTimedClearingTheValueWaitsForTheManualClear)
{
    // With timed clearing off, no countdown starts. The copy stays pending until EndPendingCopy or
    // ManualClear, and the refusal text names the manual clear instead of seconds.
    guard.timedClearing = false;
    ASSERT_EQ(guard.Copy("stay-secret"), ClipboardGuard::CopyResult::Copied);
    EXPECT_FALSE(guard.CountdownRunning());
    EXPECT_EQ(guard.Copy("next-secret"), ClipboardGuard::CopyResult::Pending);
    EXPECT_EQ(guard.RefusalText(), "Impossibile esegure questa operazione! Pulisci clipboard...");

    // A tree click ends the pending copy; with timed clearing off the value stays.
    guard.EndPendingCopy();
    EXPECT_EQ(clipboard.text, "stay-secret");
    ASSERT_EQ(guard.Copy("next-secret"), ClipboardGuard::CopyResult::Copied);

    const QString manual = shell.GiveSound(EventSounds::Event::ClipboardManualClear);
    clipboard.OtherCopies("anything");
    // Unlike the countdown, the manual clear empties the clipboard even when it holds another
    // program's text.
    guard.ManualClear();
    EXPECT_FALSE(clipboard.hasText); // the manual clear empties whatever is there
    EXPECT_FALSE(guard.CopyPending());
    EXPECT_EQ(shell.Played(manual), 1);
}

TEST_F(Guard, EndingAPendingCopyDuringTheCountdownClearsItsValue)
{
    // While a countdown runs, ending the pending copy clears the value and stops the countdown.
    // With timed clearing off, the value stays instead.
    ASSERT_EQ(guard.Copy("tree-click"), ClipboardGuard::CopyResult::Copied);
    guard.Tick();
    guard.EndPendingCopy();
    EXPECT_FALSE(clipboard.hasText);
    EXPECT_FALSE(guard.CountdownRunning());
    EXPECT_FALSE(guard.CopyPending());
}

// A closed window's copy still counting down is finished by the guard with the same rule: cleared
// when its seconds are over only if the clipboard still holds it, at once at lock or exit, and at
// once when the guard has no timer for it. The clipboard viewer counts it as the program's value.
TEST_F(Guard, HandedOverCountdownFollowsTheSameRule)
{
    ClipboardCopy copy(clipboard);
    ASSERT_TRUE(copy.Put("generated"));
    EXPECT_TRUE(clipboard.secret);
    // The guard has no makeTimer yet, so the handed-over copy is cleared at once.
    guard.FinishCountdown(copy, 2);
    EXPECT_FALSE(clipboard.hasText); // no timer to finish it with

    ManualTimer* handedOver = nullptr;
    // The factory keeps a raw pointer to the timer it makes, so the test can step the handed-over
    // countdown itself.
    guard.makeTimer = [&](std::function<void()> onTick) -> std::unique_ptr<CountdownTimer> {
        auto made = std::make_unique<ManualTimer>(std::move(onTick));
        handedOver = made.get();
        return made;
    };
    enum class Meanwhile { Nothing, OtherCopies, LockOrExit };
    // Each pass puts the value again and hands it over with two seconds. The first tick leaves it;
    // the second tick ends the timer and clears only what is still the program's own value.
    for (const Meanwhile meanwhile : {Meanwhile::Nothing, Meanwhile::OtherCopies, Meanwhile::LockOrExit}) {
        SCOPED_TRACE(static_cast<int>(meanwhile));
        ASSERT_TRUE(copy.Put("generated"));
        guard.FinishCountdown(copy, 2);
        ASSERT_NE(handedOver, nullptr);
        handedOver->Tick();
        EXPECT_EQ(clipboard.text, "generated");
        EXPECT_TRUE(guard.HoldsOwnValue());
        if (meanwhile == Meanwhile::OtherCopies)
            clipboard.OtherCopies("typed elsewhere");
        if (meanwhile == Meanwhile::LockOrExit) {
            guard.ClearOnLockOrExit();
            EXPECT_FALSE(clipboard.hasText);
            EXPECT_FALSE(handedOver->active);
            continue;
        }
        handedOver->Tick();
        EXPECT_FALSE(handedOver->active);
        EXPECT_EQ(clipboard.text, meanwhile == Meanwhile::OtherCopies ? "typed elsewhere" : "");
        EXPECT_FALSE(guard.HoldsOwnValue());
    }
}
