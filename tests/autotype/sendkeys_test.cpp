/*
 * Checks SndKey32's key language against a recording injector: each string is sent, and the log of
 * key downs, ups, typed keysyms, NumLock changes and message boxes is compared line by line. The
 * notifier writes into the same log, so a box shows exactly where it interrupts the keys. After
 * every case, no modifier may still be held and typingDepth must be back at 0. Further tests cover
 * repeat counts, untypable characters, waiting, a missing injector and activating windows by
 * title.
 */
#include "support/recordingnotifier.h"
#include "autotype/sendkeysparser.h"
#include "autotype/sndkey32.h"
#include "support/fakewindowsystem.h"
#include "autotype/keysyms.h"
#include "support/recordingkeyinjector.h"

#include "qtprint.h"

#include <gtest/gtest.h>

namespace {

struct SendKeysFixture : ::testing::Test {
    SendKeysFixture() { notifier.sharedLog = &keys.log; }

    // Clears the log first, so each call returns only the lines of this send; the result flag is
    // optional.
    QStringList Send(const QString& text, bool* result = nullptr, bool wait = false)
    {
        keys.log.clear();
        const bool ok = sndkey.SendKeys(text, wait);
        if (result)
            *result = ok;
        return keys.log;
    }

    RecordingKeyInjector keys;
    FakeWindowSystem windows;
    RecordingNotifier notifier;
    SndKey32 sndkey{keys, windows, notifier};
};

// Builds the expected log from UTF-8 literals, so non-ASCII keys compare as text.
QStringList L(std::initializer_list<const char*> lines)
{
    QStringList out;
    for (const char* l : lines)
        out.append(QString::fromUtf8(l));
    return out;
}

} // namespace

TEST_F(SendKeysFixture, KeyLanguageTable)
{
    struct Case {
        const char* text;
        bool result;
        QStringList log;
    };
    // A lone modifier applies to the next key only, and a parenthesized group applies to all of
    // its keys. A repeat count of 0 types nothing, and a brace pair names a key or a single
    // character.
    const Case cases[] = {
        {"", false, {}},
        {"+abc", true, L({"down Shift_L", "type a", "up Shift_L", "type b", "type c"})},
        {"+(abc)", true, L({"down Shift_L", "type a", "type b", "type c", "up Shift_L"})},
        {"{TAB}", true, L({"type Tab"})},
        {"{down}{bksp}", true, L({"type Down", "type BackSpace"})},
        {"{BS}{BKSP}{BACKSPACE}", true, L({"type BackSpace", "type BackSpace", "type BackSpace"})},
        {"{left 0}", true, {}},
        {" {left 0}", true, L({"type space"})},
        {"{left 3}", true, L({"type Left", "type Left", "type Left"})},
        {"{end}+{home}{delete}", true, L({"type End", "down Shift_L", "type Home", "up Shift_L", "type Delete"})},
        {"+{F4}", true, L({"down Shift_L", "type F4", "up Shift_L"})},
        {"%{F4}x", true, L({"down Alt_L", "type F4", "up Alt_L", "type x"})},
        {"^+a", true, L({"down Control_L", "down Shift_L", "type a", "up Shift_L", "up Control_L"})},
        {"a~b", true, L({"type a", "type Return", "type b"})},
        {"{a}{a 2}", true, L({"type A", "type A", "type A"})},
        // The braces are sent as their own keysyms, on any layout.
        {"{{}", true, L({"type {"})},
        {"{}}", true, L({"type }"})},
        {"{TAB}}x", true, L({"type }", "type x"})},
        {"x}", true, L({"type x", "type }"})},
        {"{PRTSC}{SCROLLLOCK}{F16}{pgdn}{PgUp}", true,
         L({"type Print", "type Scroll_Lock", "type F16", "type Next", "type Prior"})},
        // Errors: a box captioned SendKeys, never with a modifier down.
        {"{abc", false, L({"box SendKeys: No Close"})},
        {"+{abc", false, L({"down Shift_L", "up Shift_L", "box SendKeys: No Close"})},
        {"ab{tab", false, L({"type a", "type b", "box SendKeys: No Close"})},
        {"{FOO}x", true, L({"box SendKeys: Invalid Key Name", "type x"})},
        {"+{FOO}x", true, L({"down Shift_L", "up Shift_L", "box SendKeys: Invalid Key Name", "type x"})},
        {"{}", true, L({"box SendKeys: Invalid Key Name"})},
        {"a\x01" "b", true, L({"type a", "box SendKeys: Invalid KeyName", "type b"})},
        {"{tab x}y", false, L({"box SendKeys: 'X' is not a valid integer value"})},
        {"+{tab 99999999999}", false,
         L({"down Shift_L", "up Shift_L", "box SendKeys: '99999999999' is not a valid integer value"})},
        // A group left open still lets its modifiers go at the end.
        {"^(ab", true, L({"down Control_L", "type a", "type b", "up Control_L"})},
        {"é€Ú", true, L({"type é", "type €", "type Ú"})},
    };
    // Errors release any held modifier before the box. An unclosed brace or a bad count returns
    // false, while an unknown name is reported and the rest of the text is still typed.
    for (const Case& c : cases) {
        bool result = false;
        EXPECT_EQ(Send(QString::fromUtf8(c.text), &result), c.log) << c.text;
        EXPECT_EQ(result, c.result) << c.text;
        EXPECT_EQ(keys.HeldModifiers(), 0) << c.text;
        EXPECT_EQ(keys.typingDepth, 0) << c.text;
    }
}

TEST_F(SendKeysFixture, RepeatCountIsKeptModulo65536)
{
    // A count of 70000 wraps to 4464 repeats, 65536 wraps to none and 65537 wraps to one.
    EXPECT_EQ(Send("{tab 70000}").size(), 70000 - 65536);
    EXPECT_EQ(Send("{tab 65536}").size(), 0);
    EXPECT_EQ(Send("{tab 65537}"), L({"type Tab"}));
}

TEST_F(SendKeysFixture, NumLockFlipsTheStateWithoutAKeyEvent)
{
    // Only the resulting state is logged: the first send turns it on, and five flips from there
    // leave it off.
    EXPECT_EQ(Send("{NUMLOCK}"), L({"numlock on"}));
    EXPECT_EQ(Send("{numlock 5}"), L({"numlock off"}));
}

TEST_F(SendKeysFixture, CharacterTheInjectorCannotTypeIsReportedAndSkipped)
{
    // The character is reported as an invalid key name and skipped, with Shift released before the
    // box.
    keys.untypable.insert('q');
    EXPECT_EQ(Send("+qz"), L({"down Shift_L", "up Shift_L", "box SendKeys: Invalid KeyName", "type z"}));
    EXPECT_EQ(keys.HeldModifiers(), 0);
}

TEST_F(SendKeysFixture, WaitSyncsAndLetsTheHostHandleEvents)
{
    Send("ab", nullptr, false);
    const int syncsWithout = keys.syncs;
    EXPECT_EQ(notifier.processEventsCalls, 0);
    // Waiting adds at least two syncs and lets the host process events exactly twice for "ab".
    Send("ab", nullptr, true);
    EXPECT_GE(keys.syncs - syncsWithout, 2);
    EXPECT_EQ(notifier.processEventsCalls, 2);
}

TEST_F(SendKeysFixture, NoInjectionMeansAMessageAndNoKeys)
{
    keys.problem = "no X display";
    // With a problem set the injector cannot send, so the problem text is shown and nothing is
    // typed.
    bool result = true;
    EXPECT_EQ(Send("abc", &result), L({"box SendKeys: no X display"}));
    EXPECT_FALSE(result);
}

TEST_F(SendKeysFixture, ActivateWindowByTitle)
{
    const auto foobar = windows.Add("Foobar");
    const auto foo = windows.Add("Foo");
    std::uint64_t found = 0;
    // Titles match as prefixes in any letter case, and the first window in the order they were
    // added wins.
    EXPECT_TRUE(sndkey.ActivateWindowByTitle("Foo", &found));
    EXPECT_EQ(found, foo);
    EXPECT_EQ(windows.active, foo);

    EXPECT_TRUE(sndkey.ActivateWindowByTitle("FOOB", &found)); // prefix, any letter case
    EXPECT_EQ(found, foobar);
    EXPECT_TRUE(sndkey.ActivateWindowByTitle("fOO", &found)); // first in order wins
    EXPECT_EQ(found, foobar);

    windows.activations = 0;
    EXPECT_FALSE(sndkey.ActivateWindowByTitle("Foobarz", &found));
    // A title no window starts with, or an empty one, fails without any activation attempt and
    // leaves found at 0.
    EXPECT_FALSE(sndkey.ActivateWindowByTitle("", &found));
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(windows.activations, 0);

    windows.refuseActivation = true;
    // When the window system refuses activation, the match counts as not found.
    EXPECT_FALSE(sndkey.ActivateWindowByTitle("Foo", &found));
    EXPECT_EQ(found, 0u);
}
