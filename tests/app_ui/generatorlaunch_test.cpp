#include "programui.h"

#include "app/ui/generatorlauncher.h"
#include "app/ui/windowlaunchers.h"
#include "card/ui/cardservices.h"
#include "generator/ui/tfrmgenera.h"
#include "workspace/ui/workspaceservices.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QMenu>
#include <QTest>
#include <QToolButton>

// The main window's command and the tray's item open the generator itself, for nobody.
TEST(GeneratorLaunch, MenuAndTrayOpenTheGenerator)
{
    ProgramUi f;
    TFrmMain& main = f.Main();
    QAction* trayItem = nullptr;
    for (QAction* a : main.PopupActionBarEx2()->actions())
        if (a == main.Action(ActionId::Vorlex))
            trayItem = a;
    ASSERT_NE(trayItem, nullptr);
    QStringList opened;
    QList<GeneratorCaller> routing;
    ModalWatcher watcher([&](QWidget* modal) {
        opened << (qobject_cast<TFrmGenera*>(modal) ? QStringLiteral("generatore") : modal->objectName());
        routing << main.App().Launchers().Generator().Caller();
    });
    main.Action(ActionId::Vorlex)->trigger();
    trayItem->trigger();
    EXPECT_EQ(opened, QStringList({QStringLiteral("generatore"), QStringLiteral("generatore")}));
    EXPECT_EQ(routing, QList<GeneratorCaller>({GeneratorCaller::MainWindow, GeneratorCaller::MainWindow}));
}

// A password field asks through its services' hook: Ok hands the generated password and the
// generator's rating of it to the caller's take, and Lab_gen names the caller while the window
// is open.
TEST(GeneratorLaunch, OkHandsThePasswordToTheCallersTake)
{
    ProgramUi f;
    TFrmMain& main = f.Main();
    struct Case {
        GeneratorCaller caller;
        OpenGenerator* hook;
    };
    const Case cases[] = {{GeneratorCaller::NewCardDialog, &main.CardSvc().openGenerator},
                          {GeneratorCaller::EntryEditor, &main.WorkspaceSvc().openGenerator}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.caller));
        ASSERT_TRUE(*c.hook);
        QString taken, generated;
        GeneratedPassword handed;
        StrengthRating rating;
        GeneratorCaller routing = GeneratorCaller::MainWindow;
        const PasswordTaker take = [&](const GeneratedPassword& g) {
            handed.length = g.length;
            handed.score = g.score;
            handed.ratingWord = g.ratingWord;
            handed.rgb = g.rgb;
            taken = QString::fromUtf8(reinterpret_cast<const char*>(g.utf8.data()), static_cast<qsizetype>(g.utf8.size()));
            return true;
        };
        ModalWatcher watcher(
            [&](QWidget* modal) {
                auto* g = qobject_cast<TFrmGenera*>(modal);
                ASSERT_NE(g, nullptr);
                routing = main.App().Launchers().Generator().Caller();
                if (g->Lab_Cb().isEmpty())
                    QTest::mouseClick(g->cb[1], Qt::LeftButton, {}, QPoint(5, 5));
                QTest::mouseClick(g->SbGen, Qt::LeftButton);
                generated = g->Edit1->text();
                rating = g->Figures().Rating;
                QTest::mouseClick(g->SbOk, Qt::LeftButton);
            },
            false);
        (*c.hook)(c.caller, take);
        EXPECT_EQ(watcher.count, 1);
        EXPECT_EQ(routing, c.caller);
        EXPECT_FALSE(generated.isEmpty());
        EXPECT_EQ(taken, generated);
        EXPECT_EQ(handed.length, generated.size());
        EXPECT_EQ(handed.score, rating.Total);
        EXPECT_EQ(handed.ratingWord, rating.ClassWord);
        EXPECT_EQ(handed.rgb, rating.BarColor);
        EXPECT_FALSE(handed.ratingWord.isEmpty());
        EXPECT_EQ(main.App().Launchers().Generator().Caller(), GeneratorCaller::MainWindow);
    }
}
