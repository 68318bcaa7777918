/*
 * Checks that an EntryAutoTyping run plays one entry's recipe into the fake window whose title
 * matches the entry's site, through an AutoTypeEngine that records every key in a shared log. Each
 * test builds a card from entries, runs a record index, and then compares the result code with a
 * compact rendering of the log. Message boxes land in the same log, so their order against the
 * keys is checked too. Sleep steps call a hook instead of waiting, which lets a test change the
 * card, or start a second run, in the middle of a run.
 */
#include "autotype/entryautotyping.h"
#include "support/fakewindowsystem.h"
#include "support/recordingkeyinjector.h"
#include "support/recordingnotifier.h"
#include "support/recordingsiteopener.h"
#include "workspace/workspacefixture.h"

#include "qtprint.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

class EntryAutoTypingTest : public ::testing::Test {
protected:
    EntryAutoTypingTest()
    {
        // Sharing the key log lets a box shown by the notifier appear between the keys it
        // interrupts, as in the changed-entry test.
        notifier.sharedLog = &keys.log;
        windows.Add("Posta");
        windows.Add("Banca");
        // With no delays and the sleep hook below, a run never really waits: a recipe's sleep step
        // only calls onSleep, if one is set.
        engine.SetCharacterDelay(0);
        engine.SetActivationPause(0);
        engine.SetSleepFunction([this](int) {
            if (onSleep)
                onSleep();
        });
        // The hold callback marks where typing starts and ends, so each run that gets that far
        // shows as |hold|...|release| in Typed().
        run.hold = [this](bool on) { keys.Note(on ? "hold" : "release"); };
    }

    EntryRecord Entry(const QString& id, const QString& site, const QString& user, const QString& password,
                      const QString& texts, const QString& recipe, const QString& stamp = "01/03/2024 09.08.07")
    {
        EntryRecord r = MakeRecord(s, id, 2, "Internet", password, stamp);
        r.SetField(Site, site);
        r.SetField(UserName, user);
        r.SetField(TypingTexts, texts);
        r.SetField(TypingRecipe, recipe);
        return r;
    }

    // What reached the windows, as one string per window ("[title] keys").
    QString Typed() const
    {
        QString out;
        for (const QString& line : keys.log) {
            // For example, the log lines "hold", "type b" and "type Tab" become "|hold|b<Tab>":
            // one-character keys stay bare, named keys get angle brackets, and other lines get
            // bars.
            if (line.startsWith("type "))
                out += line.mid(5).size() == 1 ? line.mid(5) : "<" + line.mid(5) + ">";
            else
                out += "|" + line + "|";
        }
        return out;
    }

    SessionFixture s;
    RecordingKeyInjector keys;
    FakeWindowSystem windows;
    RecordingSiteOpener opener;
    RecordingNotifier notifier;
    AutoTypeEngine engine{keys, windows, opener, notifier};
    EntryAutoTyping run{s.card, engine, notifier};
    std::function<void()> onSleep;
};

TEST_F(EntryAutoTypingTest, TypesTheTextsUserNameAndPasswordOfTheGivenEntryAndLeavesTheCardAlone)
{
    // The texts "a-b-" split into the lines a and b, so testo-1 types b.
    s.card.Card() = MakeCard({Entry("Mail", "Posta", "io", QString::fromLatin1("p\xe9"), "a-b-", "testo-1-tab-1-username-enter-1-password")});
    EXPECT_EQ(run.RunAutoTyping(0), EntryAutoTyping::Result::Passed);
    EXPECT_EQ(Typed(), QString::fromUtf8("|hold|b<Tab>io<Return>pé|release|"));
    // The missing "-" is added to the entry's recipe, without marking the card as changed; a
    // second run leaves it as it is.
    EXPECT_EQ(s.card.Card().records[0].Field(TypingRecipe), "testo-1-tab-1-username-enter-1-password-");
    EXPECT_FALSE(s.card.IsModified());
    EXPECT_EQ(run.RunAutoTyping(0), EntryAutoTyping::Result::Passed);
    EXPECT_EQ(s.card.Card().records[0].Field(TypingRecipe), "testo-1-tab-1-username-enter-1-password-");
}

TEST_F(EntryAutoTypingTest, RunsThatCannotTypeSayWhyOrStaySilentAsTheCaseWants)
{
    struct Case {
        const char* name;
        const char* site;
        const char* recipe;
        int record;
        EntryAutoTyping::Result result;
        const char* log;
    };
    // A record of -1 means no entry is selected. The recipe "tab" still holds and releases before
    // the run gives up, while a site with no window shows a box after the hold.
    const Case cases[] = {
        {"no entry selected", "Posta", "username", -1, EntryAutoTyping::Result::NoEntry, ""},
        {"empty recipe", "Posta", "", 0, EntryAutoTyping::Result::EmptyRecipe, ""},
        {"site \"----\"", "----", "username", 0, EntryAutoTyping::Result::NoSite, "|box Auto digitazione: La voce non ha"},
        {"invalid recipe", "Posta", "tab", 0, EntryAutoTyping::Result::Invalid, "|hold||release|"},
        {"no window has the site's title", "Altro", "username", 0, EntryAutoTyping::Result::Failed,
         "|hold||box Auto digitazione:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.card.Card() = MakeCard({Entry("Mail", c.site, "io", "pw", "----", c.recipe)});
        keys.log.clear();
        EXPECT_EQ(run.RunAutoTyping(c.record), c.result);
        // An empty expected log adds no check here, since every rendering starts with "=". In
        // every case no key is typed and no site is opened.
        EXPECT_TRUE(("=" + Typed()).startsWith("=" + QString::fromUtf8(c.log))) << qPrintable(Typed());
        EXPECT_TRUE(keys.log.filter(QRegularExpression("^type ")).isEmpty());
        EXPECT_TRUE(opener.opened.isEmpty());
    }
}

TEST_F(EntryAutoTypingTest, EmptyMarksAreNeverTyped)
{
    // The user "----" and the texts "----" are empty marks, so the text lines and the user are
    // empty and only the password is typed.
    s.card.Card() = MakeCard({Entry("Mail", "Posta", "----", "pw", "----", "testo-0-username-testo-3-password")});
    EXPECT_EQ(run.RunAutoTyping(0), EntryAutoTyping::Result::Passed);
    EXPECT_EQ(Typed(), "|hold|pw|release|");
}

TEST_F(EntryAutoTypingTest, AnEntryThatChangesDuringTheRunHasNoPasswordTyped)
{
    s.card.Card() = MakeCard({Entry("Mail", "Posta", "io", "vecchia", "----", "username-sleep-10-password"),
                              Entry("Bank", "Banca", "tu", "nuova", "----", "password", "02/03/2024 10.00.00")});
    // While the run waits, the first entry is replaced by another one in its place.
    onSleep = [this] {
        // Cleared first so that the swap happens on the first sleep only.
        onSleep = nullptr;
        s.card.Card().records[0] = s.card.Card().records[1];
    };
    EXPECT_EQ(run.RunAutoTyping(0), EntryAutoTyping::Result::Failed);
    // The user name was typed before the sleep. The box comes before the release, and the password
    // is never typed.
    EXPECT_EQ(Typed(), "|hold|io|box Auto digitazione: La voce è stata cambiata o tolta durante l'auto digitazione: "
                       "la password non è stata digitata.||release|");
}

TEST_F(EntryAutoTypingTest, ASecondRunWhileOneIsPlayingIsRefused)
{
    s.card.Card() = MakeCard({Entry("Mail", "Posta", "io", "pw", "----", "sleep-10-username"),
                              Entry("Bank", "Banca", "tu", "nuova", "----", "password")});
    EntryAutoTyping::Result second{};
    onSleep = [&] {
        onSleep = nullptr;
        // A run for the second entry started while the first one sleeps must return Busy without
        // typing anything.
        second = run.RunAutoTyping(1);
    };
    EXPECT_EQ(run.RunAutoTyping(0), EntryAutoTyping::Result::Passed);
    EXPECT_EQ(second, EntryAutoTyping::Result::Busy);
    EXPECT_EQ(Typed(), "|hold|io|release|");
    EXPECT_FALSE(run.Running());
}

} // namespace
