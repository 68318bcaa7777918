#include "cardui_fixture.h"

#include "app/configfile.h"
#include "card/sessionkeys.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

namespace {

const QString kMismatch = QStringLiteral("La password non corrisponde!");
const QString kChanged = QStringLiteral("Scheda modificata: memorizzare?");
const QString kNewCard = QStringLiteral("Creata una nuova scheda: memorizzare?");

TEST(CardMends, ACancelledSaveAsLeavesTheMasterKeyOfTheNextSave)
{
    CardUi f;
    TFrmMain& main = f.Main();
    const QString path = f.CardPath();
    MakeSavedCard(f, path, QStringLiteral("chiave-vera"), {QStringLiteral("pw")});
    bool stayedOpen = false;
    WhileModal([&](QWidget* m) {
        FillSalva(m, QStringLiteral("altra-chiave"), QStringLiteral("altra-chiave"));  // file dialog cancelled
        stayedOpen = m->isVisible();
    }, [&] { main.Action(ActionId::Salvaconnome)->trigger(); });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(main.CardSt().Lab_path, path);
    ASSERT_TRUE(main.CardCmds().SaveCard());
    main.CardCmds().ChiudischedaExecute();
    OpenWithKey(f, path, QStringLiteral("altra-chiave"));
    EXPECT_EQ(f.TakeMessages(), QStringList({kMismatch}));
    OpenWithKey(f, path, QStringLiteral("chiave-vera"));
    EXPECT_EQ(main.Card().records.size(), 1);
}

TEST(CardMends, AChangedMasterKeyIsNotLostByCloseOrLock)
{
    CardUi f;
    TFrmMain& main = f.Main();
    const QString path = f.CardPath();
    MakeSavedCard(f, path, QStringLiteral("chiave-vera"), {QStringLiteral("pw")});
    WhileModal([&](QWidget* m) { FillSalva(m, QStringLiteral("chiave-nuova"), QStringLiteral("chiave-nuova")); }, [&] { main.CambiamasterExecute(); });
    // Lock and unlock: the save command comes back with the change.
    main.Lock().BloccoscheExecute();
    ASSERT_TRUE(main.Session().IsLocked());
    EXPECT_FALSE(main.Action(ActionId::Salvscheda)->isEnabled());
    {
        WhileModal([&](QWidget* m) { FillApri(m, QStringLiteral("chiave-nuova")); }, [&] { main.Lock().BloccoscheExecute(); });
    }
    ASSERT_FALSE(main.Session().IsLocked());
    EXPECT_TRUE(main.Action(ActionId::Salvscheda)->isEnabled());
    // Closing asks; Yes writes the card under the new key.
    f.box.answer = MessageBoxHost::Answer::Yes;
    main.Action(ActionId::Chiudischeda)->trigger();
    EXPECT_EQ(f.TakeMessages(), QStringList({kChanged}));
    OpenWithKey(f, path, QStringLiteral("chiave-nuova"));
    EXPECT_TRUE(f.TakeMessages().isEmpty());
    EXPECT_EQ(main.Card().records.size(), 1);
}

TEST(CardMends, ClosingAChangedCardAsksAndNoDropsTheChanges)
{
    CardUi f;
    TFrmMain& main = f.Main();
    const QString path = f.CardPath();
    MakeSavedCard(f, path, QStringLiteral("chiave-vera"), {QStringLiteral("pw")});
    AddEntry(main, QStringLiteral("in più"));
    main.Session().MarkModified();
    f.box.answer = MessageBoxHost::Answer::No;
    main.CardCmds().ChiudischedaExecute();
    EXPECT_EQ(f.TakeMessages(), QStringList({kChanged}));
    EXPECT_TRUE(main.Card().groups.nodes.isEmpty());
    OpenWithKey(f, path, QStringLiteral("chiave-vera"));
    EXPECT_EQ(main.Card().records.size(), 1);
}

TEST(CardMends, ANewCardOverAnUnsavedNewCardAsks)
{
    CardUi f;
    TFrmMain& main = f.Main();
    main.CardCmds().NuovaschedaExecute();
    AddEntry(main, QStringLiteral("importante"));
    // Yes with the file dialog cancelled: the first card stays.
    f.box.answer = MessageBoxHost::Answer::Yes;
    {
        const int wCount = WhileModal([&](QWidget* m) { FillSalva(m, QStringLiteral("chiave-uno"), QStringLiteral("chiave-uno")); }, [&] { main.Action(ActionId::Nuovascheda)->trigger(); });
        EXPECT_EQ(wCount, 1);
    }
    EXPECT_EQ(f.TakeMessages(), QStringList({kNewCard}));
    EXPECT_EQ(main.Card().records.size(), 1);
    // Yes with a file: the first card is saved, then the new one starts.
    f.answers << f.CardPath();
    {
        WhileModal([&](QWidget* m) { FillSalva(m, QStringLiteral("chiave-uno"), QStringLiteral("chiave-uno")); }, [&] { main.Action(ActionId::Nuovascheda)->trigger(); });
    }
    EXPECT_TRUE(QFile::exists(f.CardPath()));
    EXPECT_TRUE(main.Card().records.isEmpty());
    EXPECT_TRUE(main.CardSt().Lab_Opcl);
    // No drops it.
    AddEntry(main, QStringLiteral("effimero"));
    f.TakeMessages();
    f.box.answer = MessageBoxHost::Answer::No;
    main.Action(ActionId::Nuovascheda)->trigger();
    EXPECT_EQ(f.TakeMessages(), QStringList({kNewCard}));
    EXPECT_TRUE(main.Card().records.isEmpty());
}

TEST(CardMends, ACancelledUnlockKeepsTheLockedCardsPath)
{
    CardUi f;
    TFrmMain& main = f.Main();
    const QString path = f.CardPath();
    MakeSavedCard(f, path, QStringLiteral("chiave-vera"), {QStringLiteral("pw")});
    main.Lock().BloccoscheExecute();
    {
        const int cancelCount = WhileModal([](QWidget*) {}, [&] { main.Lock().BloccoscheExecute(); });
        EXPECT_EQ(cancelCount, 1);
    }
    EXPECT_TRUE(main.Session().IsLocked());
    EXPECT_EQ(main.CardSt().Lab_path, path);
    {
        WhileModal([&](QWidget* m) { FillApri(m, QStringLiteral("chiave-vera")); }, [&] { main.Lock().BloccoscheExecute(); });
    }
    EXPECT_FALSE(main.Session().IsLocked());
    EXPECT_EQ(main.CardSt().Lab_path, path);
    EXPECT_TRUE(main.CardCmds().SaveCard());
}

TEST(CardMends, AnotherCardOpenedOverALockedOneIsReadFirst)
{
    CardUi f;
    TFrmMain& main = f.Main();
    MakeSavedCard(f, f.CardPath(QStringLiteral("Altra")), QStringLiteral("chiave-altra"), {QStringLiteral("o")});
    main.CardCmds().ChiudischedaExecute();
    MakeSavedCard(f, f.CardPath(QStringLiteral("Bloccata")), QStringLiteral("chiave-vera"), {QStringLiteral("pw")});
    AddEntry(main, QStringLiteral("non salvata"));
    main.Session().MarkModified();
    main.Lock().BloccoscheExecute();
    ASSERT_TRUE(main.Session().IsLocked());
    ASSERT_EQ(main.Recent().VisibleItems(), QStringList({f.CardPath(QStringLiteral("Altra"))}));

    // A wrong key for the chosen card leaves the locked card as it was.
    {
        WhileModal([&](QWidget* m) { FillApri(m, QStringLiteral("sbagliata")); }, [&] { ChooseRecent(main, f.CardPath(QStringLiteral("Altra"))); });
    }
    EXPECT_EQ(f.TakeMessages(), QStringList({kMismatch}));
    EXPECT_TRUE(main.Session().IsLocked());
    EXPECT_EQ(main.Card().records.size(), 2);
    EXPECT_EQ(main.CardSt().Lab_path, f.CardPath(QStringLiteral("Bloccata")));
    {
        WhileModal([&](QWidget* m) { FillApri(m, QStringLiteral("chiave-vera")); }, [&] { main.Lock().BloccoscheExecute(); });
    }
    ASSERT_FALSE(main.Session().IsLocked());
    EXPECT_EQ(ClearPassword(main, 1), QStringLiteral("non salvata"));

    // The right key: the locked card's changes are offered for saving, then it goes.
    main.Lock().BloccoscheExecute();
    f.box.answer = MessageBoxHost::Answer::Yes;
    {
        WhileModal([&](QWidget* m) { FillApri(m, QStringLiteral("chiave-altra")); }, [&] { ChooseRecent(main, f.CardPath(QStringLiteral("Altra"))); });
    }
    EXPECT_EQ(f.TakeMessages(), QStringList({kChanged}));
    EXPECT_FALSE(main.Session().IsLocked());
    EXPECT_FALSE(main.State().Pan1);
    EXPECT_EQ(main.CardSt().Lab_path, f.CardPath(QStringLiteral("Altra")));
    ASSERT_EQ(main.Card().records.size(), 1);
    EXPECT_EQ(ClearPassword(main, 0), QStringLiteral("o"));
    main.CardCmds().ChiudischedaExecute();
    OpenWithKey(f, f.CardPath(QStringLiteral("Bloccata")), QStringLiteral("chiave-vera"));
    EXPECT_EQ(main.Card().records.size(), 2);
}

TEST(CardMends, AnUnlockThatCannotBeCheckedIsReported)
{
    CardUi f;
    TFrmMain& main = f.Main();
    MakeSavedCard(f, f.CardPath(), QStringLiteral("chiave-vera"), {QStringLiteral("pw")});
    main.Lock().BloccoscheExecute();
    main.Keys().WrappedMasterPassphrase = QStringLiteral("AAAAdanneggiata==");
    WhileModal([&](QWidget* m) { FillApri(m, QStringLiteral("chiave-vera")); }, [&] { main.Lock().BloccoscheExecute(); });
    EXPECT_EQ(f.TakeMessages(), QStringList({QStringLiteral("Impossibile esegure questa operazione!")}));
    EXPECT_TRUE(main.Session().IsLocked());
    EXPECT_TRUE(main.State().Pan1);
}

TEST(CardMends, ACardWithoutEntriesIsLockedLikeAnyOther)
{
    CardUi f;
    TFrmMain& main = f.Main();
    MakeSavedCard(f, f.CardPath(), QStringLiteral("chiave-vera"), {});
    ASSERT_FALSE(main.CardHasEntries());
    main.Action(ActionId::Bloccosche)->trigger();
    EXPECT_TRUE(main.Session().IsLocked());
    EXPECT_TRUE(main.State().Pan1);
    EXPECT_FALSE(main.Action(ActionId::Chiudischeda)->isEnabled());
    EXPECT_EQ(main.State().TrayIcon1.Icon, 18);
}

TEST(CardMends, AMissingOrForeignFileIsRefusedAloudAndThePathKept)
{
    CardUi f;
    TFrmMain& main = f.Main();
    const QString path = f.CardPath();
    MakeSavedCard(f, path, QStringLiteral("chiave-vera"), {});
    QFile other(f.Folder() + QStringLiteral("nota.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    for (const QString& chosen : {f.Folder() + QStringLiteral("nota.txt"), f.CardPath(QStringLiteral("Sparita"))}) {
        f.answers << qPrintable(chosen);
        const int wCount = WhileModal([](QWidget*) {}, [&] { main.Action(ActionId::Aprischeda)->trigger(); });
        EXPECT_EQ(wCount, 0) << qPrintable(chosen);
        EXPECT_EQ(f.TakeMessages(), QStringList({QStringLiteral("Impossibile aprire il file!")})) << qPrintable(chosen);
        EXPECT_EQ(main.CardSt().Lab_path, path) << qPrintable(chosen);
        EXPECT_EQ(main.Card().groups.Count(), 14) << qPrintable(chosen);
    }
}

TEST(CardMends, TheOpenDialogClearsAValueWaitingOnTheClipboard)
{
    CardUi f;
    TFrmMain& main = f.Main();
    main.CardCmds().NuovaschedaExecute();
    AddEntry(main, QStringLiteral("s3cret"));
    main.RefreshCardViews();
    ClickNode(main, 1);
    ClickRow(main, 0);
    main.Action(ActionId::Clipbo)->trigger();
    ASSERT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("s3cret"));
    ASSERT_TRUE(main.Timer(2)->isActive());
    f.box.answer = MessageBoxHost::Answer::No; // the new card is not kept
    WhileModal([](QWidget*) {}, [&] { main.ShowOpenDialog(); });
    EXPECT_FALSE(main.Timer(2)->isActive());
    EXPECT_FALSE(main.Workspace().Clipboard().Abil_clip());
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
    // Text that is not ours stays.
    QGuiApplication::clipboard()->setText(QStringLiteral("dell'utente"));
    WhileModal([](QWidget*) {}, [&] { main.ShowOpenDialog(); });
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("dell'utente"));
}

TEST(CardMends, CapsLockIsShownInTheKeyFields)
{
    CardUi f;
    bool caps = true;
    f.app->capsLockOn = [&] { return caps; };
    QStringList warnings;
    const int wCount = WhileModal([&](QWidget* m) {
        auto* salva = qobject_cast<TFrmSalva*>(m);
        auto* apri = qobject_cast<TFrmApri*>(m);
        QLabel* label = salva ? salva->CapsWarning() : apri->CapsWarning();
        warnings << (label->isVisible() ? label->text() : QString());
    }, [&] {
        f.Main().ShowNewCardDialog();
        f.Main().ShowOpenDialog();
        caps = false;
        f.Main().ShowOpenDialog();
    });
    EXPECT_EQ(wCount, 3);
    ASSERT_EQ(warnings.size(), 3);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("Caps Lock")));
    EXPECT_EQ(warnings[1], warnings[0]);
    EXPECT_TRUE(warnings[2].isEmpty());
}

TEST(CardMends, RecentListTroubleNeverTurnsASaveIntoAnError)
{
    CardUi f;
    TFrmMain& main = f.Main();
    QFile listed(f.CardPath(QStringLiteral("Vecchia")));
    ASSERT_TRUE(listed.open(QIODevice::WriteOnly));
    listed.close();
    main.Config().SetLine(101, QStringLiteral("xx ") + f.CardPath(QStringLiteral("Vecchia")));
    main.Config().SetLine(117, QStringLiteral("zz NorvellaRecentListCount"));
    main.Config().Save();
    MakeSavedCard(f, f.CardPath(), QStringLiteral("chiave-vera"), {});
    EXPECT_TRUE(f.TakeMessages().isEmpty());
    EXPECT_EQ(main.CardSt().Lab_path, f.CardPath());
    const QStringList lines = ConfigFile::ReadLines(f.Folder() + QStringLiteral("Norvella.ini"));
    EXPECT_EQ(lines[101], QStringLiteral("01 ") + f.CardPath());
    EXPECT_EQ(lines[116], QStringLiteral("00 ") + f.CardPath());
}

} // namespace
