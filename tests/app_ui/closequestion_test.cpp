// The save question of the main window's close, whichever way the close comes: the window's own
// close, a termination signal, the session manager. A save the user gives up after "Sì" keeps
// the program and the card, whatever the card.

#include "programui.h"

#include "app/tmodulo1.h"
#include "app/ui/programend.h"
#include "card/ui/tfrmsalva.h"
#include "support/waitfor.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QWindow>
#include <QSignalSpy>

#include <csignal>

namespace {

const QString kNewCard = QStringLiteral("Creata una nuova scheda: memorizzare?");
const QString kChanged = QStringLiteral("Scheda modificata: memorizzare?");

// The new-card dialog given up: Esc, or the key typed twice and Ok with the file dialog
// cancelled, then the dialog closed.
enum class GiveUp { EscInTheDialog, FileDialogCancelled };

void GiveUpTheSave(QWidget* modal, GiveUp how)
{
    auto* salva = qobject_cast<TFrmSalva*>(modal);
    ASSERT_NE(salva, nullptr) << modal->metaObject()->className();
    if (how == GiveUp::EscInTheDialog) {
        QWidget* focused = salva->focusWidget() ? salva->focusWidget() : salva;
        QTest::keyClick(focused, Qt::Key_Escape);
        EXPECT_FALSE(salva->isVisible()) << "Esc closes the new-card dialog";
    } else {
        FillSalva(modal, QStringLiteral("chiave-nuova"), QStringLiteral("chiave-nuova"));
        EXPECT_TRUE(salva->isVisible()) << "a cancelled file dialog leaves the new-card dialog open";
    }
}

QStringList CardFiles(const ProgramUi& f)
{
    return QDir(f.Folder() + QStringLiteral("Schede")).entryList({QStringLiteral("*.tlq")}, QDir::Files);
}

// "Sì" to the question at close, then the save given up: the program stays open with the new card
// as it was, untouched or holding an entry; "No" at the next close ends it without a file.
TEST(CloseQuestion, ASaveGivenUpAfterYesKeepsTheProgramAndTheNewCard)
{
    const struct {
        const char* what;
        bool withEntry;
        GiveUp how;
    } cases[] = {
        {"new card as made, Esc in the new-card dialog", false, GiveUp::EscInTheDialog},
        {"new card with an entry, Esc in the new-card dialog", true, GiveUp::EscInTheDialog},
        {"new card as made, file dialog cancelled", false, GiveUp::FileDialogCancelled},
        {"new card with an entry, file dialog cancelled", true, GiveUp::FileDialogCancelled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramUi f;
        TFrmMain& main = f.Main();
        main.CardCmds().NuovaschedaExecute();
        if (c.withEntry)
            AddEntry(main, QStringLiteral("segreto"));
        f.TakeMessages();
        f.box.answer = MessageBoxHost::Answer::Yes;
        const int dialogs = WhileModal([&](QWidget* m) { GiveUpTheSave(m, c.how); }, [&] { main.close(); });
        EXPECT_EQ(dialogs, 1);
        EXPECT_EQ(f.TakeMessages(), QStringList{kNewCard});
        EXPECT_TRUE(main.isVisible());
        EXPECT_TRUE(main.CardSt().Lab_Opcl);
        EXPECT_EQ(main.Card().groups.Count(), 14);
        EXPECT_EQ(main.Card().records.size(), c.withEntry ? 1 : 0);
        EXPECT_TRUE(CardFiles(f).isEmpty());

        f.box.answer = MessageBoxHost::Answer::No;
        main.close();
        EXPECT_EQ(f.TakeMessages(), QStringList{kNewCard});
        EXPECT_FALSE(main.isVisible());
        EXPECT_TRUE(CardFiles(f).isEmpty());
    }
}

// The same for the open command: a save given up keeps the new card instead of going on to the
// file choice.
TEST(CloseQuestion, ASaveGivenUpBeforeAnOpenKeepsTheNewCard)
{
    for (const bool withEntry : {false, true}) {
        SCOPED_TRACE(withEntry);
        ProgramUi f;
        TFrmMain& main = f.Main();
        main.CardCmds().NuovaschedaExecute();
        if (withEntry)
            AddEntry(main, QStringLiteral("segreto"));
        f.TakeMessages();
        f.box.answer = MessageBoxHost::Answer::Yes;
        const qsizetype choices = f.requests.size();
        WhileModal([&](QWidget* m) { GiveUpTheSave(m, GiveUp::EscInTheDialog); }, [&] { main.CardCmds().AprischedaExecute(); });
        EXPECT_EQ(f.TakeMessages(), QStringList{kNewCard});
        EXPECT_EQ(f.requests.size(), choices) << "no file choice after the save was given up";
        EXPECT_TRUE(main.CardSt().Lab_Opcl);
        EXPECT_EQ(main.Card().records.size(), withEntry ? 1 : 0);
    }
}

// A card from a file with one entry, then one more entry not yet saved.
void ChangedCard(ProgramUi& f)
{
    MakeSavedCard(f, f.CardPath(), QStringLiteral("chiave-vera"), {QStringLiteral("uno")});
    AddEntry(f.Main(), QStringLiteral("due"));
    f.Main().Session().MarkModified();
    f.TakeMessages();
}

// The entries of the card file, as the card reader reads it with the key; -1 when it does not open.
qsizetype EntriesInTheFile(ProgramUi& f)
{
    TModulo1& m = *f.app->Modulo1;
    CardSession reader(SessionComponents{m.Rin1, m.Rinpas, m.Lbrd}, m.SessionKeySecret());
    if (!reader.MakeSessionKeys())
        return -1;
    reader.SetKeyRounds(f.Main().Settings().KeyRounds);
    const QByteArray key = QByteArrayLiteral("chiave-vera");
    if (!reader.Open(f.CardPath(), AsBytes(key)).ok())
        return -1;
    return reader.Card().records.size();
}

// Each termination signal is the main window's close: with a changed card its question, "No"
// ends the program leaving the file as it was, "Sì" writes the card first; with nothing changed
// the window closes at once, without a question.
TEST(ProgramEndSignals, EachSignalIsTheMainWindowsCloseWithItsQuestion)
{
    const struct {
        const char* what;
        bool changed;
        MessageBoxHost::Answer answer;
        QStringList asked;
        qsizetype entriesInTheFile;
    } cases[] = {
        {"changed card, No", true, MessageBoxHost::Answer::No, {kChanged}, 1},
        {"changed card, Sì", true, MessageBoxHost::Answer::Yes, {kChanged}, 2},
        {"card as saved", false, MessageBoxHost::Answer::Yes, {}, 1},
    };
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "signal " << signal << ", " << c.what);
            ProgramUi f;
            TFrmMain& main = f.Main();
            if (c.changed) {
                ChangedCard(f);
            } else {
                MakeSavedCard(f, f.CardPath(), QStringLiteral("chiave-vera"), {QStringLiteral("uno")});
                f.TakeMessages();
            }
            ProgramEnd end(main.ProgramEndHost());
            ASSERT_TRUE(end.WatchSignals());
            QSignalSpy received(&end, &ProgramEnd::SignalReceived);
            f.box.answer = c.answer;
            ASSERT_EQ(::raise(signal), 0);
            ASSERT_TRUE(WaitFor([&] { return !main.isVisible(); }, "the main window closed after the signal"));
            EXPECT_EQ(received.size(), 1);
            EXPECT_EQ(received.value(0).value(0).toInt(), signal);
            EXPECT_EQ(f.TakeMessages(), c.asked);
            EXPECT_EQ(EntriesInTheFile(f), c.entriesInTheFile);
        }
    }
}

// A signal over a new card whose save the user gives up after "Sì" keeps the program running;
// more signals while the question waits ask nothing more. Once the object is gone the signals
// have their former handling again.
TEST(ProgramEndSignals, AKeptCardKeepsTheProgramAndOneQuestionAnswersEverySignal)
{
    ProgramUi f;
    TFrmMain& main = f.Main();
    main.CardCmds().NuovaschedaExecute();
    AddEntry(main, QStringLiteral("segreto"));
    f.TakeMessages();
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGHUP, nullptr, &before), 0);
    {
        ProgramEnd end(main.ProgramEndHost());
        ASSERT_TRUE(end.WatchSignals());
        ProgramEnd second(main.ProgramEndHost());
        EXPECT_FALSE(second.WatchSignals()) << "one object at a time watches the signals";
        QSignalSpy received(&end, &ProgramEnd::SignalReceived);
        f.box.answer = MessageBoxHost::Answer::Yes;
        // While the question is up a second signal comes in and is taken.
        f.box.onShow = [&](const QString&) {
            if (received.size() == 1) {
                ::raise(SIGHUP);
                EXPECT_TRUE(WaitFor([&] { return received.size() == 2; }, "the second signal taken while the question waits"));
            }
        };
        ModalWatcher watcher([](QWidget* m) { GiveUpTheSave(m, GiveUp::EscInTheDialog); });
        ASSERT_EQ(::raise(SIGTERM), 0);
        ASSERT_TRUE(WaitFor([&] { return received.size() == 2 && watcher.count == 1 && !QApplication::activeModalWidget(); },
                            "the question answered and the save given up"));
        watcher.Settle();
        EXPECT_EQ(f.TakeMessages(), QStringList{kNewCard});
        EXPECT_EQ(watcher.count, 1);
        EXPECT_TRUE(main.isVisible());
        EXPECT_EQ(main.Card().records.size(), 1);
        f.box.onShow = nullptr;
    }
    struct sigaction after {};
    ASSERT_EQ(::sigaction(SIGHUP, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// The session manager's request before the session ends: with a question and leave to ask, the
// close runs now and a card the user keeps cancels the end of the session; with nothing to ask,
// or no leave to ask, nothing happens (leave is not even asked for without a question).
TEST(ProgramEndSession, TheSessionManagersRequestAsksTheCloseQuestion)
{
    enum class Card { Changed, NewOneKept, AsSaved };
    const struct {
        const char* what;
        Card card;
        bool mayAsk;
        bool askedForLeave;
        QStringList asked;
        bool closed;
        bool cancelled;
    } cases[] = {
        {"changed card, No", Card::Changed, true, true, {kChanged}, true, false},
        {"new card, Sì, save given up", Card::NewOneKept, true, true, {kNewCard}, false, true},
        {"changed card, no leave to ask", Card::Changed, false, true, {}, false, false},
        {"card as saved", Card::AsSaved, true, false, {}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramUi f;
        TFrmMain& main = f.Main();
        switch (c.card) {
        case Card::Changed:
            ChangedCard(f);
            f.box.answer = MessageBoxHost::Answer::No;
            break;
        case Card::NewOneKept:
            main.CardCmds().NuovaschedaExecute();
            f.TakeMessages();
            f.box.answer = MessageBoxHost::Answer::Yes;
            break;
        case Card::AsSaved:
            MakeSavedCard(f, f.CardPath(), QStringLiteral("chiave-vera"), {QStringLiteral("uno")});
            f.TakeMessages();
            break;
        }
        ProgramEnd end(main.ProgramEndHost());
        bool askedForLeave = false;
        bool cancelled = false;
        ModalWatcher watcher([](QWidget* m) { GiveUpTheSave(m, GiveUp::EscInTheDialog); });
        end.CommitData(
            [&] {
                askedForLeave = true;
                return c.mayAsk;
            },
            [&] { cancelled = true; });
        EXPECT_EQ(askedForLeave, c.askedForLeave);
        EXPECT_EQ(f.TakeMessages(), c.asked);
        EXPECT_EQ(main.isVisible(), !c.closed);
        EXPECT_EQ(cancelled, c.cancelled);
    }
}

// The decisions of the end asked from outside, on a host that records the calls: a request while
// the key rounds run waits for them and is then the window's close; a request while a close
// waits for the user's answer calls no close of its own and takes that close's outcome; the
// outcome ends the program or says the card was kept.
TEST(ProgramEndRequests, ARequestWaitsForTheSaveAndForTheQuestionUp)
{
    bool busy = false;
    bool waits = false;
    bool closes = true;
    int closeCalls = 0;
    int ends = 0;
    ProgramEnd::Host host;
    host.close = [&] {
        ++closeCalls;
        return closes;
    };
    host.closeAsks = [] { return true; };
    host.closeWaits = [&] { return waits; };
    int busyLooks = 0;
    host.busy = [&] {
        ++busyLooks;
        return busy;
    };
    host.endProgram = [&] { ++ends; };
    ProgramEnd end(host);
    QSignalSpy kept(&end, &ProgramEnd::Kept);

    // During a save: nothing until the save has ended, then one close.
    busy = true;
    end.Request();
    end.Request();
    ASSERT_TRUE(WaitFor([&] { return busyLooks >= 5; }, "the request looking at the save again"));
    EXPECT_EQ(closeCalls, 0);
    busy = false;
    ASSERT_TRUE(WaitFor([&] { return closeCalls > 0; }, "the close once the save ended"));
    EXPECT_EQ(closeCalls, 1);
    EXPECT_EQ(ends, 1);

    // Over the question of the window's own close: no second close; its outcome answers.
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "kept");
        closeCalls = 0;
        ends = 0;
        kept.clear();
        waits = true;
        end.Request();
        EXPECT_FALSE(end.Close());
        EXPECT_EQ(closeCalls, 0);
        waits = false;
        end.MainCloseDecided(closed);
        EXPECT_EQ(ends, closed ? 1 : 0);
        EXPECT_EQ(kept.size(), closed ? 0 : 1);
        // A close of the window that no request waited for answers nothing.
        end.MainCloseDecided(closed);
        EXPECT_EQ(ends, closed ? 1 : 0);
        EXPECT_EQ(kept.size(), closed ? 0 : 1);
    }

    // A close the user keeps says so; the program goes on.
    closes = false;
    kept.clear();
    ends = 0;
    end.Request();
    EXPECT_EQ(kept.size(), 1);
    EXPECT_EQ(ends, 0);
}


// A request while a run of auto-typing plays stops the run first, once, and is the window's close
// once the run has unwound. The question that close shows is brought forward as it comes up, and
// so is one already up when a request comes; a window that was up before the close (the options
// window over the main window) is left where it is.
TEST(ProgramEndRequests, ARunStopsFirstAndTheQuestionComesForward)
{
    bool running = false;
    bool waits = false;
    QStringList calls;
    QWidget* before = nullptr;
    ProgramEnd::Host host;
    host.closeAsks = [] { return true; };
    host.closeWaits = [&] { return waits; };
    host.busy = [&] { return running; };
    host.stopRun = [&] { calls << QStringLiteral("stop"); };
    host.bringForward = [&](QWindow* window) {
        calls << QStringLiteral("forward ") + window->title();
        // The question, once in front, is answered.
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != before)
            QMetaObject::invokeMethod(modal, "accept", Qt::QueuedConnection);
    };
    host.close = [&] {
        calls << QStringLiteral("close");
        QDialog question;
        question.setWindowTitle(QStringLiteral("domanda"));
        question.exec();
        return false;
    };
    ProgramEnd end(host);

    QDialog options;
    options.setWindowTitle(QStringLiteral("opzioni"));
    options.setModal(true);
    options.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&options));
    before = &options;
    running = true;
    end.Request();
    end.Request();
    EXPECT_EQ(calls, QStringList({"stop", "stop"})) << "no close while the run plays";
    running = false;
    ASSERT_TRUE(WaitFor([&] { return calls.contains(QStringLiteral("forward domanda")); }, "the close's question forward"));
    EXPECT_EQ(calls, QStringList({"stop", "stop", "close", "forward domanda"}));

    // The question of the window's own close, up when the request comes.
    calls.clear();
    QDialog up;
    up.setWindowTitle(QStringLiteral("chiusura"));
    up.setModal(true);
    up.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&up));
    before = &up;
    waits = true;
    end.Request();
    ASSERT_TRUE(WaitFor([&] { return !calls.isEmpty(); }, "the question up brought forward"));
    EXPECT_EQ(calls, QStringList{"forward chiusura"});
    waits = false;
    end.MainCloseDecided(false);
}

}  // namespace
