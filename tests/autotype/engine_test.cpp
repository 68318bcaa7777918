/*
 * Tests recipe parsing (Tokenize, Compile into step lines, Validate), the auto-type engine playing
 * a job, and the character tables. The fixture connects one AutoTypeEngine to recording fakes for
 * key injection, windows, site opening and notices. Keystrokes, merged sleeps, verdicts and boxes
 * all land in one ordered log, so each test can compare a whole run as a list of lines. Each
 * engine test fills fields of `job` and calls Run. Tests may also set hooks (onSleep,
 * keys.onEvent) that change the fake world partway through a run, such as moving focus, holding a
 * modifier or cancelling.
 */
#include "autotype/autotypechartables.h"
#include "autotype/autotypeengine.h"
#include "autotype/autotyperecipe.h"
#include "autotype/keysyms.h"
#include "foundation/fixedtexts.h"
#include "support/recordingnotifier.h"
#include "support/fakewindowsystem.h"
#include "support/recordingkeyinjector.h"
#include "support/recordingsiteopener.h"

#include "qtprint.h"

#include <gtest/gtest.h>


namespace {

// Builds a QStringList from UTF-8 literals, so expected lines that contain é, € or quotes compare
// equal to what the engine logs.
QStringList L(std::initializer_list<const char*> lines)
{
    QStringList out;
    for (const char* l : lines)
        out.append(QString::fromUtf8(l));
    return out;
}

// Wraps the raw bytes of a C string as SecureBytes, the type a password callback returns; the
// bytes are not decoded, so "p\x80" keeps the lone 0x80 byte for the engine to interpret.
SecureBytes Bytes(const char* s)
{
    return ToSecure(AsBytes(std::string_view(s)));
}

// Only `target` is added at construction. Tests add more windows and set hooks on the members
// themselves.
class EngineFixture : public ::testing::Test {
protected:
    EngineFixture()
    {
        // The notifier appends to the key log, so "verdict …" and "box …" lines appear in their
        // true order among the keystrokes.
        notifier.sharedLog = &keys.log;
        target = windows.Add("Target");
        // No pacing between characters by default, so logs show only keys;
        // PacingAndSleepsAreCapped turns it back on.
        engine.SetCharacterDelay(0);
        // Consecutive slices of one wait show as one line.
        engine.SetSleepFunction([this](int ms) {
            // Merges back-to-back sleeps with no key between them. The engine's 100 ms pause after
            // activation plus a "sleep-5000" step becomes one "sleep 5100" line, and several 10 ms
            // polls become "sleep 30".
            if (!keys.log.isEmpty() && keys.log.last().startsWith("sleep ") && !lastWasKey) {
                // mid(6) skips the six characters of "sleep " to read the number already logged.
                const int before = keys.log.last().mid(6).toInt();
                keys.log.last() = QStringLiteral("sleep %1").arg(before + ms);
            } else {
                keys.Note(QStringLiteral("sleep %1").arg(ms));
            }
            lastWasKey = false;
            // The hook runs after the sleep is logged, so a test can add a window, release
            // modifiers or cancel while the engine waits.
            if (onSleep)
                onSleep();
        });
        // Any key event breaks the chain of sleeps, so the next sleep starts a new line; tests
        // that replace onEvent must set lastWasKey themselves.
        keys.onEvent = [this](const QString&) { lastWasKey = true; };
        job.site = "Target";
    }

    // The log is cleared for every run, but other job fields (texts, password, site) carry over
    // between runs within one test.
    AutoTypeEngine::Outcome Run(const QString& recipe)
    {
        keys.log.clear();
        lastWasKey = true;
        job.recipe = recipe;
        return engine.PlayRecipe(job);
    }

    // The log without the 100 ms pause after activation.
    QStringList Keys() const
    {
        QStringList l = keys.log;
        // Only an exact "sleep 100" is dropped; when the activation pause merged with a recipe
        // sleep (e.g. "sleep 5100") it stays.
        if (!l.isEmpty() && l.first() == "sleep 100")
            l.removeFirst();
        return l;
    }

    RecordingKeyInjector keys;
    FakeWindowSystem windows;
    RecordingSiteOpener opener;
    RecordingNotifier notifier;
    // Declared after the four fakes, so they are constructed before the engine receives references
    // to them.
    AutoTypeEngine engine{keys, windows, opener, notifier};
    AutoTypeEngine::Job job;
    // Id of the "Target" window, whose title matches job.site.
    std::uint64_t target = 0;
    bool lastWasKey = true;
    std::function<void()> onSleep;
};

} // namespace

// Each case is a recipe, whether Compile accepts it, the step lines it must produce, and whether
// Validate passes them. For example, "tab-3x" compiles to "4 3x" but fails validation, "tab--3"
// does not compile at all, and unknown words such as "foo" add no step.
TEST(AutoTypeRecipe, CompileAndValidateTable)
{
    struct Case {
        const char* recipe;
        bool compiles;
        QStringList steps;
        bool valid;
    };
    const Case cases[] = {
        {"-sleep-5000-testo-0-enter-1-testo-1-enter-1-testo-2-enter-1-testo-3-enter-1-username-space-4-password-", true,
         L({"7 5000", "1 0", "5 1", "1 1", "5 1", "1 2", "5 1", "1 3", "5 1", "2", "6 4", "3"}), true},
        {"tab-1", true, L({"4 1"}), true},
        {"tab-1-", true, L({"4 1"}), true},
        {"username-tab", false, L({"2"}), false},
        {"tab--3", false, {}, false},
        {"tab-3x", true, L({"4 3x"}), false},
        {"testo", false, {}, false},
        {"testo-0", true, L({"1 0"}), true},
        {"testo-abc", true, L({"1"}), false},
        {"sleep-1234", true, L({"7 1234"}), true},
        {"delete-5", true, L({"14"}), true},
        {"foo-enter-1", true, L({"5 1"}), true},
        {"up-1", true, L({"10 1"}), true},
        {"up", false, {}, false},
        {"up-x", true, L({"10"}), false},
        {"left-12-right-0-bksp-2", true, L({"11 12", "12 0", "13 2"}), true},
        {"SLEEP-10-Shift+F4-1-Escape", true, L({"7 10", "8 1", "20"}), true},
        {"home-end-pgdn-pgup-break-escape", true, L({"15", "16", "17", "18", "19", "20"}), true},
        {"foo-bar", true, {}, false},
        {"", true, {}, false},
    };
    for (const Case& c : cases) {
        // Terminated is applied first, as the engine does; afterwards "tab-1" and "tab-1-" give
        // the same steps.
        const QStringList tokens = AutoTypeRecipe::Tokenize(AutoTypeRecipe::Terminated(c.recipe));
        QStringList steps;
        const bool compiles = AutoTypeRecipe::Compile(tokens, &steps);
        EXPECT_EQ(compiles, c.compiles) << c.recipe;
        if (compiles) {
            EXPECT_EQ(steps, c.steps) << c.recipe;
        }
        // Validate is only called when compiling succeeded; otherwise the expected validity is
        // false.
        EXPECT_EQ(compiles && AutoTypeRecipe::Validate(steps), c.valid) << c.recipe;
    }
    // Tokenize splits on '-', lower-cases ("B" becomes "b"), keeps the leading and inner empty
    // tokens and drops the one after the final dash.
    EXPECT_EQ(AutoTypeRecipe::Tokenize("-a--B-"), L({"", "a", "", "b"}));
}

TEST_F(EngineFixture, TypicalRecipePlaysItsStepsInOrder)
{
    job.texts = L({"t0", "t1", "t2", "t3"});
    job.userName = "me";
    job.password = [this] {
        keys.Note("decrypt password");
        return Bytes("p\x80");
    };
    // The log starts with one "sleep 5100": the 100 ms activation pause merged with sleep-5000.
    // "space-4" gives four spaces, and the password callback runs only when its step is reached,
    // just before its characters are typed. With the default encoding, the byte 0x80 is typed as
    // €.
    const auto outcome =
        Run("-sleep-5000-testo-0-enter-1-testo-1-enter-1-testo-2-enter-1-testo-3-enter-1-username-space-4-password");
    EXPECT_EQ(outcome, AutoTypeEngine::Outcome::Passed);
    EXPECT_EQ(keys.log,
              L({"sleep 5100", "type t", "type 0", "type Return", "type t", "type 1", "type Return",
                 "type t", "type 2", "type Return", "type t", "type 3", "type Return", "type m", "type e",
                 "type space", "type space", "type space", "type space", "decrypt password", "type p", "type €",
                 "verdict passed"}));
    EXPECT_TRUE(job.recipe.endsWith("password-"));
    // After a passing run the token and step lists are emptied, the close guard is reset and no
    // typing scope is left open.
    EXPECT_TRUE(engine.Tokens().isEmpty());
    EXPECT_TRUE(engine.Steps().isEmpty());
    EXPECT_TRUE(engine.CloseGuardReset());
    EXPECT_EQ(keys.typingDepth, 0);
    EXPECT_TRUE(opener.opened.isEmpty()); // a window title, not an address
}

TEST_F(EngineFixture, NamedKeyStepsAndCounts)
{
    // "shift+f4" wraps F4 in Shift_L down/up, and "left-0" types nothing. "delete" selects the
    // line (End, then Shift+Home) and presses Delete; the "7" after it is not a count (the compile
    // table shows "delete-5" as step "14" alone).
    EXPECT_EQ(Run("tab-2-shift+f4-1-down-1-up-1-left-0-right-1-bksp-1-delete-7-home-end-pgdn-pgup-break-escape"),
              AutoTypeEngine::Outcome::Passed);
    EXPECT_EQ(Keys(), L({"type Tab", "type Tab", "down Shift_L", "type F4", "up Shift_L", "type Down", "type Up",
                         "type Right", "type BackSpace", "type End", "down Shift_L", "type Home", "up Shift_L",
                         "type Delete", "type Home", "type End", "type Next", "type Prior", "type Break",
                         "type Escape", "verdict passed"}));

    EXPECT_EQ(Run("enter-5000"), AutoTypeEngine::Outcome::Passed);
    // A count above the limit is capped, so enter-5000 types Return exactly kMaxRepeat times.
    EXPECT_EQ(Keys().count("type Return"), AutoTypeEngine::kMaxRepeat);
}

TEST_F(EngineFixture, PacingAndSleepsAreCapped)
{
    engine.SetCharacterDelay(80); // the default
    job.texts = L({"ab"});
    // The 80 ms delay shows as a separate sleep after each key, sleep-70000 is capped at 60000,
    // and "testo-7" names a text that job.texts lacks and types nothing.
    EXPECT_EQ(Run("testo-0-tab-1-sleep-70000-testo-7"), AutoTypeEngine::Outcome::Passed);
    EXPECT_EQ(keys.log, L({"sleep 100", "type a", "sleep 80", "type b", "sleep 80", "type Tab", "sleep 60000",
                           "verdict passed"}));
}

TEST_F(EngineFixture, InvalidRecipeTypesNothingAndKeepsItsLists)
{
    EXPECT_EQ(Run("username-tab-3x"), AutoTypeEngine::Outcome::Invalid);
    // Nothing is typed: the run reports failure and puts focus on the recipe, keeping its tokens
    // and steps for display and leaving the close guard set.
    EXPECT_EQ(keys.log, L({"verdict failed", "focus recipe"}));
    EXPECT_TRUE(engine.RecipeInvalid());
    EXPECT_EQ(engine.Tokens(), L({"username", "tab", "3x"}));
    EXPECT_EQ(engine.Steps(), L({"2", "4 3x"}));
    EXPECT_FALSE(engine.CloseGuardReset());

    // The main window's player says nothing at all about an invalid recipe.
    engine.SetHostStyle({false, false});
    EXPECT_EQ(Run("tab"), AutoTypeEngine::Outcome::Invalid);
    EXPECT_TRUE(keys.log.isEmpty());
}

TEST_F(EngineFixture, EmptySiteOrRecipe)
{
    // With no site, the run ends as Nothing before any pause or key.
    job.site.clear();
    EXPECT_EQ(Run("tab-1"), AutoTypeEngine::Outcome::Nothing);
    EXPECT_TRUE(keys.log.isEmpty());
    job.site = "Target";
    Run("tab-3x");
    // An empty recipe after an invalid one returns Cleared and empties the kept steps.
    EXPECT_EQ(Run(""), AutoTypeEngine::Outcome::Cleared);
    EXPECT_TRUE(engine.Steps().isEmpty());
    EXPECT_TRUE(engine.CloseGuardReset());
    EXPECT_TRUE(keys.log.isEmpty());
}

TEST_F(EngineFixture, NoWindowForTheSiteTypesNothing)
{
    job.site = "Nowhere";
    job.password = [this] {
        keys.Note("decrypt password");
        return Bytes("secret");
    };
    EXPECT_EQ(Run("sleep-10-username-password-enter-1"), AutoTypeEngine::Outcome::Failed);
    // The activation pause still runs (100 + 10 = "sleep 110") before the window check fails, and
    // there is no "decrypt password" line, so the password is never decrypted.
    EXPECT_EQ(keys.log, L({"sleep 110", "verdict failed",
                           "box Auto digitazione: Nessuna finestra intitolata \"Nowhere\" è stata portata in primo "
                           "piano: non è stato digitato nulla."}));
    EXPECT_FALSE(engine.Steps().isEmpty());
    EXPECT_FALSE(engine.CloseGuardReset());
}

TEST_F(EngineFixture, WindowThatAppearsDuringTheFirstPauseIsUsed)
{
    job.site = "Late window";
    job.userName = "u";
    // The window is added at the first pause, while only "Target" exists; the run passes, so the
    // window search happens after that pause.
    onSleep = [this] {
        if (windows.windows.size() == 1)
            windows.Add("Late window");
    };
    EXPECT_EQ(Run("sleep-500-username"), AutoTypeEngine::Outcome::Passed);
    EXPECT_EQ(keys.log, L({"sleep 600", "type u", "verdict passed"}));
}

TEST_F(EngineFixture, FocusMovedAwayStopsTheTyping)
{
    const auto other = windows.Add("Other");
    job.texts = L({"abcdef"});
    int typed = 0;
    keys.onEvent = [&](const QString& line) {
        lastWasKey = true;
        // Focus moves to "Other" right after the second typed key, so the engine stops before the
        // third.
        if (line.startsWith("type") && ++typed == 2)
            windows.active = other;
    };
    keys.capsLock = true;
    EXPECT_EQ(Run("testo-0-enter-1"), AutoTypeEngine::Outcome::Failed);
    // Caps Lock is switched off before typing and restored on failure; no typing depth or held
    // modifier remains afterwards.
    EXPECT_EQ(Keys(), L({"capslock off", "type a", "type b", "capslock on", "verdict failed",
                         "box Auto digitazione: La finestra \"Target\" non è più quella attiva: auto digitazione "
                         "interrotta."}));
    EXPECT_EQ(keys.typingDepth, 0);
    EXPECT_EQ(keys.HeldModifiers(), 0);
}

// A modifier the user holds (here Shift, then Ctrl, then Alt, each for a few polls) holds back the
// next key of a text, of a Space step and of a named key until it is up.
TEST_F(EngineFixture, EveryKeyWaitsWhileTheUserHoldsAModifier)
{
    job.texts = L({"ab"});
    int polls = 0;
    keys.onEvent = [&](const QString& line) {
        lastWasKey = true;
        const struct {
            const char* after;
            std::uint32_t modifier;
            int polls;
        } holds[] = {{"type a", Keysyms::Shift_L, 3}, {"type b", Keysyms::Control_L, 2}, {"type space", Keysyms::Alt_L, 1}};
        for (const auto& h : holds) {
            if (line == QLatin1String(h.after)) {
                keys.down.insert(h.modifier);
                polls = h.polls;
            }
        }
    };
    onSleep = [&] {
        // Counts polls down and releases every held key when the count reaches zero.
        if (polls > 0 && --polls == 0)
            keys.down.clear();
    };
    EXPECT_EQ(Run("testo-0-space-1-tab-1"), AutoTypeEngine::Outcome::Passed);
    EXPECT_EQ(Keys(), L({"type a", "sleep 30", "type b", "sleep 20", "type space", "sleep 10", "type Tab", "verdict passed"}));
}

// Held past the wait: the run stops with a box that says why, and types nothing more.
TEST_F(EngineFixture, AModifierHeldPastTheWaitStopsTheRunAndSaysWhy)
{
    // Shift is never released, so the polls merge into one "sleep 2000". The box text receives the
    // wait as 2 (seconds).
    engine.SetModifierWait(2000);
    job.texts = L({"abc"});
    keys.onEvent = [&](const QString& line) {
        lastWasKey = true;
        if (line == "type a")
            keys.down.insert(Keysyms::Shift_L);
    };
    EXPECT_EQ(Run("testo-0-tab-1"), AutoTypeEngine::Outcome::Failed);
    EXPECT_EQ(Keys(), L({"type a", "sleep 2000", "verdict failed"})
                          << "box Auto digitazione: " + FixedTexts::Text(FixedTexts::Id::AutoTypeModifierHeld).arg(2));
}

// Caps Lock switched on by the user in the middle of a text is switched off again before the next
// character, and left on at the end of the text.
TEST_F(EngineFixture, CapsLockSwitchedOnMidTextIsOffForTheRestOfIt)
{
    job.texts = L({"abc"});
    keys.onEvent = [&](const QString& line) {
        lastWasKey = true;
        // Caps Lock comes on after "a", goes off before "b" and is switched on again once the text
        // ends.
        if (line == "type a")
            keys.capsLock = true;
    };
    EXPECT_EQ(Run("testo-0"), AutoTypeEngine::Outcome::Passed);
    EXPECT_EQ(Keys(), L({"type a", "capslock off", "type b", "type c", "capslock on", "verdict passed"}));
}

TEST_F(EngineFixture, CharacterThatCannotBeTypedStopsTheRun)
{
    keys.untypable.insert('x');
    job.texts = L({"axb"});
    EXPECT_EQ(Run("testo-0-enter-1"), AutoTypeEngine::Outcome::Failed);
    EXPECT_EQ(Keys(), L({"type a", "verdict failed",
                         "box Auto digitazione: Il carattere 2 (riga di testo 0) non si può digitare con questa "
                         "tastiera: auto digitazione interrotta."}));
}

TEST_F(EngineFixture, ReplayErrorIsReportedNotPassed)
{
    // The first Tab is typed before the second step's oversized count stops the run; the steps
    // stay listed and the close guard stays set.
    EXPECT_EQ(Run("tab-1-tab-99999999999"), AutoTypeEngine::Outcome::Failed);
    EXPECT_EQ(Keys(), L({"type Tab", "verdict failed",
                         "box Auto digitazione: Il numero 99999999999 del passo \"tab\" è troppo grande: auto "
                         "digitazione interrotta."}));
    EXPECT_FALSE(engine.CloseGuardReset());
    EXPECT_EQ(engine.Steps().size(), 2);
}

TEST_F(EngineFixture, EscapeOrCancelStopsTheRun)
{
    // After an Esc stop, the log holds two Tabs and the box says the run was interrupted.
    keys.escapeAfterEvents = 3; // the 100 ms pause and two Tabs
    EXPECT_EQ(Run("tab-10"), AutoTypeEngine::Outcome::Failed);
    EXPECT_EQ(Keys().count("type Tab"), 2);
    EXPECT_EQ(notifier.lines.last(), "box Auto digitazione: L'auto digitazione è stata interrotta.");

    keys.escapeAfterEvents = -1;
    // Cancel during the pause stops the run before its first key, and the next run is not affected
    // by it.
    onSleep = [this] { engine.Cancel(); };
    EXPECT_EQ(Run("sleep-1000-tab-1"), AutoTypeEngine::Outcome::Failed);
    EXPECT_EQ(Keys().count("type Tab"), 0);
    // The next run starts afresh.
    onSleep = nullptr;
    EXPECT_EQ(Run("tab-1"), AutoTypeEngine::Outcome::Passed);
}

// The program's end stops a run as Esc does, but without a box: a request the program has handled
// (StopForEnd, here in a pause) and one still on its way (a signal), which the run looks at right
// before every key, texts and named keys alike.
TEST_F(EngineFixture, AnEndStopsTheRunBeforeTheNextKeyWithoutABox)
{
    job.texts = L({"abcdef"});
    const struct {
        const char* recipe;
        int keysBeforeTheEnd;
    } cases[] = {{"testo-0-tab-1", 3}, {"tab-5-username", 2}, {"space-4", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recipe);
        int typed = 0;
        keys.onEvent = [&](const QString& line) {
            lastWasKey = true;
            if (line.startsWith("type "))
                ++typed;
        };
        // The end check is asked before each key: the run stops with exactly keysBeforeTheEnd keys
        // typed and no box, for text characters, named keys and space steps alike.
        engine.SetEndRequested([&] { return typed >= c.keysBeforeTheEnd; });
        notifier.lines.clear();
        EXPECT_EQ(Run(c.recipe), AutoTypeEngine::Outcome::Failed);
        EXPECT_EQ(typed, c.keysBeforeTheEnd);
        EXPECT_TRUE(notifier.lines.filter("box ").isEmpty()) << qPrintable(notifier.lines.join('\n'));
    }
    keys.onEvent = [this](const QString&) { lastWasKey = true; };
    engine.SetEndRequested(nullptr);

    // StopForEnd during a pause stops the run the same way, without a box.
    onSleep = [this] { engine.StopForEnd(); };
    notifier.lines.clear();
    EXPECT_EQ(Run("sleep-1000-tab-1"), AutoTypeEngine::Outcome::Failed);
    EXPECT_EQ(Keys().count("type Tab"), 0);
    EXPECT_TRUE(notifier.lines.filter("box ").isEmpty()) << qPrintable(notifier.lines.join('\n'));
    // The next run starts afresh, and Esc still says why it stopped.
    onSleep = nullptr;
    EXPECT_EQ(Run("tab-1"), AutoTypeEngine::Outcome::Passed);
    keys.escapeAfterEvents = 2;
    EXPECT_EQ(Run("tab-10"), AutoTypeEngine::Outcome::Failed);
    EXPECT_EQ(notifier.lines.last(), "box Auto digitazione: L'auto digitazione è stata interrotta.");
}

TEST_F(EngineFixture, PlayingIsNotReentrant)
{
    AutoTypeEngine::Outcome inner = AutoTypeEngine::Outcome::Nothing;
    // The notifier's event processing calls PlayRecipe again during the run; that inner call gets
    // Busy and the outer run still passes.
    notifier.onProcessEvents = [&] {
        AutoTypeEngine::Job again = job;
        again.recipe = "tab-1";
        inner = engine.PlayRecipe(again);
    };
    engine.SetCharacterDelay(0);
    job.texts = L({"a"});
    EXPECT_EQ(Run("testo-0"), AutoTypeEngine::Outcome::Passed);
    EXPECT_EQ(inner, AutoTypeEngine::Outcome::Busy);
    EXPECT_FALSE(engine.Running());
}

TEST_F(EngineFixture, PasswordIsDecryptedOnlyForItsStep)
{
    int decrypts = 0;
    job.password = [&] {
        ++decrypts;
        return Bytes("\xc3\xa9\xe2\x82\xac"); // "é€" in UTF-8
    };
    job.passwordEncoding = AutoTypeEngine::PasswordEncoding::Utf8;
    EXPECT_EQ(Run("tab-1-password-tab-1-password"), AutoTypeEngine::Outcome::Passed);
    // Two password steps mean two decrypts. The Utf8 encoding turns the bytes C3 A9 E2 82 AC into
    // é and €.
    EXPECT_EQ(decrypts, 2);
    EXPECT_EQ(Keys(), L({"type Tab", "type é", "type €", "type Tab", "type é", "type €", "verdict passed"}));

    // A lone 0xC3 byte is not valid UTF-8, so the step fails with a box and no key is typed.
    job.password = [] { return Bytes("\xc3"); };
    EXPECT_EQ(Run("password"), AutoTypeEngine::Outcome::Failed);
    EXPECT_EQ(notifier.lines.last(), "box Auto digitazione: La password non è un testo valido: auto digitazione interrotta.");
    EXPECT_EQ(Keys().filter("type").size(), 0);
}

TEST_F(EngineFixture, NoKeystrokeInjectionMeansAClearMessage)
{
    // When the injector reports a problem, the run fails with that text before any pause, and even
    // a web-address site is not opened.
    keys.problem = "Tasti inviabili solo in una sessione X11.";
    job.site = "https://example.com";
    EXPECT_EQ(Run("tab-1"), AutoTypeEngine::Outcome::Failed);
    EXPECT_EQ(keys.log, L({"verdict failed", "box Auto digitazione: Tasti inviabili solo in una sessione X11."}));
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(EngineFixture, OnlyWebAddressesAreOpened)
{
    struct Case {
        const char* site;
        const char* url; // empty: not opened
    };
    const Case cases[] = {
        {"https://example.com/login", "https://example.com/login"},
        {"HTTP://Example.com", "http://example.com"},
        {"www.example.com", "http://www.example.com"},
        {"Target", ""},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"calc; rm -rf ~", ""},
        {"https://", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AutoTypeEngine::SiteUrl(c.site).toString(), QString(c.url)) << c.site;
    }
    job.site = "https://example.com/login";
    // The browser window's title contains the site, so activation finds it after the address is
    // opened once.
    windows.Add("https://example.com/login - Browser");
    EXPECT_EQ(Run("tab-1"), AutoTypeEngine::Outcome::Passed);
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened.first(), QUrl("https://example.com/login"));
}

TEST(AutoTypeCharTables, AltCodeTableAndPaths)
{
    // Counts fixed by the tables: 84 alt-code rows and 8 modifier characters, and no character
    // appears in both.
    EXPECT_EQ(AutoTypeCharTables::AltCodes().size(), 84u);
    EXPECT_EQ(AutoTypeCharTables::ModifierCharacters().size(), 8);
    for (QChar c : AutoTypeCharTables::ModifierCharacters())
        EXPECT_LT(AutoTypeCharTables::AltCodeRowOf(c), 0) << "in both lists";
    struct Case {
        const char* c;
        AutoTypeCharTables::Path path;
        std::array<int, 3> keypad;
    };
    const Case cases[] = {
        {"é", AutoTypeCharTables::Path::AltCode, {1, 3, 0}}, {"Ú", AutoTypeCharTables::Path::AltCode, {7, 4, 5}},
        {"¶", AutoTypeCharTables::Path::AltCode, {2, 2, 0}}, {"É", AutoTypeCharTables::Path::AltCode, {6, 5, 6}},
        {"{", AutoTypeCharTables::Path::AltCode, {1, 2, 3}}, {"€", AutoTypeCharTables::Path::Modifier, {}},
        {"a", AutoTypeCharTables::Path::ShiftOnly, {}},
    };
    for (const Case& c : cases) {
        const QChar ch = QString::fromUtf8(c.c).at(0);
        EXPECT_EQ(AutoTypeCharTables::PathOf(ch), c.path) << c.c;
        const int row = AutoTypeCharTables::AltCodeRowOf(ch);
        // Keypad digits are only compared for characters that have an alt-code row; "€" and "a" go
        // by other paths.
        if (row >= 0) {
            EXPECT_EQ(AutoTypeCharTables::KeypadDigits(AutoTypeCharTables::AltCodes()[static_cast<std::size_t>(row)].code),
                      c.keypad)
                << c.c;
        }
    }
    EXPECT_EQ(AutoTypeCharTables::AltCodeLines().last(), QString::fromUtf8("Ú 745"));
}
