#include "programui.h"

#include "app/ui/generatorlauncher.h"
#include "app/ui/windowlaunchers.h"
#include "autotype/ui/tfrmautocompo.h"
#include "card/ui/cardservices.h"
#include "foundation/cp1252codec.h"
#include "generator/generatortables.h"
#include "generator/ui/tfrmgenera.h"
#include "secureinput/strengthmeter.h"
#include "secureinput/ui/strengthmeterwidget.h"
#include "workspace/ui/tfrmpasw.h"
#include "workspace/ui/workspaceservices.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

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

// A password field asks through its services' hook: Ok hands the generated password to the
// caller's take, and Lab_gen names the caller while the window is open.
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
        int handedLength = 0;
        GeneratorCaller routing = GeneratorCaller::MainWindow;
        const PasswordTaker take = [&](const GeneratedPassword& g) {
            handedLength = g.length;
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
                QTest::mouseClick(g->SbOk, Qt::LeftButton);
            },
            false);
        (*c.hook)(c.caller, take);
        EXPECT_EQ(watcher.count, 1);
        EXPECT_EQ(routing, c.caller);
        EXPECT_FALSE(generated.isEmpty());
        EXPECT_EQ(taken, generated);
        EXPECT_EQ(handedLength, generated.size());
        EXPECT_EQ(main.App().Launchers().Generator().Caller(), GeneratorCaller::MainWindow);
    }
}

namespace {

// Ticks exactly the classes of code with clicks on their boxes.
void TickClasses(TFrmGenera* g, int code)
{
    for (int d = 1; d <= 5; ++d)
        if (g->cb[d - 1]->isChecked() != GeneratorTables::CodeHasClass(code, d))
            QTest::mouseClick(g->cb[d - 1], Qt::LeftButton, {}, QPoint(5, 5));
}

void TypeSpin(QSpinBox* spin, int value)
{
    spin->selectAll();
    QTest::keyClicks(spin, QString::number(value));
    QTest::keyClick(spin, Qt::Key_Tab);
}

// Shows the list's page with a click on its tab, then selects the row with a click.
void ClickListRow(TFrmGenera* g, int page, QTreeWidget* list, int row)
{
    QTabBar* tabs = g->PageControl1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
    QTreeWidgetItem* item = list->topLevelItem(row);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// What Ok hands back: the generated password, or the row selected in one of the lists.
enum class Pick { Generated, GeneratedRow, PersonalRow };

struct HandBack {
    QString password;
    int lastGeneratedTotal = 0; // the generator's own, uncapped score of its last password
    bool opened = false;
};

// Clicks a window's generator button. In the generator that opens: a weak password of five
// digits into the generated list, then a strong one of 40 characters of every class, and
// "Sel#Row-88q" typed into the custom field and put into the personal list with "+"; then Ok
// with the pick selected.
HandBack GenerateAndPick(QToolButton* generatorButton, Pick pick)
{
    HandBack result;
    // A watcher of its own: the caller's watcher is busy with the window that asks.
    ModalWatcher watcher(
        [&](QWidget* modal) {
            auto* g = qobject_cast<TFrmGenera*>(modal);
            if (!g)
                return;
            result.opened = true;
            TickClasses(g, 1);
            TypeSpin(g->Spn_Max, 5);
            TypeSpin(g->Spinum, 1);
            if (!g->cb7->isChecked())
                QTest::mouseClick(g->cb7, Qt::LeftButton, {}, QPoint(5, 5));
            QTest::mouseClick(g->SbGen, Qt::LeftButton);
            TickClasses(g, 12345);
            TypeSpin(g->Spn_Max, 40);
            QTest::mouseClick(g->SbGen, Qt::LeftButton);
            ASSERT_EQ(g->Lw1->topLevelItemCount(), 2);
            result.lastGeneratedTotal = g->Figures().Rating.Total;
            g->Edit2->setFocus();
            g->Edit2->selectAll();
            QTest::keyClicks(g->Edit2, QStringLiteral("Sel#Row-88q"));
            QTest::mouseClick(g->SbInser, Qt::LeftButton);
            ASSERT_EQ(g->Lw2->topLevelItemCount(), 1);
            switch (pick) {
            case Pick::Generated:
                result.password = g->Edit1->text();
                break;
            case Pick::GeneratedRow:
                ClickListRow(g, 0, g->Lw1, 0);
                result.password = g->Lw1->topLevelItem(0)->text(0);
                break;
            case Pick::PersonalRow:
                ClickListRow(g, 1, g->Lw2, 0);
                result.password = g->Lw2->topLevelItem(0)->text(0);
                break;
            }
            QTest::mouseClick(g->SbOk, Qt::LeftButton);
        },
        false);
    QTest::mouseClick(generatorButton, Qt::LeftButton);
    return result;
}

} // namespace

// The entry editor asks the real generator for a password; Ok hands back the generated password,
// a row of the generated list or a row of the personal list. The entry stores the rating of the
// very password handed, as the editor's meter gives it: never the last generated password's, and
// never a total above the meter's own.
TEST(GeneratorLaunch, TheEntryStoresTheRatingOfThePasswordHandedBack)
{
    ProgramUi f;
    TFrmMain& main = f.Main();
    main.Action(ActionId::Nuovascheda)->trigger();
    struct Case {
        const char* identifier;
        Pick pick;
    };
    const Case cases[] = {{"Generata", Pick::Generated}, {"Riga generata", Pick::GeneratedRow}, {"Riga personale", Pick::PersonalRow}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        HandBack handed;
        QString shownWord;
        ClickNode(main, 1);
        ModalWatcher watcher([&](QWidget* modal) {
            auto* editor = qobject_cast<TFrmPasw*>(modal);
            ASSERT_NE(editor, nullptr) << modal->metaObject()->className();
            QTest::keyClicks(editor->EdIdent, QString::fromLatin1(c.identifier));
            handed = GenerateAndPick(editor->Sbvorl, c.pick);
            shownWord = editor->Meter->Pan0()->text();
            QTest::mouseClick(editor->SbOk, Qt::LeftButton);
        });
        main.Action(ActionId::Inseriscipas)->trigger();
        ASSERT_EQ(watcher.count, 1);
        ASSERT_TRUE(handed.opened);
        ASSERT_FALSE(handed.password.isEmpty());

        // The meter's own rating of the password handed; the personal row with its known figures.
        const StrengthRating own = StrengthMeter::EvaluateStrength(handed.password);
        QStringList expected = {QString::number(own.Total), own.ClassWord, own.PerChar};
        switch (c.pick) {
        case Pick::Generated:
            // 40 characters of every class score above the meter's maximum, shown as 97.
            ASSERT_GT(handed.lastGeneratedTotal, 100);
            EXPECT_EQ(expected[0], QStringLiteral("97"));
            break;
        case Pick::GeneratedRow:
            EXPECT_EQ(expected[1], QStringLiteral("FACILE"));
            break;
        case Pick::PersonalRow:
            expected = {QStringLiteral("42"), QStringLiteral("FACILE"), QStringLiteral("03.82")};
            break;
        }
        const QList<EntryRecord>& records = main.Card().records;
        int record = -1;
        for (int i = 0; i < records.size(); ++i)
            if (records[i].Field(EntryField::Identifier) == QString::fromLatin1(c.identifier))
                record = i;
        ASSERT_GE(record, 0);
        const std::optional<SecureBytes> stored = main.Session().ClearPassword(record);
        ASSERT_TRUE(stored);
        EXPECT_EQ(Cp1252Codec::Decode(QByteArray(reinterpret_cast<const char*>(stored->data()),
                                                 static_cast<qsizetype>(stored->size()))),
                  handed.password);
        const EntryRecord& r = records[record];
        EXPECT_EQ(r.Field(EntryField::StrengthValue), expected[0]);
        EXPECT_EQ(r.Field(EntryField::StrengthClass), expected[1]);
        EXPECT_EQ(r.Field(EntryField::StrengthPerChar), expected[2]);
        EXPECT_EQ(shownWord, expected[1]);
    }
}

// The recipe window's meter shows the rating of the personal row handed back to it, not the
// generator's rating of its last password.
TEST(GeneratorLaunch, TheRecipeWindowRatesThePasswordHandedBack)
{
    ProgramUi f;
    TFrmMain& main = f.Main();
    HandBack handed;
    QString shownWord, shownBits;
    ModalWatcher watcher([&](QWidget* modal) {
        auto* recipes = qobject_cast<TFrmAutocompo*>(modal);
        ASSERT_NE(recipes, nullptr) << modal->metaObject()->className();
        handed = GenerateAndPick(recipes->Sbvorl, Pick::PersonalRow);
        shownWord = recipes->Meter->Pan0()->text();
        shownBits = recipes->Meter->Pan1()->text();
    });
    main.Action(ActionId::Autocompo)->trigger();
    ASSERT_EQ(watcher.count, 1);
    ASSERT_TRUE(handed.opened);
    EXPECT_EQ(handed.password, QStringLiteral("Sel#Row-88q"));
    EXPECT_EQ(shownWord, QStringLiteral("FACILE"));
    EXPECT_EQ(shownBits, QStringLiteral("88 Bit Key"));
}
