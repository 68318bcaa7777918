/*
 * Drives the card commands through the CardUi fixture: creating, saving, closing and reopening a
 * card, changing its master key, save-as, the unsaved-change questions, the recent-cards submenu,
 * damaged and read-only files, and key renewal during a save. Each test builds its own CardUi,
 * queues file-dialog answers in f.answers, and works modal key dialogs with WhileModal, whose
 * first callable acts on the dialog while the second runs the command that shows it. Shown
 * messages collect until TakeMessages drains them, so each check sees only what the steps since
 * the last drain produced. File-dialog requests are logged in f.requests.
 */
#include "cardui_fixture.h"

#include "app/configfile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QThread>
#include <QTreeWidget>

#include <functional>

#include <sys/stat.h>

namespace {

// Shown when a key field is empty, whether that is the key or its confirmation.
const QString kTypePassword = QStringLiteral("Digitare la password!");
// Shown both when the confirmation differs from the key and when an existing card is opened with
// the wrong key.
const QString kMismatch = QStringLiteral("La password non corrisponde!");

// What the main window shows of these steps (tree, counts, covers, commands) is pinned by the
// main window's own tests.
TEST(CardLifecycle, NewCardSavedClosedAndOpenedAgain)
{
    // A fresh fixture per test, so no file, message or request carries over from another test.
    CardUi f;
    f.commands.NuovaschedaExecute();
    // The default tree: the root with thirteen groups.
    ASSERT_EQ(f.Card().groups.Count(), 14);
    EXPECT_EQ(f.Card().groups.nodes[0].text, QStringLiteral("Root"));
    EXPECT_EQ(f.Card().groups.nodes[13].text, QStringLiteral("File cifrati"));
    // The image list of the default tree must match the model's own defaults.
    EXPECT_EQ(f.Card().groups.ListBox11, GroupModel::DefaultImages());
    EXPECT_EQ(f.CardSt().Lab_mod, CardMode::New);
    // Lab_Opcl is set while the new card has never been written, and the save below clears it.
    EXPECT_TRUE(f.CardSt().Lab_Opcl);

    // The third argument places the entry in a group, and the reopened second record must still
    // report group 5.
    AddEntry(f.session, QStringLiteral("primo-segreto"), 3);
    AddEntry(f.session, QStringLiteral("secondo"), 5);
    const QString path = f.CardPath();
    // Queued before the save so the file dialog it raises returns this path instead of being
    // cancelled.
    f.answers << path;
    const int saveCount = WhileModal([&](QWidget* m) { FillSalva(m, QStringLiteral("chiave-giusta"), QStringLiteral("chiave-giusta"), 1); }, [&] { f.commands.SalvschedaExecute(); });
    // Exactly one modal, the key dialog, must come up during the save of a new card.
    ASSERT_EQ(saveCount, 1);
    ASSERT_EQ(f.requests.size(), 1);
    EXPECT_TRUE(f.requests[0].save);
    EXPECT_EQ(f.requests[0].title, QStringLiteral("Memorizza nuova scheda"));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(f.CardSt().Lab_path, path);
    EXPECT_EQ(f.CardSt().Lab_mod, CardMode::FromFile);
    EXPECT_FALSE(f.CardSt().Lab_Opcl);
    // A successful save shows nothing.
    EXPECT_TRUE(f.TakeMessages().isEmpty());

    f.commands.ChiudischedaExecute();
    EXPECT_TRUE(f.TakeMessages().isEmpty());  // nothing unsaved
    EXPECT_TRUE(f.Card().groups.nodes.isEmpty());
    EXPECT_TRUE(f.Card().records.isEmpty());
    EXPECT_TRUE(f.CardSt().Lab_path.isEmpty());
    // Closing empties the tree and the records, not just the path.
    EXPECT_EQ(f.CardSt().Lab_mod, CardMode::None);

    // A wrong key: the dialog says so, and the card stays closed.
    bool roundsCaption = false;
    f.answers << path;
    // The checks inside the callable run while the open dialog is still up, after the wrong key
    // has been submitted.
    WhileModal([&](QWidget* m) {
        FillApri(m, QStringLiteral("chiave-errata"));
        roundsCaption = static_cast<TFrmApri*>(m)->RoundsCaptionShown();
        // A refused key is cleared from the field and the dialog stays up for another try.
        EXPECT_TRUE(static_cast<TFrmApri*>(m)->Edit1()->text().isEmpty());
        EXPECT_TRUE(m->isVisible());
    }, [&] { f.commands.AprischedaExecute(); });
    // Read inside the callable and checked here, once the dialog has gone.
    EXPECT_TRUE(roundsCaption);
    EXPECT_EQ(f.TakeMessages(), QStringList({kMismatch}));
    EXPECT_TRUE(f.Card().groups.nodes.isEmpty());
    EXPECT_TRUE(f.state.Pan1);
    // An empty key.
    f.answers << path;
    WhileModal([&](QWidget* m) { FillApri(m, QString()); }, [&] { f.commands.AprischedaExecute(); });
    EXPECT_EQ(f.TakeMessages(), QStringList({kTypePassword}));
    EXPECT_TRUE(f.Card().groups.nodes.isEmpty());

    // The right key must recover everything written: the tree, both records in order, their clear
    // passwords and their groups.
    OpenWithKey(f, path, QStringLiteral("chiave-giusta"));
    EXPECT_TRUE(f.TakeMessages().isEmpty());
    ASSERT_EQ(f.Card().groups.Count(), 14);
    ASSERT_EQ(f.Card().records.size(), 2);
    EXPECT_EQ(ClearPassword(f.session, 0), QStringLiteral("primo-segreto"));
    EXPECT_EQ(ClearPassword(f.session, 1), QStringLiteral("secondo"));
    EXPECT_EQ(f.Card().records[1].GroupIndex(), 5);
    EXPECT_EQ(f.CardSt().Lab_Alg, CardCipher::Twofish);
    EXPECT_EQ(f.CardSt().Lab_path, path);
    EXPECT_EQ(f.CardSt().Lab_mod, CardMode::FromFile);
}

TEST(CardLifecycle, MasterKeyTable)
{
    // One row per key and confirmation pair, with the messages expected and whether a file must
    // appear.
    struct Case {
        const char* key;
        const char* confirm;
        QStringList messages;
        bool saved;
    };
    // Forty characters, one short of what the test types below.
    const QString k40 = QString(40, QLatin1Char('k'));
    const Case cases[] = {
        {"abcd", "abcd", {}, false},  // four characters: ignored without a word
        {"abcde", "abcde", {}, true},
        {"abcde", "abcdf", {kMismatch}, false},
        {"abcde", "", {kTypePassword}, false},
        {"", "abcde", {kTypePassword}, false},
    };
    // Each row gets its own fixture and new card, so the file check of one row can't see a file
    // another row wrote.
    for (const Case& c : cases) {
        CardUi f;
        f.commands.NuovaschedaExecute();
        f.answers << f.CardPath();
        bool stayedOpen = false;
        WhileModal([&](QWidget* m) {
            FillSalva(m, QString::fromLatin1(c.key), QString::fromLatin1(c.confirm));
            // Read right after submitting: a refused key leaves the dialog visible, an accepted
            // one closes it.
            stayedOpen = m->isVisible();
        }, [&] { f.commands.SalvschedaExecute(); });
        EXPECT_EQ(f.TakeMessages(), c.messages) << c.key << "/" << c.confirm;
        EXPECT_EQ(QFile::exists(f.CardPath()), c.saved) << c.key;
        EXPECT_EQ(stayedOpen, !c.saved) << c.key;
        // Only a saved row reaches the file dialog, which logs exactly one request.
        EXPECT_EQ(f.requests.size(), c.saved ? 1 : 0) << c.key;
    }
    // 40 characters are taken, the 41st is not, and the key works.
    CardUi f;
    f.commands.NuovaschedaExecute();
    f.answers << f.CardPath();
    int length = 0;
    WhileModal([&](QWidget* m) {
        auto* d = static_cast<TFrmSalva*>(m);
        // 41 characters are typed, but the field keeps only 40.
        Type(d->Edit1(), k40 + QStringLiteral("z"));
        length = static_cast<int>(d->Edit1()->text().size());
        Type(d->Edit3(), k40 + QStringLiteral("z"));
        QTest::mouseClick(d->SbOk(), Qt::LeftButton);
    }, [&] { f.commands.SalvschedaExecute(); });
    EXPECT_EQ(length, 40);
    ASSERT_TRUE(QFile::exists(f.CardPath()));
    f.commands.ChiudischedaExecute();
    // The reopen uses the 40 characters alone, so the stored key is the truncated one, not the 41
    // typed.
    OpenWithKey(f, f.CardPath(), k40);
    EXPECT_EQ(f.Card().groups.Count(), 14);
}

TEST(CardLifecycle, TabAfterTheConfirmationSubmits)
{
    CardUi f;
    f.commands.NuovaschedaExecute();
    f.answers << f.CardPath();
    WhileModal([&](QWidget* m) {
        auto* d = static_cast<TFrmSalva*>(m);
        // The template's rounds: archive + (password x standard) = 7000.
        EXPECT_EQ(m->findChild<QLabel*>(QStringLiteral("Label13"))->text(), QStringLiteral("3000 + (200 x 20)"));
        EXPECT_EQ(m->findChild<QLabel*>(QStringLiteral("Lab_round"))->text(), QStringLiteral("7000"));
        // The Tab reaches the stop only as a focus change inside the active window.
        m->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m));
        Type(d->Edit1(), QStringLiteral("tabulato"));
        Type(d->Edit3(), QStringLiteral("tabulato"));
        QTest::keyClick(d->Edit3(), Qt::Key_Tab);
        // QTRY_VERIFY polls because the dialog closes in response to the focus change, not at
        // once.
        QTRY_VERIFY(!m->isVisible());
    }, [&] { f.commands.SalvschedaExecute(); });
    EXPECT_TRUE(QFile::exists(f.CardPath()));
}

TEST(CardLifecycle, ChangedMasterKeyOpensTheCardAndTheOldOneNoLonger)
{
    CardUi f;
    const QString path = f.CardPath();
    // MakeSavedCard leaves the card open and saved under the old key with one record.
    MakeSavedCard(f, path, QStringLiteral("vecchia-chiave"), {QStringLiteral("pw1")});
    ASSERT_TRUE(QFile::exists(path));

    QString mode;
    WhileModal([&](QWidget* m) {
        // Label1 tells the dialog's mode, and a master key change must open it in mode "1".
        mode = static_cast<TFrmSalva*>(m)->Label1();
        FillSalva(m, QStringLiteral("nuova-chiave"), QStringLiteral("nuova-chiave"));
    }, [&] { ChangeMasterKey(f); });
    EXPECT_EQ(mode, QStringLiteral("1"));
    EXPECT_EQ(f.requests.size(), 1);  // no file dialog in change mode
    // A changed key alone counts as an unsaved change, so the plain save command below has
    // something to write.
    EXPECT_TRUE(f.session.IsModified());
    // No modal is expected here: the card already has a path and a key.
    f.commands.SalvschedaExecute();
    EXPECT_TRUE(f.TakeMessages().isEmpty());
    f.commands.ChiudischedaExecute();
    EXPECT_TRUE(f.TakeMessages().isEmpty());

    // After the rewrite the old key must be refused and leave no card shown.
    OpenWithKey(f, path, QStringLiteral("vecchia-chiave"));
    EXPECT_EQ(f.TakeMessages(), QStringList({kMismatch}));
    EXPECT_TRUE(f.Card().groups.nodes.isEmpty());
    OpenWithKey(f, path, QStringLiteral("nuova-chiave"));
    EXPECT_TRUE(f.TakeMessages().isEmpty());
    ASSERT_EQ(f.Card().records.size(), 1);
    EXPECT_EQ(ClearPassword(f.session, 0), QStringLiteral("pw1"));
}

TEST(CardLifecycle, OpenCommandAsksBeforeLeavingAChangedCard)
{
    CardUi f;
    const QString path = f.CardPath();
    MakeSavedCard(f, path, QStringLiteral("chiave-uno"), {QStringLiteral("a")});
    // An extra record plus the modified mark and an enabled save action are what make the open
    // command ask first.
    AddEntry(f.session, QStringLiteral("b"));
    f.session.MarkModified();
    f.services.EnableActions({ActionId::Salvscheda}, true);
    // Yes saves the card; f.answers stays empty, so the file dialog that follows is cancelled.
    f.box.answer = MessageBoxHost::Answer::Yes;
    // Yes saves the card, then the file dialog is cancelled: the card stays with its path.
    f.commands.AprischedaExecute();
    EXPECT_EQ(f.TakeMessages(), QStringList({QStringLiteral("Scheda modificata: memorizzare?")}));
    EXPECT_EQ(f.requests.last().title, QStringLiteral("Apre scheda"));
    // The open dialog starts in the Schede folder under the fixture's folder.
    EXPECT_EQ(f.requests.last().folder, f.Folder() + QStringLiteral("Schede/"));
    EXPECT_EQ(f.CardSt().Lab_path, path);
    EXPECT_EQ(f.Card().records.size(), 2);
    // The save cleared the modified mark before the file choice was cancelled.
    EXPECT_FALSE(f.session.IsModified());
    f.commands.ChiudischedaExecute();
    OpenWithKey(f, path, QStringLiteral("chiave-uno"));
    // Reopening shows that the saved file holds both records, the added one included.
    EXPECT_EQ(f.Card().records.size(), 2);
}

TEST(CardLifecycle, NewCardOverAChangedCardFromAFileAsksOnce)
{
    CardUi f;
    const QString path = f.CardPath();
    MakeSavedCard(f, path, QStringLiteral("chiave-uno"), {QStringLiteral("a")});
    // The file's bytes are kept to prove that answering No writes nothing.
    const QByteArray before = f.ReadFile(QStringLiteral("Banca.tlq"));
    f.session.MarkModified();
    f.services.EnableActions({ActionId::Salvscheda}, true);
    f.box.answer = MessageBoxHost::Answer::No;
    f.commands.NuovaschedaExecute();
    EXPECT_EQ(f.TakeMessages(), QStringList({QStringLiteral("Scheda modificata: memorizzare?")}));
    EXPECT_EQ(f.ReadFile(QStringLiteral("Banca.tlq")), before);
    // The new card replaced the changed one: default tree, no records, no path.
    EXPECT_EQ(f.Card().groups.Count(), 14);
    EXPECT_TRUE(f.Card().records.isEmpty());
    EXPECT_TRUE(f.CardSt().Lab_path.isEmpty());
    // An untouched new card gives way to the next without a question.
    f.commands.NuovaschedaExecute();
    EXPECT_TRUE(f.TakeMessages().isEmpty());
}

// Opening another card while a new card never saved is shown asks about it, untouched too,
// while the save command is enabled; No goes on to the file choice.
TEST(CardLifecycle, OpenOverANewCardNeverSavedAsksAboutIt)
{
    // Runs the same steps with the save action enabled and disabled, since only the enabled case
    // asks.
    for (const bool saveEnabled : {true, false}) {
        SCOPED_TRACE(saveEnabled);
        CardUi f;
        f.commands.NuovaschedaExecute();
        f.services.EnableActions({ActionId::Salvscheda}, saveEnabled);
        // Drains whatever the new card command showed, so only the open command's messages are
        // compared.
        f.TakeMessages();
        f.box.answer = MessageBoxHost::Answer::No;
        // Counted before the command so that exactly one more request proves No went on to the
        // file dialog.
        const qsizetype choices = f.requests.size();
        f.commands.AprischedaExecute();
        EXPECT_EQ(f.TakeMessages(),
                  saveEnabled ? QStringList({QStringLiteral("Creata una nuova scheda: memorizzare?")}) : QStringList());
        EXPECT_EQ(f.requests.size(), choices + 1);
    }
}

TEST(CardLifecycle, OpenDialogClosedAtOnceLeavesNoCard)
{
    CardUi f;
    MakeSavedCard(f, f.CardPath(), QStringLiteral("chiave-uno"), {QStringLiteral("a")});
    // The empty callable leaves the dialog unanswered, closing it without a key.
    const int wCount = WhileModal([](QWidget*) {}, [&] { f.services.showOpenDialog(0); });
    EXPECT_EQ(wCount, 1);
    EXPECT_TRUE(f.Card().groups.nodes.isEmpty());
    EXPECT_TRUE(f.CardSt().Lab_path.isEmpty());
    EXPECT_TRUE(f.state.Pan1);
    // The recent menu is rebuilt and offers the card saved before.
    EXPECT_EQ(f.RecentShown(), QStringList({f.CardPath()}));
}

TEST(CardLifecycle, SaveAsWritesACopyUnderTheNewNameAndKey)
{
    CardUi f;
    // The original card lives at "Uno" under its own key; save-as must leave that file as it was.
    MakeSavedCard(f, f.CardPath(QStringLiteral("Uno")), QStringLiteral("chiave-uno"), {QStringLiteral("a")});
    f.answers << f.CardPath(QStringLiteral("Due"));
    // No modal on the file side: the queued "Due" path answers the file dialog the save dialog
    // leads to.
    WhileModal([&](QWidget* m) { FillSalva(m, QStringLiteral("chiave-due"), QStringLiteral("chiave-due")); }, [&] { f.commands.SalvaconnomeExecute(); });
    EXPECT_EQ(f.CardSt().Lab_path, f.CardPath(QStringLiteral("Due")));
    f.commands.ChiudischedaExecute();
    // Both files open, each only with its own key and with the one record.
    OpenWithKey(f, f.CardPath(QStringLiteral("Uno")), QStringLiteral("chiave-uno"));
    EXPECT_EQ(f.Card().records.size(), 1);
    f.commands.ChiudischedaExecute();
    OpenWithKey(f, f.CardPath(QStringLiteral("Due")), QStringLiteral("chiave-due"));
    EXPECT_EQ(f.Card().records.size(), 1);
    EXPECT_TRUE(f.TakeMessages().isEmpty());
}

// ---------------------------------------------------------------- recent cards

TEST(CardRecent, TheCurrentCardIsNeverAnItemOfItsOwnSubmenu)
{
    CardUi f;
    // The card just saved is the open one and must be left out of its own submenu.
    MakeSavedCard(f, f.CardPath(QStringLiteral("Uno")), QStringLiteral("chiave-uno"), {});
    EXPECT_FALSE(f.RecentShown().contains(f.CardPath(QStringLiteral("Uno"))));
    f.commands.ChiudischedaExecute();
    MakeSavedCard(f, f.CardPath(QStringLiteral("Due")), QStringLiteral("chiave-due"), {});
    EXPECT_EQ(f.RecentShown(), QStringList({f.CardPath(QStringLiteral("Uno"))}));
    f.commands.ChiudischedaExecute();
    OpenWithKey(f, f.CardPath(QStringLiteral("Uno")), QStringLiteral("chiave-uno"));
    // Reopening "Uno" swaps the two: now only "Due" is offered.
    EXPECT_EQ(f.RecentShown(), QStringList({f.CardPath(QStringLiteral("Due"))}));
    // The configuration file is read from disk, so these checks see what was written, not what is
    // in memory.
    const QStringList lines = ConfigFile::ReadLines(f.Folder() + QStringLiteral("Norvella.ini"));
    EXPECT_EQ(lines[116], QStringLiteral("00 ") + f.CardPath(QStringLiteral("Uno")));
    EXPECT_EQ(lines[101], QStringLiteral("02 ") + f.CardPath(QStringLiteral("Uno")));
    EXPECT_EQ(lines[102], QStringLiteral("01 ") + f.CardPath(QStringLiteral("Due")));
}

TEST(CardRecent, TheSubmenuFollowsEveryChangeOfTheListAtOnce)
{
    CardUi f;
    // A new card saved and closed is offered at once.
    MakeSavedCard(f, f.CardPath(QStringLiteral("Uno")), QStringLiteral("chiave-uno"), {});
    f.commands.ChiudischedaExecute();
    // A card saved and closed must appear at once, without reopening the window.
    EXPECT_EQ(f.RecentShownOnOpening(), QStringList({f.CardPath(QStringLiteral("Uno"))}));
    MakeSavedCard(f, f.CardPath(QStringLiteral("Due")), QStringLiteral("chiave-due"), {});
    // With "Due" now open, only "Uno" is offered.
    EXPECT_EQ(f.RecentShownOnOpening(), QStringList({f.CardPath(QStringLiteral("Uno"))}));
    // A listed card whose file went is no longer offered, and the open card never is.
    ASSERT_TRUE(QFile::remove(f.CardPath(QStringLiteral("Uno"))));
    EXPECT_EQ(f.RecentShownOnOpening(), QStringList());
    // A card the list gained meanwhile (the configuration file rewritten) is offered.
    QFile::copy(f.CardPath(QStringLiteral("Due")), f.CardPath(QStringLiteral("Tre")));
    f.config.SetLine(103, RecentCards::Line(4, f.CardPath(QStringLiteral("Tre"))));
    f.config.Save();
    EXPECT_EQ(f.RecentShownOnOpening(), QStringList({f.CardPath(QStringLiteral("Tre"))}));
    f.commands.ChiudischedaExecute();
    // Once "Due" is closed it is offered again, beside "Tre", while "Uno" stays out because its
    // file is gone.
    EXPECT_EQ(f.RecentShownOnOpening(),
              QStringList({f.CardPath(QStringLiteral("Due")), f.CardPath(QStringLiteral("Tre"))}));
}

TEST(CardRecent, ChoosingAnItemWithUnsavedChangesSavesTheShownCardFirst)
{
    CardUi f;
    MakeSavedCard(f, f.CardPath(QStringLiteral("Uno")), QStringLiteral("chiave-uno"), {QStringLiteral("x")});
    f.commands.ChiudischedaExecute();
    MakeSavedCard(f, f.CardPath(QStringLiteral("Due")), QStringLiteral("chiave-due"), {QStringLiteral("y")});
    // An unsaved record on "Due" with an enabled save action makes choosing another card ask
    // first.
    AddEntry(f.session, QStringLiteral("z"));
    f.session.MarkModified();
    f.services.EnableActions({ActionId::Salvscheda}, true);
    f.box.answer = MessageBoxHost::Answer::Yes;
    ASSERT_EQ(f.RecentShown(), QStringList({f.CardPath(QStringLiteral("Uno"))}));
    // Yes saves "Due" first, then the open dialog for "Uno" takes its key.
    WhileModal([&](QWidget* m) { FillApri(m, QStringLiteral("chiave-uno")); }, [&] { f.ChooseRecent(f.CardPath(QStringLiteral("Uno"))); });
    EXPECT_EQ(f.TakeMessages(), QStringList({QStringLiteral("Scheda modificata: memorizzare?")}));
    EXPECT_EQ(f.CardSt().Lab_path, f.CardPath(QStringLiteral("Uno")));
    EXPECT_EQ(f.Card().records.size(), 1);
    f.commands.ChiudischedaExecute();
    OpenWithKey(f, f.CardPath(QStringLiteral("Due")), QStringLiteral("chiave-due"));
    // Reopening "Due" shows that the question's Yes wrote its added record.
    EXPECT_EQ(f.Card().records.size(), 2);
}

} // namespace

// A card whose text fails the reader's checks (here a cipher block appended to the file) is
// opened only when the user says so, and the file is never written back by the open.
TEST(CardLifecycle, ADamagedCardOpensOnlyWhenTheUserSaysSo)
{
    // The same damaged file, first declined and then opened anyway.
    for (const bool openAnyway : {false, true}) {
        SCOPED_TRACE(openAnyway ? "opened anyway" : "declined");
        CardUi f;
        const QString path = f.CardPath();
        MakeSavedCard(f, path, QStringLiteral("chiave-giusta"), {QStringLiteral("uno"), QStringLiteral("due")});
        f.commands.ChiudischedaExecute();
        // Drops the messages of the setup, so only the open's message is counted.
        f.TakeMessages();
        QByteArray damaged;
        {
            QFile file(path);
            // Appending 16 bytes to the end of the saved file is the damage; the scope closes and
            // flushes it before the read below.
            ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Append));
            file.write(QByteArray(16, 'A'));
        }
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // The damaged bytes are kept so the end of the loop can prove the open wrote nothing
            // back, in either answer.
            damaged = file.readAll();
        }
        f.box.answer = openAnyway ? MessageBoxHost::Answer::Yes : MessageBoxHost::Answer::No;
        OpenWithKey(f, path, QStringLiteral("chiave-giusta"));
        const QStringList texts = f.TakeMessages();
        ASSERT_EQ(texts.size(), 1) << qPrintable(texts.join(QLatin1Char('|')));
        EXPECT_TRUE(texts[0].startsWith(QStringLiteral("La scheda sembra danneggiata"))) << qPrintable(texts[0]);
        // Declining leaves no card shown; opening anyway loads both records in file mode.
        EXPECT_EQ(f.Card().records.size(), openAnyway ? 2 : 0);
        EXPECT_EQ(f.CardSt().Lab_mod, openAnyway ? CardMode::FromFile : CardMode::None);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), damaged);
    }
}

// A save over a card file the user made read-only is refused, and the message names the file
// and the cause; a card of another mode keeps it through a save.
TEST(CardLifecycle, ASaveOverAReadOnlyCardIsRefusedAndSaysWhy)
{
    CardUi f;
    const QString path = f.CardPath();
    MakeSavedCard(f, path, QStringLiteral("chiave-giusta"), {QStringLiteral("uno")});
    f.TakeMessages();
    const QByteArray encoded = QFile::encodeName(path);
    // 0400 lets the owner only read; 0640 lets the owner write too.
    for (const mode_t mode : {mode_t(0400), mode_t(0640)}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(encoded.constData(), mode), 0);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        // Each pass adds an entry and marks the card modified, so the save has something to write.
        AddEntry(f.session, QStringLiteral("altra"));
        f.session.MarkModified();
        f.commands.SalvschedaExecute();
        struct stat info {};
        ASSERT_EQ(::stat(encoded.constData(), &info), 0);
        // Masking with 07777 keeps the permission bits alone, which must be exactly the mode set
        // before the save.
        EXPECT_EQ(info.st_mode & 07777, mode);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const bool readOnly = mode == 0400;
        // A refused save leaves the bytes as they were and the card still modified; an allowed one
        // changes them and clears the mark.
        EXPECT_EQ(file.readAll() == before, readOnly);
        EXPECT_EQ(f.session.IsModified(), readOnly);
        const QStringList texts = f.TakeMessages();
        if (readOnly)
            EXPECT_EQ(texts, QStringList({f.language.Row(647) + QStringLiteral("!\n") + path
                                          + QStringLiteral(": il file è in sola lettura")}));
        else
            EXPECT_TRUE(texts.isEmpty()) << qPrintable(texts.join(QLatin1Char('|')));
    }
}

// The save command with its trigger on renews the key once, on the worker: the save joins the
// run the command starts, waits for it as for the key rounds (the window paints meanwhile) and
// writes the records it puts in place. The card reopens with every password under the key held.
TEST(CardLifecycle, TheSaveCommandRenewsTheKeyOnceOnTheWorker)
{
    CardUi f;
    const QString path = f.CardPath();
    QStringList passwords;
    // 300 records, each with a distinct password, checked one by one after the reopen.
    for (int i = 0; i < 300; ++i)
        passwords << QStringLiteral("segreto-%1").arg(i);
    MakeSavedCard(f, path, QStringLiteral("chiave-giusta"), passwords);
    ASSERT_EQ(f.CardSt().Lab_path, path);
    // Turns on the setting that makes the save command renew the key.
    f.settings.Lab_ev7 = true;
    f.session.MarkModified();
    QList<bool> renewing; // for each wait: whether the key's renewal was what it waited for
    // Replaces the wait the session uses for the worker: it records whether a renewal is running,
    // then spins until the work is done.
    f.session.SetWorkerWait([&](const std::function<bool()>& finished) {
        renewing << f.session.ReencryptionRunning();
        while (!finished())
            QThread::yieldCurrentThread();
    });
    const int counted = f.session.Keys().reencryptionCount;
    const QString keyBefore = f.session.Keys().WrappedSessionKey;

    f.commands.SalvschedaExecute();
    // The hook is cleared so the close and reopen below add nothing to renewing.
    f.session.SetWorkerWait({});
    // Two waits: the first during the key renewal, the second not.
    EXPECT_EQ(renewing, (QList<bool>{true, false}));
    // The renewal counter rises by exactly one, so the key was renewed once, not twice.
    EXPECT_EQ(f.session.Keys().reencryptionCount, counted + 1);
    EXPECT_NE(f.session.Keys().WrappedSessionKey, keyBefore);
    EXPECT_FALSE(f.session.IsModified());
    EXPECT_TRUE(f.TakeMessages().isEmpty());

    const QString keyHeld = f.session.Keys().WrappedSessionKey;
    f.commands.ChiudischedaExecute();
    OpenWithKey(f, path, QStringLiteral("chiave-giusta"));
    // The reopened card holds the wrapped key that the save put in place.
    EXPECT_EQ(f.session.Keys().WrappedSessionKey, keyHeld);
    ASSERT_EQ(f.Card().records.size(), passwords.size());
    for (int i = 0; i < passwords.size(); ++i)
        ASSERT_EQ(ClearPassword(f.session, i), passwords.at(i)) << i;
}
