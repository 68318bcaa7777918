/*
 * Tests how the card commands behave at their edges: a cancelled save-as, a master key change kept
 * across lock and close, the save questions of close and new, cancelled and failed unlocks,
 * opening another card over a locked one, unreadable files, clipboard clearing, the Caps Lock
 * warning, the Schede folder and a damaged recent list. Every test builds its own CardUi, saves
 * cards with MakeSavedCard, reopens them with OpenWithKey, and works modal key dialogs with
 * WhileModal, whose first callable acts on the dialog while the second runs the command. The
 * outcome is read through the shown messages, the session's lock and modified state, and what a
 * reopen with each key finds.
 */
#include "cardui_fixture.h"

#include "app/configfile.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QGuiApplication>

namespace {

const QString kMismatch = QStringLiteral("La password non corrisponde!");
// The question asked before leaving a card that has unsaved changes.
const QString kChanged = QStringLiteral("Scheda modificata: memorizzare?");
// The question asked before leaving a new card that was never saved.
const QString kNewCard = QStringLiteral("Creata una nuova scheda: memorizzare?");

TEST(CardMends, ACancelledSaveAsLeavesTheMasterKeyOfTheNextSave)
{
    CardUi f;
    const QString path = f.CardPath();
    MakeSavedCard(f, path, QStringLiteral("chiave-vera"), {QStringLiteral("pw")});
    bool stayedOpen = false;
    WhileModal([&](QWidget* m) {
        FillSalva(m, QStringLiteral("altra-chiave"), QStringLiteral("altra-chiave"));  // file dialog cancelled
        // The file dialog has no queued answer and is cancelled, so the key dialog must still be
        // up.
        stayedOpen = m->isVisible();
    }, [&] { f.commands.SalvaconnomeExecute(); });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(f.CardSt().Lab_path, path);
    // The next plain save goes to the old path, and the reopens below prove it kept the first key,
    // not the one typed in the cancelled save-as.
    ASSERT_TRUE(f.commands.SaveCard());
    f.commands.ChiudischedaExecute();
    OpenWithKey(f, path, QStringLiteral("altra-chiave"));
    EXPECT_EQ(f.TakeMessages(), QStringList({kMismatch}));
    OpenWithKey(f, path, QStringLiteral("chiave-vera"));
    EXPECT_EQ(f.Card().records.size(), 1);
}

TEST(CardMends, AChangedMasterKeyIsNotLostByCloseOrLock)
{
    CardUi f;
    const QString path = f.CardPath();
    MakeSavedCard(f, path, QStringLiteral("chiave-vera"), {QStringLiteral("pw")});
    WhileModal([&](QWidget* m) { FillSalva(m, QStringLiteral("chiave-nuova"), QStringLiteral("chiave-nuova")); }, [&] { ChangeMasterKey(f); });
    // Lock and unlock: the save command comes back with the change.
    f.commands.BloccoscheExecute();
    ASSERT_TRUE(f.session.IsLocked());
    EXPECT_TRUE(f.session.IsModified());
    {
        // Unlocking takes the new key, although the file still holds the old one.
        WhileModal([&](QWidget* m) { FillApri(m, QStringLiteral("chiave-nuova")); }, [&] { f.commands.BloccoscheExecute(); });
    }
    ASSERT_FALSE(f.session.IsLocked());
    EXPECT_TRUE(f.session.IsModified());
    // Closing asks; Yes writes the card under the new key.
    f.box.answer = MessageBoxHost::Answer::Yes;
    // The close asks, and Yes writes the card under the new key, which the reopen then accepts.
    f.commands.ChiudischedaExecute();
    EXPECT_EQ(f.TakeMessages(), QStringList({kChanged}));
    OpenWithKey(f, path, QStringLiteral("chiave-nuova"));
    EXPECT_TRUE(f.TakeMessages().isEmpty());
    EXPECT_EQ(f.Card().records.size(), 1);
}

TEST(CardMends, ClosingAChangedCardAsksAndNoDropsTheChanges)
{
    CardUi f;
    const QString path = f.CardPath();
    MakeSavedCard(f, path, QStringLiteral("chiave-vera"), {QStringLiteral("pw")});
    AddEntry(f.session, QStringLiteral("in più"));
    f.session.MarkModified();
    f.box.answer = MessageBoxHost::Answer::No;
    f.commands.ChiudischedaExecute();
    EXPECT_EQ(f.TakeMessages(), QStringList({kChanged}));
    // No drops the card at once: nothing of it remains shown.
    EXPECT_TRUE(f.Card().groups.nodes.isEmpty());
    OpenWithKey(f, path, QStringLiteral("chiave-vera"));
    // The file still has only its saved record, without the one added before the close.
    EXPECT_EQ(f.Card().records.size(), 1);
}

TEST(CardMends, ANewCardOverAnUnsavedNewCardAsks)
{
    CardUi f;
    f.commands.NuovaschedaExecute();
    // No save action is enabled here, yet the added record makes the next new card ask.
    AddEntry(f.session, QStringLiteral("importante"));
    // Yes with the file dialog cancelled: the first card stays.
    f.box.answer = MessageBoxHost::Answer::Yes;
    {
        const int wCount = WhileModal([&](QWidget* m) { FillSalva(m, QStringLiteral("chiave-uno"), QStringLiteral("chiave-uno")); }, [&] { f.commands.NuovaschedaExecute(); });
        // One modal only, the key dialog; the file dialog after it has no answer and is cancelled.
        EXPECT_EQ(wCount, 1);
    }
    EXPECT_EQ(f.TakeMessages(), QStringList({kNewCard}));
    EXPECT_EQ(f.Card().records.size(), 1);
    // Yes with a file: the first card is saved, then the new one starts.
    f.answers << f.CardPath();
    {
        WhileModal([&](QWidget* m) { FillSalva(m, QStringLiteral("chiave-uno"), QStringLiteral("chiave-uno")); }, [&] { f.commands.NuovaschedaExecute(); });
    }
    EXPECT_TRUE(QFile::exists(f.CardPath()));
    EXPECT_TRUE(f.Card().records.isEmpty());
    // The card shown now is the second new one, unsaved and untouched.
    EXPECT_TRUE(f.CardSt().Lab_Opcl);
    // No drops it.
    AddEntry(f.session, QStringLiteral("effimero"));
    // Drains the earlier question, so the next check counts only what No brings.
    f.TakeMessages();
    f.box.answer = MessageBoxHost::Answer::No;
    f.commands.NuovaschedaExecute();
    EXPECT_EQ(f.TakeMessages(), QStringList({kNewCard}));
    EXPECT_TRUE(f.Card().records.isEmpty());
}

TEST(CardMends, ACancelledUnlockKeepsTheLockedCardsPath)
{
    CardUi f;
    const QString path = f.CardPath();
    MakeSavedCard(f, path, QStringLiteral("chiave-vera"), {QStringLiteral("pw")});
    f.commands.BloccoscheExecute();
    {
        // The empty callable cancels the unlock dialog: one modal, and the card stays locked.
        const int cancelCount = WhileModal([](QWidget*) {}, [&] { f.commands.BloccoscheExecute(); });
        EXPECT_EQ(cancelCount, 1);
    }
    EXPECT_TRUE(f.session.IsLocked());
    EXPECT_EQ(f.CardSt().Lab_path, path);
    {
        WhileModal([&](QWidget* m) { FillApri(m, QStringLiteral("chiave-vera")); }, [&] { f.commands.BloccoscheExecute(); });
    }
    EXPECT_FALSE(f.session.IsLocked());
    EXPECT_EQ(f.CardSt().Lab_path, path);
    // After the unlock the card's path and key still let a plain save succeed.
    EXPECT_TRUE(f.commands.SaveCard());
}

TEST(CardMends, AnotherCardOpenedOverALockedOneIsReadFirst)
{
    CardUi f;
    MakeSavedCard(f, f.CardPath(QStringLiteral("Altra")), QStringLiteral("chiave-altra"), {QStringLiteral("o")});
    f.commands.ChiudischedaExecute();
    MakeSavedCard(f, f.CardPath(QStringLiteral("Bloccata")), QStringLiteral("chiave-vera"), {QStringLiteral("pw")});
    // The locked card has two records, one of them never written to its file.
    AddEntry(f.session, QStringLiteral("non salvata"));
    f.session.MarkModified();
    f.commands.BloccoscheExecute();
    ASSERT_TRUE(f.session.IsLocked());
    ASSERT_EQ(f.RecentShown(), QStringList({f.CardPath(QStringLiteral("Altra"))}));

    // A wrong key for the chosen card leaves the locked card as it was.
    {
        WhileModal([&](QWidget* m) { FillApri(m, QStringLiteral("sbagliata")); }, [&] { f.ChooseRecent(f.CardPath(QStringLiteral("Altra"))); });
    }
    EXPECT_EQ(f.TakeMessages(), QStringList({kMismatch}));
    EXPECT_TRUE(f.session.IsLocked());
    // The wrong key for the other card leaves the locked card with both records and its path.
    EXPECT_EQ(f.Card().records.size(), 2);
    EXPECT_EQ(f.CardSt().Lab_path, f.CardPath(QStringLiteral("Bloccata")));
    {
        WhileModal([&](QWidget* m) { FillApri(m, QStringLiteral("chiave-vera")); }, [&] { f.commands.BloccoscheExecute(); });
    }
    ASSERT_FALSE(f.session.IsLocked());
    EXPECT_EQ(ClearPassword(f.session, 1), QStringLiteral("non salvata"));

    // The right key: the locked card's changes are offered for saving, then it goes.
    f.commands.BloccoscheExecute();
    f.box.answer = MessageBoxHost::Answer::Yes;
    {
        WhileModal([&](QWidget* m) { FillApri(m, QStringLiteral("chiave-altra")); }, [&] { f.ChooseRecent(f.CardPath(QStringLiteral("Altra"))); });
    }
    // The question concerns the locked card's unsaved record; Yes writes it before the other card
    // is shown.
    EXPECT_EQ(f.TakeMessages(), QStringList({kChanged}));
    EXPECT_FALSE(f.session.IsLocked());
    EXPECT_EQ(f.CardSt().Lab_path, f.CardPath(QStringLiteral("Altra")));
    ASSERT_EQ(f.Card().records.size(), 1);
    EXPECT_EQ(ClearPassword(f.session, 0), QStringLiteral("o"));
    f.commands.ChiudischedaExecute();
    OpenWithKey(f, f.CardPath(QStringLiteral("Bloccata")), QStringLiteral("chiave-vera"));
    // Reopening the first card shows that the question's Yes saved both its records.
    EXPECT_EQ(f.Card().records.size(), 2);
}

TEST(CardMends, AnUnlockThatCannotBeCheckedIsReported)
{
    CardUi f;
    MakeSavedCard(f, f.CardPath(), QStringLiteral("chiave-vera"), {QStringLiteral("pw")});
    f.commands.BloccoscheExecute();
    // The stored wrapped passphrase is replaced by a value the unlock cannot check the typed key
    // against.
    f.session.Keys().WrappedMasterPassphrase = QStringLiteral("AAAAdanneggiata==");
    WhileModal([&](QWidget* m) { FillApri(m, QStringLiteral("chiave-vera")); }, [&] { f.commands.BloccoscheExecute(); });
    EXPECT_EQ(f.TakeMessages(), QStringList({QStringLiteral("Impossibile esegure questa operazione!")}));
    EXPECT_TRUE(f.session.IsLocked());
    // The failed check leaves the card locked and reports it, instead of unlocking.
    EXPECT_TRUE(f.state.Pan1);
}

TEST(CardMends, ACardWithoutEntriesIsLockedLikeAnyOther)
{
    CardUi f;
    MakeSavedCard(f, f.CardPath(), QStringLiteral("chiave-vera"), {});
    // A card with no records at all is still locked by the command.
    ASSERT_FALSE(f.session.HasRecords());
    f.commands.BloccoscheExecute();
    EXPECT_TRUE(f.session.IsLocked());
    // A second time it asks for the master key.
    EXPECT_EQ(WhileModal([](QWidget*) {}, [&] { f.commands.BloccoscheExecute(); }), 1);
    EXPECT_TRUE(f.session.IsLocked());
}

TEST(CardMends, AMissingOrForeignFileIsRefusedAloudAndThePathKept)
{
    CardUi f;
    const QString path = f.CardPath();
    MakeSavedCard(f, path, QStringLiteral("chiave-vera"), {});
    // An empty file that is not a card, tried first, then a path that was never created.
    QFile other(f.Folder() + QStringLiteral("nota.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    for (const QString& chosen : {f.Folder() + QStringLiteral("nota.txt"), f.CardPath(QStringLiteral("Sparita"))}) {
        f.answers << qPrintable(chosen);
        const int wCount = WhileModal([](QWidget*) {}, [&] { f.commands.AprischedaExecute(); });
        // Neither choice gets as far as the key dialog: no modal appears.
        EXPECT_EQ(wCount, 0) << qPrintable(chosen);
        EXPECT_EQ(f.TakeMessages(), QStringList({QStringLiteral("Impossibile aprire il file!")})) << qPrintable(chosen);
        EXPECT_EQ(f.CardSt().Lab_path, path) << qPrintable(chosen);
        // After each refusal the card that was open stays, with its path and full tree.
        EXPECT_EQ(f.Card().groups.Count(), 14) << qPrintable(chosen);
    }
}

// What leaves the clipboard is pinned with the main window's clipboard.
TEST(CardMends, TheOpenDialogAndTheCardCommandsDropAValueWaitingOnTheClipboard)
{
    CardUi f;
    WhileModal([](QWidget*) {}, [&] { f.services.showOpenDialog(0); });
    // clipboardDrops counts each time a waiting clipboard value is dropped, one per command here.
    EXPECT_EQ(f.clipboardDrops, 1);
    f.commands.NuovaschedaExecute();
    EXPECT_EQ(f.clipboardDrops, 2);
    // The window offers no lock for a never saved card; the value goes all the same.
    f.services.EnableActions({ActionId::Bloccosche}, false);
    f.commands.BloccoscheExecute();
    EXPECT_EQ(f.clipboardDrops, 3);
    // The drop happens even though the disabled lock action leaves the card unlocked.
    EXPECT_FALSE(f.session.IsLocked());
}

TEST(CardMends, CapsLockIsShownInTheKeyFields)
{
    CardUi f;
    // Caps Lock is reported on for the first two dialogs and off for the third.
    f.caps = true;
    QStringList warnings;
    const int wCount = WhileModal([&](QWidget* m) {
        // qobject_cast gives null for the dialog of the other kind, which picks the label to read.
        auto* salva = qobject_cast<TFrmSalva*>(m);
        auto* apri = qobject_cast<TFrmApri*>(m);
        QLabel* label = salva ? salva->CapsWarning() : apri->CapsWarning();
        warnings << (label->isVisible() ? label->text() : QString());
    }, [&] {
        f.services.showNewCardDialog(0);
        f.services.showOpenDialog(0);
        f.caps = false;
        f.services.showOpenDialog(0);
    });
    EXPECT_EQ(wCount, 3);
    ASSERT_EQ(warnings.size(), 3);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("Caps Lock")));
    // The save and open dialogs show the same warning text.
    EXPECT_EQ(warnings[1], warnings[0]);
    EXPECT_TRUE(warnings[2].isEmpty());
}

TEST(CardMends, CardsAreKeptInTheSchedeFolderBesideTheProgram)
{
    CardUi f;
    const QString folder = f.Folder() + QStringLiteral("Schede/");
    // The folder must not exist yet, so the check below shows it is made before the dialog is
    // shown.
    ASSERT_FALSE(QDir(folder).exists());
    MakeSavedCard(f, folder + QStringLiteral("Banca.tlq"), QStringLiteral("chiave-vera"), {});
    // The save dialog starts in the folder, made before it is shown.
    ASSERT_EQ(f.requests.size(), 1);
    EXPECT_EQ(f.requests[0].folder, folder);
    EXPECT_EQ(f.requests[0].fileName, QStringLiteral("Talvane"));
    // folderThere records, for each file request, whether the folder existed when the dialog was
    // asked for.
    EXPECT_TRUE(f.folderThere[0]);
    EXPECT_EQ(f.CardSt().Lab_path, folder + QStringLiteral("Banca.tlq"));
    // So does the open dialog, even after the folder was removed.
    f.commands.ChiudischedaExecute();
    // Removing the folder checks that the open dialog makes it again before it is shown.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    f.commands.AprischedaExecute(); // the file dialog is cancelled
    ASSERT_EQ(f.requests.size(), 2);
    EXPECT_EQ(f.requests[1].folder, folder);
    EXPECT_TRUE(f.folderThere[1]);
}

TEST(CardMends, RecentListTroubleNeverTurnsASaveIntoAnError)
{
    CardUi f;
    QFile listed(f.CardPath(QStringLiteral("Vecchia")));
    ASSERT_TRUE(listed.open(QIODevice::WriteOnly));
    listed.close();
    // Both lines get a prefix that is not two digits, so the recent list read from them is
    // malformed.
    f.config.SetLine(101, QStringLiteral("xx ") + f.CardPath(QStringLiteral("Vecchia")));
    f.config.SetLine(117, QStringLiteral("zz NorvellaRecentListCount"));
    f.config.Save();
    MakeSavedCard(f, f.CardPath(), QStringLiteral("chiave-vera"), {});
    // The malformed list shows no message and doesn't stop the save or the path it sets.
    EXPECT_TRUE(f.TakeMessages().isEmpty());
    EXPECT_EQ(f.CardSt().Lab_path, f.CardPath());
    const QStringList lines = ConfigFile::ReadLines(f.Folder() + QStringLiteral("Norvella.ini"));
    // The new card goes after the listed one, whose line stays as it was.
    EXPECT_EQ(lines[101], QStringLiteral("xx ") + f.CardPath(QStringLiteral("Vecchia")));
    EXPECT_EQ(lines[102], QStringLiteral("01 ") + f.CardPath());
    EXPECT_EQ(lines[116], QStringLiteral("00 ") + f.CardPath());
}

} // namespace
