// What the main window shows around the grid as a card comes, is used, locked and unlocked:
// the tree, the whole-card prints, the right button on an empty grid, the expiry hints of the
// summary row and the card panel's figures.

#include "programui.h"

#include "app/ui/findingwiring.h"
#include "app/ui/panelcharts.h"
#include "card/cardmodel.h"
#include "support/manualclock.h"
#include "support/waitfor.h"
#include "workspace/ui/cardfinding.h"
#include "workspace/ui/expirypie.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// The main window's "In chiaro..." and "In modo protetto..." as the File menu offers them.
QList<QAction*> PrintItems(TFrmMain& main)
{
    auto* print = main.menuBar()->findChild<QMenu*>(QStringLiteral("Stampascheda1"));
    return print ? print->actions() : QList<QAction*>();
}

bool WholeTreeExpanded(TFrmMain& main)
{
    QTreeWidgetItem* root = main.Layout().Tw2->topLevelItem(0);
    if (!root || !root->isExpanded())
        return false;
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->childCount() > 0 && !root->child(i)->isExpanded())
            return false;
    return true;
}

void UnlockWith(QWidget* modal, const QString& key) { FillApri(modal, key); }

} // namespace

TEST(CardPanel, TheTreeOpensExpandedAndTheWholeCardPrintsFollowTheGrid)
{
    ProgramUi f;
    TFrmMain& main = f.Main();
    const QList<QAction*> print = PrintItems(main);
    ASSERT_EQ(print.size(), 2);
    ASSERT_EQ(print[0], main.Action(ActionId::Inchiaro));
    ASSERT_EQ(print[1], main.Action(ActionId::Protetto));

    main.Action(ActionId::Nuovascheda)->trigger();
    EXPECT_TRUE(WholeTreeExpanded(main));
    EXPECT_FALSE(print[0]->isEnabled()) << "nothing to print yet";
    AddEntry(main, QStringLiteral("primo"), 2);
    ClickNode(main, 2);
    EXPECT_TRUE(print[0]->isEnabled());
    EXPECT_FALSE(print[1]->isEnabled()) << "no alphabet to print through";

    const QString path = f.CardPath();
    f.answers << path;
    WhileModal([&](QWidget* m) { FillSalva(m, QStringLiteral("chiave-giusta"), QStringLiteral("chiave-giusta")); },
               [&] { main.Action(ActionId::Salvscheda)->trigger(); });
    main.Action(ActionId::Chiudischeda)->trigger();
    EXPECT_FALSE(print[0]->isEnabled());
    OpenWithKey(f, path, QStringLiteral("chiave-giusta"));
    ASSERT_EQ(main.Card().records.size(), 1);
    EXPECT_TRUE(WholeTreeExpanded(main));
    EXPECT_TRUE(print[0]->isEnabled());
    EXPECT_FALSE(print[1]->isEnabled());
}

TEST(CardPanel, ARightClickOnAnEmptyGridRenewsTheSessionKey)
{
    ProgramUi f;
    TFrmMain& main = f.Main();
    main.Action(ActionId::Nuovascheda)->trigger();
    ASSERT_TRUE(main.Card().records.isEmpty());
    const QString before = main.Keys().WrappedSessionKey;
    const int count = main.Keys().reencryptionCount;
    QWidget* grid = main.Layout().Lv_pas->viewport();
    ASSERT_TRUE(grid->isVisible());
    QTest::mouseClick(grid, Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_NE(main.Keys().WrappedSessionKey, before);
    EXPECT_EQ(main.Keys().reencryptionCount, count + 1);
    EXPECT_FALSE(main.Layout().Chart3->Title().isEmpty());
}

namespace {

// A shown main window whose clock reads 7 March 2025, 14.05, and whose card is open as if read
// from "Banca.tlq": an entry inserted a month ago that expires in 10 days, one that expired.
class OpenCard : public AppFixture {
public:
    OpenCard() : AppFixture({QStringLiteral("x")})
    {
        app->SetClock(&clock);
        app->Create();
        TFrmMain& main = Main();
        main.State().Memo2.clear();
        main.show();
        main.CardCmds().NuovaschedaExecute();
        const QDateTime now = clock.Now();
        const std::pair<int, int> dates[] = {{-30, 10}, {-30, -2}};
        for (const auto& [inserted, expires] : dates) {
            AddEntry(main, QStringLiteral("segreto"), 2);
            EntryRecord& r = main.Card().records.last();
            r.SetField(EntryField::EntryStamp, EntryRecord::FormatStamp(now.addDays(inserted)));
            r.SetField(EntryField::ExpiryStamp, EntryRecord::FormatStamp(now.addDays(expires)));
            r.SetField(EntryField::ExpiryFlag, QStringLiteral("S"));
        }
        StagedCard staged;
        staged.card = main.Card();
        staged.path = Folder() + QStringLiteral("Banca.tlq");
        staged.wrappedSessionKey = main.Keys().WrappedSessionKey;
        staged.wrappedMasterPassphrase = main.Keys().WrapMaster(AsBytes(QByteArray("chiave-vera")));
        main.Session().Commit(std::move(staged));
        box.shown.clear();
    }
    ~OpenCard() { Main().Session().Close(); }

    ManualClock clock{QDateTime(QDate(2025, 3, 7), QTime(14, 5, 30))};
};

void MoveOver(QWidget* w)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

} // namespace

TEST(CardPanel, TheExpiryHintShowsOnTheDatesPicturesAndFromThePanels)
{
    OpenCard f;
    TFrmMain& main = f.Main();
    const MainLayout& l = main.Layout();
    ClickNode(main, 2);
    ClickRow(main, 0); // expires in 10 days
    ASSERT_FALSE(l.Lab_scad->text().isEmpty());
    QWidget* cell = l.Lab_ins->parentWidget();
    const QList<QWidget*> hinted{l.Image15, l.Image16, l.Lab_ins, l.Lab_scad, cell};
    for (QWidget* over : hinted) {
        SCOPED_TRACE(over->objectName().toStdString());
        for (QWidget* w : hinted)
            w->setToolTip(QString());
        MoveOver(over);
        for (QWidget* w : hinted)
            EXPECT_EQ(w->toolTip(), QStringLiteral("+ 10")) << w->objectName().toStdString();
    }
    // The controls of the program panel build it too (and count as activity).
    ClickRow(main, 1); // expired two days ago
    main.Lock().State().LblMin = QStringLiteral("03");
    MoveOver(l.optionButtons[0]);
    EXPECT_EQ(l.Image15->toolTip(), QStringLiteral("- 2"));
    EXPECT_EQ(main.Lock().State().LblMin, QStringLiteral("00"));
}

TEST(CardPanel, TheLockTakesTheCardFiguresAndTheirViewsAway)
{
    OpenCard f;
    TFrmMain& main = f.Main();
    const MainLayout& l = main.Layout();
    CardFinding& finding = main.Finding().Finding();
    auto counters = [&] {
        QStringList texts;
        for (ExpiryClass c : ExpiryCount::kClasses)
            texts << finding.CounterLabel(c)->text();
        return texts;
    };
    const ActionId views[] = {ActionId::Attive, ActionId::Inscadenza, ActionId::Scadute, ActionId::passwneutre};
    auto enabledViews = [&] {
        QList<bool> on;
        for (ActionId id : views)
            on << main.Action(id)->isEnabled();
        return on;
    };
    ASSERT_EQ(counters(), (QStringList{"1", "0", "1", "0"}));
    EXPECT_EQ(enabledViews(), (QList<bool>{true, false, true, false})) << "a view without entries is not offered";
    EXPECT_TRUE(finding.Chart2->isVisible());
    EXPECT_TRUE(l.Chart3->isVisible());

    main.Action(ActionId::Bloccosche)->trigger();
    ASSERT_TRUE(main.Session().IsLocked());
    EXPECT_EQ(counters(), (QStringList{"", "", "", ""}));
    EXPECT_FALSE(finding.Chart2->isVisible());
    EXPECT_FALSE(l.Chart3->isVisible());
    EXPECT_EQ(enabledViews(), (QList<bool>{false, false, false, false}));
    for (QToolButton* button : l.expiryButtons)
        EXPECT_FALSE(button->isEnabled());

    {
        ModalWatcher unlock([](QWidget* m) { UnlockWith(m, QStringLiteral("chiave-vera")); });
        main.Action(ActionId::Bloccosche)->trigger();
    }
    ASSERT_FALSE(main.Session().IsLocked());
    EXPECT_EQ(counters(), (QStringList{"1", "0", "1", "0"}));
    EXPECT_TRUE(finding.Chart2->isVisible());
    EXPECT_TRUE(l.Chart3->isVisible());
    EXPECT_EQ(enabledViews(), (QList<bool>{true, false, true, false}));
}

// At the window's default size the summary row shows its texts whole: the counts with their
// numbers, the countdown with its seconds.
TEST(CardPanel, TheSummaryRowShowsItsTextsWholeAtTheDefaultSize)
{
    OpenCard f;
    TFrmMain& main = f.Main();
    const MainLayout& l = main.Layout();
    // The window's default size, as a 1280 x 1024 screen gives it (the offscreen screen is
    // smaller, and windows are fitted to their screen as they are shown).
    const QSize size(972, 646 + 21 + 77 + 21);
    main.resize(size);
    ASSERT_TRUE(WaitFor([&] { return main.size() == size; }, "the main window at its default size"));
    ClickNode(main, 2);
    ClickRow(main, 0);
    main.Action(ActionId::Clipbo)->trigger();
    ASSERT_TRUE(l.Lab_clipbo->text().startsWith(QStringLiteral("Cancella tra")));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QList<ElidedLabel*> texts;
    for (QLabel* label : {l.Lab_nodi, l.Lab_pass, l.Lab_group, l.Lab_valut, l.Lab_dizionari, l.Lab_acqui, l.Lab_ins,
                          l.Lab_scad, l.Lab_desc, l.Lab_clipbo}) {
        auto* text = qobject_cast<ElidedLabel*>(label);
        ASSERT_NE(text, nullptr) << label->objectName().toStdString();
        texts << text;
    }
    // The row's layout follows its new texts: it has room for each of them once it has caught up.
    EXPECT_TRUE(WaitFor([&] {
        for (const ElidedLabel* text : texts) {
            if (text->Elided())
                return false;
        }
        return true;
    }, "the summary row laid out with its new texts"));
    if (const QString shot = qEnvironmentVariable("NORVELLA_SUMMARY_SCREENSHOT"); !shot.isEmpty())
        main.grab().save(shot);
    for (const ElidedLabel* text : texts)
        EXPECT_FALSE(text->Elided()) << text->objectName().toStdString() << ": " << text->text().toStdString();
    main.Action(ActionId::Pulclipbo)->trigger();
}

// Entries deleted, a group's or the highlighted ones, leave the card panel's counters and the
// views they offer in agreement with the entries that are left, at once.
TEST(CardPanel, TheExpiryCountersFollowTheEntriesADeletionLeaves)
{
    const int group = 3;
    const struct {
        const char* name;
        std::function<void(TFrmMain&)> remove;
    } deletions[] = {
        {"the group", [](TFrmMain& main) { main.Action(ActionId::Cancella)->trigger(); }},
        {"its entries",
         [](TFrmMain& main) {
             ClickRow(main, 0);
             ClickRow(main, 1, Qt::ControlModifier);
             ClickRow(main, 2, Qt::ControlModifier);
             main.Action(ActionId::Cancellapas)->trigger();
         }},
    };
    for (const auto& deletion : deletions) {
        SCOPED_TRACE(deletion.name);
        OpenCard f;
        TFrmMain& main = f.Main();
        CardFinding& finding = main.Finding().Finding();
        // Beside the two entries of the fixture, one active, one expiring and one neutral entry
        // in a group of their own, counted as an open counts them.
        const QDateTime now = f.clock.Now();
        const std::pair<int, const char*> added[] = {{20, "S"}, {1, "S"}, {0, "N"}};
        for (const auto& [expires, flag] : added) {
            AddEntry(main, QStringLiteral("altro"), group);
            EntryRecord& r = main.Card().records.last();
            r.SetField(EntryField::EntryStamp, EntryRecord::FormatStamp(now.addDays(-5)));
            r.SetField(EntryField::ExpiryStamp, EntryRecord::FormatStamp(now.addDays(expires)));
            r.SetField(EntryField::ExpiryFlag, QString::fromLatin1(flag));
        }
        finding.CountExpiries();
        auto counters = [&] {
            QStringList texts;
            for (ExpiryClass c : ExpiryCount::kClasses)
                texts << finding.CounterLabel(c)->text();
            return texts;
        };
        ASSERT_EQ(counters(), (QStringList{"2", "1", "1", "1"}));

        ClickNode(main, group);
        ASSERT_EQ(main.Workspace().Lv_pas()->model()->rowCount(), 3);
        f.box.answer = MessageBoxHost::Answer::Yes;
        deletion.remove(main);
        f.box.answer = MessageBoxHost::Answer::No;
        ASSERT_EQ(main.Card().records.size(), 2);
        EXPECT_EQ(main.Layout().Lab_pass->text(), QStringLiteral("Password: 2"));
        EXPECT_EQ(counters(), (QStringList{"1", "0", "1", "0"}));
        EXPECT_FALSE(main.Action(ActionId::Inscadenza)->isEnabled()) << "no entry is expiring any more";
        EXPECT_FALSE(main.Action(ActionId::passwneutre)->isEnabled());
        EXPECT_TRUE(main.Action(ActionId::Attive)->isEnabled());
    }
}

// A large card's expiry counters are counted off the window's thread: after a change they show
// the figures before until the count is made, then the card's figures as they are, and a count
// overtaken by a later change never shows.
TEST(CardPanel, TheExpiryCountersOfALargeCardFollowItsEntriesOnceCounted)
{
    const int group = 3;
    OpenCard f;
    TFrmMain& main = f.Main();
    CardFinding& finding = main.Finding().Finding();
    auto counters = [&] {
        QStringList texts;
        for (ExpiryClass c : ExpiryCount::kClasses)
            texts << finding.CounterLabel(c)->text();
        return texts;
    };
    ASSERT_EQ(counters(), (QStringList{"1", "0", "1", "0"}));
    // Beside the fixture's two entries, in a group of their own, by fours: active, expiring,
    // expired and neutral.
    const QDateTime now = f.clock.Now();
    AddEntry(main, QStringLiteral("altro"), group);
    QList<EntryRecord>& records = main.Card().records;
    const EntryRecord model = records.takeLast();
    const int added = static_cast<int>(CardFinding::kCountInBackgroundFrom);
    const std::pair<int, const char*> kinds[] = {{20, "S"}, {1, "S"}, {-10, "S"}, {0, "N"}};
    for (int i = 0; i < added; ++i) {
        EntryRecord r = model;
        r.SetField(EntryField::EntryStamp, EntryRecord::FormatStamp(now.addDays(-30)));
        r.SetField(EntryField::ExpiryStamp, EntryRecord::FormatStamp(now.addDays(kinds[i % 4].first)));
        r.SetField(EntryField::ExpiryFlag, QString::fromLatin1(kinds[i % 4].second));
        records.append(std::move(r));
    }
    main.Card().groups.RebuildListIndex(records);
    main.RefreshCardViews();
    finding.CountExpiries();
    EXPECT_TRUE(finding.Counting());
    EXPECT_EQ(counters(), (QStringList{"1", "0", "1", "0"})) << "shown before the count is made";
    const QString quarter = QString::number(added / 4);
    const QString quarterAndOne = QString::number(added / 4 + 1);
    ASSERT_TRUE(WaitFor([&] { return !finding.Counting(); }, "the count of the large card"))
        << counters().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(counters(), (QStringList{quarterAndOne, quarter, quarterAndOne, quarter}));
    EXPECT_TRUE(main.Action(ActionId::Inscadenza)->isEnabled());
    EXPECT_TRUE(main.Action(ActionId::passwneutre)->isEnabled());

    // Locked while a count is under way: the counters go at once, and that count never shows;
    // the unlock counts again.
    {
        QList<QStringList> seen;
        bool shownWhileLocked = false;
        const QMetaObject::Connection watch = QObject::connect(&finding, &CardFinding::expiriesChanged, &finding, [&] {
            seen << counters();
            shownWhileLocked = shownWhileLocked || (main.Session().IsLocked() && !counters().first().isEmpty());
        });
        finding.CountExpiries();
        main.Action(ActionId::Bloccosche)->trigger();
        ASSERT_TRUE(main.Session().IsLocked());
        EXPECT_EQ(counters(), (QStringList{"", "", "", ""}));
        {
            ModalWatcher unlock([](QWidget* m) { UnlockWith(m, QStringLiteral("chiave-vera")); });
            main.Action(ActionId::Bloccosche)->trigger();
        }
        ASSERT_FALSE(main.Session().IsLocked());
        ASSERT_TRUE(WaitFor([&] { return !finding.Counting(); }, "the count after the unlock"))
            << counters().join(QLatin1Char(' ')).toStdString();
        QObject::disconnect(watch);
        const QStringList counted{quarterAndOne, quarter, quarterAndOne, quarter};
        EXPECT_EQ(counters(), counted);
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_EQ(seen.last(), counted);
        EXPECT_FALSE(shownWhileLocked);
        for (const QStringList& texts : seen)
            EXPECT_TRUE(texts == counted || texts == QStringList({"", "", "", ""})) << texts.join(QLatin1Char(' ')).toStdString();
    }

    // Every expiring entry made neutral and counted, then every expired one active and counted
    // again before the first count is shown: only the last count shows.
    QList<QStringList> shown;
    const QMetaObject::Connection watch =
        QObject::connect(&finding, &CardFinding::expiriesChanged, &finding, [&] { shown << counters(); });
    const QString expiring = EntryRecord::FormatStamp(now.addDays(1));
    const QString expired = EntryRecord::FormatStamp(now.addDays(-10));
    for (qsizetype i = 2; i < records.size(); ++i)
        if (records[i].FieldView(EntryField::ExpiryStamp) == expiring)
            records[i].SetField(EntryField::ExpiryFlag, QStringLiteral("N"));
    finding.CountExpiries();
    for (qsizetype i = 2; i < records.size(); ++i)
        if (records[i].FieldView(EntryField::ExpiryStamp) == expired)
            records[i].SetField(EntryField::ExpiryStamp, EntryRecord::FormatStamp(now.addDays(20)));
    finding.CountExpiries();
    ASSERT_TRUE(WaitFor([&] { return !finding.Counting(); }, "the count after the second change"))
        << counters().join(QLatin1Char(' ')).toStdString();
    const QStringList last{QString::number(2 * added / 4 + 1), "0", "1", QString::number(2 * added / 4)};
    QObject::disconnect(watch); // the program outlives this test's locals
    EXPECT_EQ(shown, QList<QStringList>({last}));

    // The group deleted with the entries: the two left are counted at once.
    ClickNode(main, group);
    ASSERT_EQ(main.Workspace().Lv_pas()->model()->rowCount(), added);
    f.box.answer = MessageBoxHost::Answer::Yes;
    main.Action(ActionId::Cancella)->trigger();
    f.box.answer = MessageBoxHost::Answer::No;
    ASSERT_EQ(main.Card().records.size(), 2);
    EXPECT_EQ(main.Layout().Lab_pass->text(), QStringLiteral("Password: 2"));
    ASSERT_TRUE(WaitFor([&] { return !finding.Counting(); }, "the count after the deletion"))
        << counters().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(counters(), (QStringList{"1", "0", "1", "0"}));
    EXPECT_FALSE(main.Action(ActionId::Inscadenza)->isEnabled()) << "no entry is expiring any more";
    EXPECT_FALSE(main.Action(ActionId::passwneutre)->isEnabled());
    EXPECT_TRUE(main.Action(ActionId::Attive)->isEnabled());
}
