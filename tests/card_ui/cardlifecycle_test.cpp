#include "cardui_fixture.h"

#include "app/configfile.h"
#include "card/sessionkeys.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>

namespace {

const QString kTypePassword = QStringLiteral("Digitare la password!");
const QString kMismatch = QStringLiteral("La password non corrisponde!");

TEST(CardLifecycle, NewCardSavedClosedAndOpenedAgain)
{
    CardUi f;
    TFrmMain& main = f.Main();
    main.Action(ActionId::Nuovascheda)->trigger();
    // The default tree: the root with thirteen groups.
    ASSERT_EQ(main.Card().groups.Count(), 14);
    EXPECT_EQ(main.Card().groups.nodes[0].text, QStringLiteral("Root"));
    EXPECT_EQ(main.Card().groups.nodes[13].text, QStringLiteral("File cifrati"));
    EXPECT_EQ(main.Card().groups.ListBox11, GroupModel::DefaultImages());
    EXPECT_EQ(main.Layout().Tw2->topLevelItemCount(), 1);
    EXPECT_EQ(main.Layout().Tw2->topLevelItem(0)->childCount(), 13);
    EXPECT_EQ(main.Layout().Lab_pass->text(), QStringLiteral("Password: 0"));
    EXPECT_EQ(main.CardSt().Lab_mod, 1);
    EXPECT_TRUE(main.CardSt().Lab_Opcl);
    EXPECT_FALSE(main.State().Pan1);
    EXPECT_TRUE(main.Action(ActionId::Salvscheda)->isEnabled());
    EXPECT_FALSE(main.Action(ActionId::Bloccosche)->isEnabled());

    AddEntry(main, QStringLiteral("primo-segreto"), 3);
    AddEntry(main, QStringLiteral("secondo"), 5);
    const QString path = f.CardPath();
    f.answers << path;
    const int saveCount = WhileModal([&](QWidget* m) { FillSalva(m, QStringLiteral("chiave-giusta"), QStringLiteral("chiave-giusta"), 1); }, [&] { main.Action(ActionId::Salvscheda)->trigger(); });
    ASSERT_EQ(saveCount, 1);
    ASSERT_EQ(f.requests.size(), 1);
    EXPECT_TRUE(f.requests[0].save);
    EXPECT_EQ(f.requests[0].title, QStringLiteral("Memorizza nuova scheda"));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(main.CardSt().Lab_path, path);
    EXPECT_EQ(main.CardSt().Lab_mod, 2);
    EXPECT_FALSE(main.CardSt().Lab_Opcl);
    EXPECT_FALSE(main.Action(ActionId::Salvscheda)->isEnabled());
    EXPECT_TRUE(main.Action(ActionId::Bloccosche)->isEnabled());
    EXPECT_TRUE(f.TakeMessages().isEmpty());

    main.Action(ActionId::Chiudischeda)->trigger();
    EXPECT_TRUE(f.TakeMessages().isEmpty());  // nothing unsaved
    EXPECT_TRUE(main.Card().groups.nodes.isEmpty());
    EXPECT_TRUE(main.Card().records.isEmpty());
    EXPECT_TRUE(main.CardSt().Lab_path.isEmpty());
    EXPECT_EQ(main.CardSt().Lab_mod, 0);
    EXPECT_TRUE(main.State().Pan1);
    EXPECT_FALSE(main.Action(ActionId::Chiudischeda)->isEnabled());

    // A wrong key: the dialog says so, and the card stays closed.
    bool roundsCaption = false;
    f.answers << path;
    WhileModal([&](QWidget* m) {
        FillApri(m, QStringLiteral("chiave-errata"));
        roundsCaption = static_cast<TFrmApri*>(m)->RoundsCaptionShown();
        EXPECT_TRUE(static_cast<TFrmApri*>(m)->Edit1()->text().isEmpty());
        EXPECT_TRUE(m->isVisible());
    }, [&] { main.Action(ActionId::Aprischeda)->trigger(); });
    EXPECT_TRUE(roundsCaption);
    EXPECT_EQ(f.TakeMessages(), QStringList({kMismatch}));
    EXPECT_TRUE(main.Card().groups.nodes.isEmpty());
    EXPECT_TRUE(main.State().Pan1);
    // An empty key.
    f.answers << path;
    WhileModal([&](QWidget* m) { FillApri(m, QString()); }, [&] { main.Action(ActionId::Aprischeda)->trigger(); });
    EXPECT_EQ(f.TakeMessages(), QStringList({kTypePassword}));
    EXPECT_TRUE(main.Card().groups.nodes.isEmpty());

    OpenWithKey(f, path, QStringLiteral("chiave-giusta"));
    EXPECT_TRUE(f.TakeMessages().isEmpty());
    ASSERT_EQ(main.Card().groups.Count(), 14);
    ASSERT_EQ(main.Card().records.size(), 2);
    EXPECT_EQ(ClearPassword(main, 0), QStringLiteral("primo-segreto"));
    EXPECT_EQ(ClearPassword(main, 1), QStringLiteral("secondo"));
    EXPECT_EQ(main.Card().records[1].GroupIndex(), 5);
    EXPECT_EQ(main.CardSt().Lab_Alg, 1);
    EXPECT_EQ(main.CardSt().Lab_path, path);
    EXPECT_EQ(main.CardSt().Lab_mod, 2);
    EXPECT_FALSE(main.State().Pan1);
    EXPECT_FALSE(main.State().Pan3);
    EXPECT_EQ(main.Layout().Lab_pass->text(), QStringLiteral("Password: 2"));
    EXPECT_TRUE(main.Timer(3)->isActive());
    EXPECT_TRUE(main.Action(ActionId::Bloccosche)->isEnabled());
    EXPECT_TRUE(main.Action(ActionId::Cambiamaster)->isEnabled());
    EXPECT_FALSE(main.Action(ActionId::Salvscheda)->isEnabled());
    EXPECT_EQ(main.Layout().Tw2->topLevelItemCount(), 1);
}

TEST(CardLifecycle, MasterKeyTable)
{
    struct Case {
        const char* key;
        const char* confirm;
        QStringList messages;
        bool saved;
    };
    const QString k40 = QString(40, QLatin1Char('k'));
    const Case cases[] = {
        {"abcd", "abcd", {}, false},  // four characters: ignored without a word
        {"abcde", "abcde", {}, true},
        {"abcde", "abcdf", {kMismatch}, false},
        {"abcde", "", {kTypePassword}, false},
        {"", "abcde", {kTypePassword}, false},
    };
    for (const Case& c : cases) {
        CardUi f;
        f.Main().CardCmds().NuovaschedaExecute();
        f.answers << f.CardPath();
        bool stayedOpen = false;
        WhileModal([&](QWidget* m) {
            FillSalva(m, QString::fromLatin1(c.key), QString::fromLatin1(c.confirm));
            stayedOpen = m->isVisible();
        }, [&] { f.Main().CardCmds().SalvschedaExecute(); });
        EXPECT_EQ(f.TakeMessages(), c.messages) << c.key << "/" << c.confirm;
        EXPECT_EQ(QFile::exists(f.CardPath()), c.saved) << c.key;
        EXPECT_EQ(stayedOpen, !c.saved) << c.key;
        EXPECT_EQ(f.requests.size(), c.saved ? 1 : 0) << c.key;
    }
    // 40 characters are taken, the 41st is not, and the key works.
    CardUi f;
    f.Main().CardCmds().NuovaschedaExecute();
    f.answers << f.CardPath();
    int length = 0;
    WhileModal([&](QWidget* m) {
        auto* d = static_cast<TFrmSalva*>(m);
        Type(d->Edit1(), k40 + QStringLiteral("z"));
        length = static_cast<int>(d->Edit1()->text().size());
        Type(d->Edit3(), k40 + QStringLiteral("z"));
        QTest::mouseClick(d->SbOk(), Qt::LeftButton);
    }, [&] { f.Main().CardCmds().SalvschedaExecute(); });
    EXPECT_EQ(length, 40);
    ASSERT_TRUE(QFile::exists(f.CardPath()));
    f.Main().CardCmds().ChiudischedaExecute();
    OpenWithKey(f, f.CardPath(), k40);
    EXPECT_EQ(f.Main().Card().groups.Count(), 14);
}

TEST(CardLifecycle, TabAfterTheConfirmationSubmits)
{
    CardUi f;
    f.Main().CardCmds().NuovaschedaExecute();
    f.answers << f.CardPath();
    WhileModal([&](QWidget* m) {
        auto* d = static_cast<TFrmSalva*>(m);
        // The template's rounds: archive + (password x standard) = 7000.
        EXPECT_EQ(m->findChild<QLabel*>(QStringLiteral("Label13"))->text(), QStringLiteral("3000 + (200 x 20)"));
        EXPECT_EQ(m->findChild<QLabel*>(QStringLiteral("Lab_round"))->text(), QStringLiteral("7000"));
        m->activateWindow();
        Type(d->Edit1(), QStringLiteral("tabulato"));
        Type(d->Edit3(), QStringLiteral("tabulato"));
        QTest::keyClick(d->Edit3(), Qt::Key_Tab);
        QTRY_VERIFY(!m->isVisible());
    }, [&] { f.Main().CardCmds().SalvschedaExecute(); });
    EXPECT_TRUE(QFile::exists(f.CardPath()));
}

TEST(CardLifecycle, ChangedMasterKeyOpensTheCardAndTheOldOneNoLonger)
{
    CardUi f;
    TFrmMain& main = f.Main();
    const QString path = f.CardPath();
    MakeSavedCard(f, path, QStringLiteral("vecchia-chiave"), {QStringLiteral("pw1")});
    ASSERT_TRUE(QFile::exists(path));

    QString mode;
    WhileModal([&](QWidget* m) {
        mode = static_cast<TFrmSalva*>(m)->Label1();
        FillSalva(m, QStringLiteral("nuova-chiave"), QStringLiteral("nuova-chiave"));
    }, [&] { main.Action(ActionId::Cambiamaster)->trigger(); });
    EXPECT_EQ(mode, QStringLiteral("1"));
    EXPECT_EQ(f.requests.size(), 1);  // no file dialog in change mode
    EXPECT_TRUE(main.Action(ActionId::Salvscheda)->isEnabled());
    EXPECT_TRUE(main.Session().IsModified());
    main.Action(ActionId::Salvscheda)->trigger();
    EXPECT_TRUE(f.TakeMessages().isEmpty());
    main.CardCmds().ChiudischedaExecute();
    EXPECT_TRUE(f.TakeMessages().isEmpty());

    OpenWithKey(f, path, QStringLiteral("vecchia-chiave"));
    EXPECT_EQ(f.TakeMessages(), QStringList({kMismatch}));
    EXPECT_TRUE(main.Card().groups.nodes.isEmpty());
    OpenWithKey(f, path, QStringLiteral("nuova-chiave"));
    EXPECT_TRUE(f.TakeMessages().isEmpty());
    ASSERT_EQ(main.Card().records.size(), 1);
    EXPECT_EQ(ClearPassword(main, 0), QStringLiteral("pw1"));
}

TEST(CardLifecycle, OpenCommandAsksBeforeLeavingAChangedCard)
{
    CardUi f;
    TFrmMain& main = f.Main();
    const QString path = f.CardPath();
    MakeSavedCard(f, path, QStringLiteral("chiave-uno"), {QStringLiteral("a")});
    AddEntry(main, QStringLiteral("b"));
    main.Session().MarkModified();
    main.EnableActions({ActionId::Salvscheda}, true);
    f.box.answer = MessageBoxHost::Answer::Yes;
    // Yes saves the card, then the file dialog is cancelled: the card stays with its path.
    main.Action(ActionId::Aprischeda)->trigger();
    EXPECT_EQ(f.TakeMessages(), QStringList({QStringLiteral("Scheda modificata: memorizzare?")}));
    EXPECT_EQ(f.requests.last().title, QStringLiteral("Apre scheda"));
    EXPECT_EQ(f.requests.last().folder, f.Folder() + QStringLiteral("Schede/"));
    EXPECT_EQ(main.CardSt().Lab_path, path);
    EXPECT_EQ(main.Card().records.size(), 2);
    EXPECT_FALSE(main.Session().IsModified());
    main.CardCmds().ChiudischedaExecute();
    OpenWithKey(f, path, QStringLiteral("chiave-uno"));
    EXPECT_EQ(main.Card().records.size(), 2);
}

TEST(CardLifecycle, NewCardOverAChangedCardFromAFileAsksOnce)
{
    CardUi f;
    TFrmMain& main = f.Main();
    const QString path = f.CardPath();
    MakeSavedCard(f, path, QStringLiteral("chiave-uno"), {QStringLiteral("a")});
    const QByteArray before = f.ReadFile(QStringLiteral("Banca.tlq"));
    main.Session().MarkModified();
    main.EnableActions({ActionId::Salvscheda}, true);
    f.box.answer = MessageBoxHost::Answer::No;
    main.Action(ActionId::Nuovascheda)->trigger();
    EXPECT_EQ(f.TakeMessages(), QStringList({QStringLiteral("Scheda modificata: memorizzare?")}));
    EXPECT_EQ(f.ReadFile(QStringLiteral("Banca.tlq")), before);
    EXPECT_EQ(main.Card().groups.Count(), 14);
    EXPECT_TRUE(main.Card().records.isEmpty());
    EXPECT_TRUE(main.CardSt().Lab_path.isEmpty());
    // An untouched new card gives way to the next without a question.
    main.Action(ActionId::Nuovascheda)->trigger();
    EXPECT_TRUE(f.TakeMessages().isEmpty());
}

TEST(CardLifecycle, OpenDialogClosedAtOnceLeavesNoCard)
{
    CardUi f;
    TFrmMain& main = f.Main();
    MakeSavedCard(f, f.CardPath(), QStringLiteral("chiave-uno"), {QStringLiteral("a")});
    const int wCount = WhileModal([](QWidget*) {}, [&] { main.ShowOpenDialog(); });
    EXPECT_EQ(wCount, 1);
    EXPECT_TRUE(main.Card().groups.nodes.isEmpty());
    EXPECT_TRUE(main.CardSt().Lab_path.isEmpty());
    EXPECT_TRUE(main.State().Pan1);
    // The recent menu is rebuilt and offers the card saved before.
    EXPECT_EQ(main.Recent().VisibleItems(), QStringList({f.CardPath()}));
}

TEST(CardLifecycle, SaveAsWritesACopyUnderTheNewNameAndKey)
{
    CardUi f;
    TFrmMain& main = f.Main();
    MakeSavedCard(f, f.CardPath(QStringLiteral("Uno")), QStringLiteral("chiave-uno"), {QStringLiteral("a")});
    f.answers << f.CardPath(QStringLiteral("Due"));
    WhileModal([&](QWidget* m) { FillSalva(m, QStringLiteral("chiave-due"), QStringLiteral("chiave-due")); }, [&] { main.Action(ActionId::Salvaconnome)->trigger(); });
    EXPECT_EQ(main.CardSt().Lab_path, f.CardPath(QStringLiteral("Due")));
    main.CardCmds().ChiudischedaExecute();
    OpenWithKey(f, f.CardPath(QStringLiteral("Uno")), QStringLiteral("chiave-uno"));
    EXPECT_EQ(main.Card().records.size(), 1);
    main.CardCmds().ChiudischedaExecute();
    OpenWithKey(f, f.CardPath(QStringLiteral("Due")), QStringLiteral("chiave-due"));
    EXPECT_EQ(main.Card().records.size(), 1);
    EXPECT_TRUE(f.TakeMessages().isEmpty());
}

// ---------------------------------------------------------------- recent cards

TEST(CardRecent, TheCurrentCardIsNeverAnItemOfItsOwnSubmenu)
{
    CardUi f;
    TFrmMain& main = f.Main();
    MakeSavedCard(f, f.CardPath(QStringLiteral("Uno")), QStringLiteral("chiave-uno"), {});
    EXPECT_FALSE(main.Recent().VisibleItems().contains(f.CardPath(QStringLiteral("Uno"))));
    main.CardCmds().ChiudischedaExecute();
    MakeSavedCard(f, f.CardPath(QStringLiteral("Due")), QStringLiteral("chiave-due"), {});
    EXPECT_EQ(main.Recent().VisibleItems(), QStringList({f.CardPath(QStringLiteral("Uno"))}));
    main.CardCmds().ChiudischedaExecute();
    OpenWithKey(f, f.CardPath(QStringLiteral("Uno")), QStringLiteral("chiave-uno"));
    EXPECT_EQ(main.Recent().VisibleItems(), QStringList({f.CardPath(QStringLiteral("Due"))}));
    const QStringList lines = ConfigFile::ReadLines(f.Folder() + QStringLiteral("Norvella.ini"));
    EXPECT_EQ(lines[116], QStringLiteral("00 ") + f.CardPath(QStringLiteral("Uno")));
    EXPECT_EQ(lines[101], QStringLiteral("02 ") + f.CardPath(QStringLiteral("Uno")));
    EXPECT_EQ(lines[102], QStringLiteral("01 ") + f.CardPath(QStringLiteral("Due")));
}

TEST(CardRecent, ChoosingAnItemWithUnsavedChangesSavesTheShownCardFirst)
{
    CardUi f;
    TFrmMain& main = f.Main();
    MakeSavedCard(f, f.CardPath(QStringLiteral("Uno")), QStringLiteral("chiave-uno"), {QStringLiteral("x")});
    main.CardCmds().ChiudischedaExecute();
    MakeSavedCard(f, f.CardPath(QStringLiteral("Due")), QStringLiteral("chiave-due"), {QStringLiteral("y")});
    AddEntry(main, QStringLiteral("z"));
    main.Session().MarkModified();
    main.EnableActions({ActionId::Salvscheda}, true);
    f.box.answer = MessageBoxHost::Answer::Yes;
    ASSERT_EQ(main.Recent().VisibleItems(), QStringList({f.CardPath(QStringLiteral("Uno"))}));
    WhileModal([&](QWidget* m) { FillApri(m, QStringLiteral("chiave-uno")); }, [&] { ChooseRecent(main, f.CardPath(QStringLiteral("Uno"))); });
    EXPECT_EQ(f.TakeMessages(), QStringList({QStringLiteral("Scheda modificata: memorizzare?")}));
    EXPECT_EQ(main.CardSt().Lab_path, f.CardPath(QStringLiteral("Uno")));
    EXPECT_EQ(main.Card().records.size(), 1);
    main.CardCmds().ChiudischedaExecute();
    OpenWithKey(f, f.CardPath(QStringLiteral("Due")), QStringLiteral("chiave-due"));
    EXPECT_EQ(main.Card().records.size(), 2);
}

} // namespace
