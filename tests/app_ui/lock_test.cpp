#include "appfixture.h"

#include "foundation/clock.h"
#include "app/tmodulo1.h"
#include "card/cardsession.h"
#include "app/ui/cardlock.h"
#include "app/ui/mainlayout.h"
#include "card/ui/cardactions.h"
#include "card/ui/tfrmapri.h"
#include "generator/ui/tfrmgenera.h"
#include "secureinput/ui/taklledit.h"
#include "support/manualclock.h"
#include "support/protectedfieldtext.h"
#include "workspace/ui/tfrmpasw.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QTest>

namespace {

// A shown main window whose clock reads 14.05 and whose card (two entries, master key
// "chiave-vera") is open as if read from "Banca.tlq" in the program folder.
class LockFixture : public AppFixture {
public:
    LockFixture() : AppFixture({QStringLiteral("x")})
    {
        app->SetClock(&clock);
        app->Create();
        TFrmMain& main = Main();
        main.State().Memo2.clear();
        main.show();
        { SettingsSnapshot changed = main.Settings(); changed.KeyRounds = 20; main.UseSettings(changed); }
        main.CardCmds().NuovaschedaExecute();
        AddEntry(main, QStringLiteral("primo"));
        AddEntry(main, QStringLiteral("secondo"));
        // Handed over as an open would, without the file.
        StagedCard staged;
        staged.card = main.Card();
        staged.path = Folder() + QStringLiteral("Banca.tlq");
        staged.wrappedSessionKey = main.Keys().WrappedSessionKey;
        staged.wrappedMasterPassphrase = main.Keys().WrapMaster(AsBytes(QByteArray("chiave-vera")));
        main.Session().Commit(std::move(staged));
        box.shown.clear();
        // The renewal the entry editor's closing asked for starts at the loop's next turn: let it
        // start and end, so that a test counts only the renewals its own steps ask for.
        QCoreApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitFor([&main] { return !main.Session().ReencryptionRunning(); }, 30000));
    }
    ~LockFixture()
    {
        // No question at the end of the test.
        Main().Session().Close();
    }

    void Tick(int timer, int times)
    {
        for (int i = 0; i < times; ++i)
            Ticker(Main(), timer).Fire();
    }
    // Ticks only while the timer runs, as the real one would.
    void TickWhileRunning(int timer, int times)
    {
        for (int i = 0; i < times; ++i)
            Ticker(Main(), timer).Tick();
    }
    bool Locked() { return Main().Session().IsLocked() && Main().State().Pan1; }

    ManualClock clock{QDateTime(QDate(2025, 3, 7), QTime(14, 5, 30))};
};

void Unlock(QWidget* modal, const QString& key)
{
    auto* d = qobject_cast<TFrmApri*>(modal);
    ASSERT_NE(d, nullptr);
    d->Edit1()->setFocus();
    QTest::keyClicks(d->Edit1(), key);
    QTest::mouseClick(d->SbOk(), Qt::LeftButton);
}

TEST(Inactivity, TheTemplateLocksAfterFiveIdleMinutesAndThenDoesNothingMore)
{
    LockFixture f;
    TFrmMain& main = f.Main();
    EXPECT_EQ(main.Lock().Settings().inactivityAction, InactivityAction::LockCard);
    EXPECT_EQ(main.Lock().Settings().inactivityMinutes, QStringLiteral("05"));
    ASSERT_TRUE(main.Timer(1)->IsActive());
    ModalWatcher watcher([](QWidget*) {});
    QGuiApplication::clipboard()->setText(QStringLiteral("copiato altrove"));
    f.TickWhileRunning(1, 299);
    EXPECT_FALSE(f.Locked());
    f.TickWhileRunning(1, 1);
    EXPECT_TRUE(f.Locked());
    // The lock clears whatever text the clipboard held.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
    EXPECT_FALSE(main.Timer(1)->IsActive());
    EXPECT_EQ(main.State().TrayIcon1.Icon, 18);
    EXPECT_EQ(main.State().TrayIcon1.Hint, QStringLiteral("Norvella Freeware\nBanca.tlq bloccata alle 14.05"));
    EXPECT_TRUE(main.State().Panlock);
    EXPECT_FALSE(main.Action(ActionId::Chiudischeda)->isEnabled());
    EXPECT_TRUE(main.Action(ActionId::Bloccosche)->isEnabled());
    // Even ticks that still arrived change nothing, and no unlock question pops up.
    f.Tick(1, 600);
    watcher.Settle();
    EXPECT_EQ(watcher.count, 0);
    EXPECT_TRUE(f.Locked());
    EXPECT_EQ(main.Lock().State().LblMin, QStringLiteral("15"));
    EXPECT_EQ(main.Card().records.size(), 2);
}

TEST(Inactivity, LockAndUnlockByHand)
{
    LockFixture f;
    TFrmMain& main = f.Main();
    main.Action(ActionId::Bloccosche)->trigger();
    ASSERT_TRUE(f.Locked());
    // A wrong key keeps it locked.
    {
        ModalWatcher w([](QWidget* m) { Unlock(m, QStringLiteral("sbagliata")); });
        main.Action(ActionId::Bloccosche)->trigger();
        EXPECT_EQ(w.count, 1);
    }
    EXPECT_EQ(f.box.Texts(), QStringList({QStringLiteral("La password non corrisponde!")}));
    EXPECT_TRUE(f.Locked());
    main.Lock().State().LblMin = QStringLiteral("03");
    {
        ModalWatcher w([](QWidget* m) { Unlock(m, QStringLiteral("chiave-vera")); });
        main.Action(ActionId::Bloccosche)->trigger();
    }
    EXPECT_FALSE(f.Locked());
    EXPECT_FALSE(main.State().Panlock);
    EXPECT_EQ(main.State().TrayIcon1.Icon, 17);
    EXPECT_TRUE(main.Timer(1)->IsActive());
    EXPECT_EQ(main.Lock().State().LblMin, QStringLiteral("00"));
    EXPECT_TRUE(main.Action(ActionId::Chiudischeda)->isEnabled());
    EXPECT_FALSE(main.Action(ActionId::Salvscheda)->isEnabled());
    EXPECT_EQ(main.Layout().Lab_pass->text(), QStringLiteral("Password: 2"));
}

TEST(Inactivity, SessionClockReadsHoursMinutesAndSeconds)
{
    LockFixture f;
    TFrmMain& main = f.Main();
    EXPECT_EQ(main.State().lab_ses, QStringLiteral("14.05"));
    f.Tick(4, 3600);
    EXPECT_EQ(main.State().Lab_cron, QStringLiteral("01 00 00"));
    f.Tick(4, 360000 - 3600);
    EXPECT_EQ(main.State().Lab_cron, QStringLiteral("100 00 00"));
    EXPECT_EQ(main.Layout().Lab_cron->text(), QStringLiteral("100 00 00"));
}

TEST(Inactivity, ActivityKeepsTheCardOpen)
{
    LockFixture f;
    TFrmMain& main = f.Main();
    for (int minute = 0; minute < 12; ++minute) {
        f.TickWhileRunning(1, 60);
        if (minute % 2 == 0) {
            QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(main.Layout().Lv_pas->viewport(), &move);
        } else {
            main.Action(ActionId::Rigadistato)->trigger();  // any command
        }
    }
    EXPECT_FALSE(f.Locked());
    EXPECT_EQ(main.Lock().State().LblMin, QStringLiteral("00"));
}

// Inactivity action 2 with lock-on-minimise on a card locked by hand runs the lock command,
// which asks for the master key, before the program is minimised.
TEST(Inactivity, MinimisingOnAnAlreadyLockedCardAsksForTheKeyFirst)
{
    LockFixture f;
    TFrmMain& main = f.Main();
    main.Lock().Settings().inactivityAction = InactivityAction::Minimise;
    main.Lock().Settings().lockOnMinimise = true;
    main.CardCmds().BloccoscheExecute();
    ASSERT_TRUE(f.Locked());
    main.Lock().StartInactivity();
    {
        bool minimisedWhileAsking = true;
        ModalWatcher w([&](QWidget* m) {
            EXPECT_NE(qobject_cast<TFrmApri*>(m), nullptr);
            minimisedWhileAsking = main.Lock().State().minimised;
        });
        f.TickWhileRunning(1, 300);
        w.Settle();
        EXPECT_EQ(w.count, 1);
        EXPECT_FALSE(minimisedWhileAsking);
    }
    EXPECT_EQ(main.Lock().State().minimised, true);
    EXPECT_TRUE(f.Locked());
    // Back from the tray: the master key is asked for; a cancel leaves the card locked.
    main.Lock().PopupActionBarEx2Popup();
    EXPECT_EQ(main.Ripristina1()->text(), QStringLiteral("Ripristina"));
    {
        ModalWatcher w([](QWidget*) {});
        main.Ripristina1()->trigger();
        EXPECT_EQ(w.count, 1);
    }
    EXPECT_EQ(main.Lock().State().minimised, false);
    EXPECT_TRUE(f.Locked());
    EXPECT_EQ(main.CardSt().Lab_path, f.Folder() + QStringLiteral("Banca.tlq"));
    main.Lock().PopupActionBarEx2Popup();
    EXPECT_EQ(main.Ripristina1()->text(), QStringLiteral("Riduci a icona"));
}

TEST(Inactivity, MinimiseLocksAndRestoreAsksForTheKey)
{
    LockFixture f;
    TFrmMain& main = f.Main();
    main.Lock().Settings().lockOnMinimise = true;
    main.Lock().MinimizeApplication();
    EXPECT_TRUE(f.Locked());
    EXPECT_EQ(main.Lock().State().minimised, true);
    EXPECT_FALSE(main.Timer(1)->IsActive());
    EXPECT_EQ(main.TrayMenu(), main.PopupActionBarEx4());
    EXPECT_EQ(main.State().TrayIcon1.Hint, QStringLiteral("Norvella Freeware\nBanca.tlq bloccata alle 14.05"));
    {
        ModalWatcher w([](QWidget* m) { Unlock(m, QStringLiteral("chiave-vera")); });
        main.Lock().RestoreApplication();
        EXPECT_EQ(w.count, 1);
    }
    EXPECT_FALSE(f.Locked());
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(main.Timer(1)->IsActive());
    EXPECT_EQ(main.TrayMenu(), main.PopupActionBarEx2());
    EXPECT_TRUE(main.Lock().State().restored);
}

// A window open over the card when minimising locks it (the entry editor, the change-key window),
// shown through the decoy backdrop or straight: it is covered and takes no input from the lock
// on; the restore opens the unlock over it; cancelled, the card stays locked and the window
// covered; the lock command asks again, and the key gives the window back.
TEST(Inactivity, AWindowOpenOverTheCardWaitsForTheUnlock)
{
    for (const bool backdrop : {true, false}) {
        for (const ActionId command : {ActionId::Inseriscipas, ActionId::Cambiamaster}) {
            SCOPED_TRACE(std::string(backdrop ? "backdrop on, " : "backdrop off, ")
                         + (command == ActionId::Inseriscipas ? "the entry editor" : "the change-key window"));
            LockFixture f;
            TFrmMain& main = f.Main();
            { SettingsSnapshot changed = main.Settings(); changed.lab_akl = backdrop; main.UseSettings(changed); }
            main.Lock().Settings().lockOnMinimise = true;
            ClickNode(main, 1);
            // Whether the window takes no input and its Ok lies under a cover.
            const auto unusable = [](QWidget* window) {
                auto* ok = window->findChild<QPushButton*>(QStringLiteral("SbOk"));
                const QWidget* at = ok ? window->childAt(ok->mapTo(window, ok->rect().center())) : nullptr;
                return !window->isEnabled() && at && at->objectName() == QLatin1String("WindowCover");
            };
            QList<bool> unusableAtTheUnlock;
            bool unusableAtTheLock = false;
            bool unusableAfterTheCancel = false;
            bool usableAfterTheKey = false;
            ModalWatcher watcher([&](QWidget* window) {
                main.Lock().MinimizeApplication();
                ASSERT_TRUE(f.Locked());
                unusableAtTheLock = unusable(window);
                ModalWatcher unlock([&](QWidget* asking) {
                    if (!qobject_cast<TFrmApri*>(asking))
                        return;
                    unusableAtTheUnlock.append(unusable(window));
                    if (unusableAtTheUnlock.size() == 1)
                        asking->close();
                    else
                        Unlock(asking, QStringLiteral("chiave-vera"));
                }, false);
                main.Lock().RestoreApplication();
                unusableAfterTheCancel = f.Locked() && unusable(window);
                main.CardCmds().BloccoscheExecute();
                usableAfterTheKey = !f.Locked() && !unusable(window) && window->isEnabled();
            });
            main.Action(command)->trigger();
            EXPECT_EQ(watcher.count, 1);
            EXPECT_TRUE(unusableAtTheLock);
            EXPECT_EQ(unusableAtTheUnlock, QList<bool>({true, true}));
            EXPECT_TRUE(unusableAfterTheCancel);
            EXPECT_TRUE(usableAfterTheKey);
            EXPECT_EQ(main.Card().records.size(), 2);
        }
    }
}

// The generator opened from the entry editor (the editor is its parent), a row of its personal
// list selected, while the program is minimised and the card locks: both windows are covered; the
// key typed, the generator is usable as it was left, Ok and Chiudi too, its row still selected,
// and its Ok hands the row to the editor. (The covers meet the two windows in the order the
// application lists them, which changes from run to run; the covers' own test tries both.)
TEST(Inactivity, TheGeneratorOverTheEntryEditorComesBackUsableAfterTheUnlock)
{
    LockFixture f;
    TFrmMain& main = f.Main();
    main.Lock().Settings().lockOnMinimise = true;
    { SettingsSnapshot changed = main.Settings(); changed.lab_akl = false; main.UseSettings(changed); }
    ClickNode(main, 1);
    const QString row = QStringLiteral("Sel#Row-88q");
    bool generatorOpened = false;
    bool coveredAtTheLock = false;
    bool usableAfterTheKey = false;
    bool rowKept = false;
    QString handed;
    ModalWatcher watcher([&](QWidget* modal) {
        if (auto* editor = qobject_cast<TFrmPasw*>(modal)) {
            if (!generatorOpened) {
                // Clicked once this look is over: the generator's modal loop runs within the click.
                QMetaObject::invokeMethod(editor->Sbvorl, [editor] { QTest::mouseClick(editor->Sbvorl, Qt::LeftButton); },
                                          Qt::QueuedConnection);
                return;
            }
            handed = PasswordOf(editor->Edit1);
            editor->close();
            return;
        }
        auto* g = qobject_cast<TFrmGenera*>(modal);
        if (!g)
            return;
        generatorOpened = true;
        const auto closeAtEnd = qScopeGuard([g] {
            if (g->isVisible())
                g->close();
        });
        QWidget* editor = g->parentWidget();
        ASSERT_TRUE(qobject_cast<TFrmPasw*>(editor));
        QTest::mouseClick(g->SbGen, Qt::LeftButton);
        g->Edit2->setFocus();
        g->Edit2->selectAll();
        QTest::keyClicks(g->Edit2, row);
        QTest::mouseClick(g->SbInser, Qt::LeftButton);
        ASSERT_EQ(g->Lw2->topLevelItemCount(), 1);
        g->PageControl1->setCurrentIndex(1);
        g->Lw2->setCurrentItem(g->Lw2->topLevelItem(0));

        main.Lock().MinimizeApplication();
        ASSERT_TRUE(f.Locked());
        coveredAtTheLock = !g->isEnabled() && !editor->isEnabled();
        ModalWatcher unlock([&](QWidget* asking) {
            if (qobject_cast<TFrmApri*>(asking))
                Unlock(asking, QStringLiteral("chiave-vera"));
        }, false);
        main.Lock().RestoreApplication();
        ASSERT_FALSE(f.Locked());
        usableAfterTheKey = g->isEnabled() && g->SbOk->isEnabled() && g->SbClose->isEnabled() && g->Lw2->isEnabled()
                            && editor->isEnabled();
        rowKept = g->Lw2->topLevelItemCount() == 1 && g->Lw2->topLevelItem(0)->isSelected();
        if (usableAfterTheKey)
            QTest::mouseClick(g->SbOk, Qt::LeftButton);
    }, false);
    main.Action(ActionId::Inseriscipas)->trigger();
    EXPECT_EQ(watcher.count, 3);  // the editor, the generator, the editor again
    EXPECT_TRUE(coveredAtTheLock);
    EXPECT_TRUE(usableAfterTheKey);
    EXPECT_TRUE(rowKept);
    EXPECT_EQ(handed, row);
}

// Minimising starts the idle minutes again; the seconds go on.
TEST(Inactivity, MinimisingResetsTheMinutesOnly)
{
    LockFixture f;
    TFrmMain& main = f.Main();
    main.Lock().State().LblMin = QStringLiteral("03");
    main.Lock().State().Lbsc = QStringLiteral("37");
    main.Lock().MinimizeApplication();
    EXPECT_EQ(main.Lock().State().LblMin, QStringLiteral("00"));
    EXPECT_EQ(main.Lock().State().Lbsc, QStringLiteral("37"));
}

// The inactivity lock leaves a card without entries usable (the timer stops all the same);
// the lock command locks it.
TEST(Inactivity, ACardWithoutEntriesIsNotLockedByInactivity)
{
    LockFixture f;
    TFrmMain& main = f.Main();
    main.Card().records.clear();
    main.Lock().StartInactivity();
    f.TickWhileRunning(1, 300);
    EXPECT_FALSE(f.Locked());
    EXPECT_FALSE(main.Timer(1)->IsActive());
    EXPECT_TRUE(main.Action(ActionId::Chiudischeda)->isEnabled());
    main.Action(ActionId::Bloccosche)->trigger();
    EXPECT_TRUE(f.Locked());
}

TEST(Inactivity, DeactivationLocksWhenAsked)
{
    for (bool desk : {false, true}) {
        LockFixture f;
        f.Main().Lock().Settings().lockOnDeactivate = desk;
        f.Main().Lock().ApplicationEvents1Deactivate();
        EXPECT_EQ(f.Locked(), desk);
    }
}

TEST(Inactivity, ClosingTheCardOnInactivityAsksWithTheCardCovered)
{
    for (bool save : {false, true}) {
        LockFixture f;
        TFrmMain& main = f.Main();
        main.Lock().Settings().inactivityAction = InactivityAction::CloseCard;
        main.Session().MarkModified();
        bool coveredWhileAsking = false;
        f.box.onShow = [&](const QString&) { coveredWhileAsking = main.State().Pan1 && main.Session().IsLocked(); };
        f.box.answer = save ? MessageBoxHost::Answer::Yes : MessageBoxHost::Answer::No;
        f.TickWhileRunning(1, 300);
        EXPECT_EQ(f.box.Texts(), QStringList({QStringLiteral("Scheda modificata: memorizzare?")}));
        EXPECT_TRUE(coveredWhileAsking);
        EXPECT_TRUE(main.Card().groups.nodes.isEmpty());
        EXPECT_FALSE(main.Session().IsLocked());
        EXPECT_EQ(QFile::exists(f.Folder() + QStringLiteral("Banca.tlq")), save);
    }
}

TEST(Inactivity, EndingTheProgramOnInactivityAsksForUnsavedChanges)
{
    LockFixture f;
    TFrmMain& main = f.Main();
    main.Lock().Settings().inactivityAction = InactivityAction::CloseProgram;
    main.Session().MarkModified();
    bool covered = false;
    f.box.onShow = [&](const QString&) { covered = main.State().Pan1; };
    f.box.answer = MessageBoxHost::Answer::Yes;
    f.TickWhileRunning(1, 300);
    EXPECT_EQ(f.box.Texts(), QStringList({QStringLiteral("Scheda modificata: memorizzare?")}));
    EXPECT_TRUE(covered);
    EXPECT_TRUE(QFile::exists(f.Folder() + QStringLiteral("Banca.tlq")));
    EXPECT_FALSE(main.isVisible());
}

// The inactivity's close that comes while the question of the user's own close is up is left to
// that question (Qt refuses a close of a window whose close is still running): one question, and
// its answer decides; the card is not closed under it.
TEST(Inactivity, EndingTheProgramWhileTheCloseQuestionIsUpLeavesItToTheAnswer)
{
    for (const MessageBoxHost::Answer answer : {MessageBoxHost::Answer::Yes, MessageBoxHost::Answer::No}) {
        SCOPED_TRACE(answer == MessageBoxHost::Answer::Yes ? "Sì" : "No");
        LockFixture f;
        TFrmMain& main = f.Main();
        main.Lock().Settings().inactivityAction = InactivityAction::CloseProgram;
        main.Session().MarkModified();
        const int records = static_cast<int>(main.Card().records.size());
        int asked = 0;
        f.box.onShow = [&](const QString&) {
            // The user leaves the question up until the inactivity's limit passes.
            if (++asked == 1)
                f.TickWhileRunning(1, 300);
        };
        f.box.answer = answer;
        main.close();
        EXPECT_EQ(f.box.Texts(), QStringList({QStringLiteral("Scheda modificata: memorizzare?")}));
        EXPECT_FALSE(main.isVisible());
        if (answer == MessageBoxHost::Answer::Yes) {
            TModulo1& m = *f.app->Modulo1;
            CardSession reader(SessionComponents{m.Rin1, m.Rinpas, m.Lbrd}, m.SessionKeySecret());
            ASSERT_TRUE(reader.MakeSessionKeys());
            reader.SetKeyRounds(20);
            ASSERT_TRUE(reader.Open(f.Folder() + QStringLiteral("Banca.tlq"), AsBytes(QByteArray("chiave-vera"))).ok());
            EXPECT_EQ(static_cast<int>(reader.Card().records.size()), records) << "the card saved whole";
        } else {
            EXPECT_FALSE(QFile::exists(f.Folder() + QStringLiteral("Banca.tlq")));
        }
    }
}

TEST(ReencryptionClock, EveryThreeMinutesTheSessionKeyIsRenewed)
{
    LockFixture f;
    TFrmMain& main = f.Main();
    { SettingsSnapshot changed = main.Settings(); changed.Lab_ev2 = true; main.UseSettings(changed); }
    { SettingsSnapshot changed = main.Settings(); changed.Lab_clock = 3; main.UseSettings(changed); }
    ASSERT_TRUE(main.Timer(3)->IsActive());
    const QString key = main.Keys().WrappedSessionKey;
    const int count = main.Keys().reencryptionCount;
    const QString stored = main.Card().records[1].Field(EntryField::Password);
    f.Tick(3, 179);
    EXPECT_EQ(main.Keys().reencryptionCount, count);
    EXPECT_FALSE(main.Session().ReencryptionRunning());
    // The tick only starts the run on the worker; the card keeps its key and passwords until
    // the loop puts the renewed ones in place, all at once.
    f.Tick(3, 1);
    EXPECT_TRUE(main.Session().ReencryptionRunning());
    EXPECT_EQ(main.Keys().reencryptionCount, count);
    EXPECT_EQ(main.Keys().WrappedSessionKey, key);
    EXPECT_EQ(main.Card().records[1].Field(EntryField::Password), stored);
    QTRY_COMPARE(main.Keys().reencryptionCount, count + 1);
    EXPECT_FALSE(main.Session().ReencryptionRunning());
    EXPECT_NE(main.Keys().WrappedSessionKey, key);
    const SecureBytes clear = main.Keys().DecryptPassword(main.Card().records[1].Field(EntryField::Password));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(clear.data()), static_cast<qsizetype>(clear.size())),
              QByteArray("secondo"));
    f.Tick(5, 1);  // the chart animation draws as many points as re-encryptions
}

// A clock run that meets a password that does not decrypt changes nothing, and the user is told
// once for the card, not at every period.
TEST(ReencryptionClock, ADamagedPasswordIsSaidOncePerCard)
{
    LockFixture f;
    TFrmMain& main = f.Main();
    { SettingsSnapshot changed = main.Settings(); changed.Lab_ev2 = true; changed.Lab_clock = 3; main.UseSettings(changed); }
    main.Card().records[0].SetField(EntryField::Password, QStringLiteral("@@@"));
    const QString key = main.Keys().WrappedSessionKey;
    for (int period = 0; period < 2; ++period) {
        f.Tick(3, 180);
        QTRY_VERIFY(!main.Session().ReencryptionRunning());
        EXPECT_EQ(f.box.shown.size(), 1) << period;
    }
    EXPECT_EQ(main.Keys().WrappedSessionKey, key);
}

} // namespace
