// The commands of the record grid after a search, driven through the main window: the hits stay
// in the grid when the search-result group goes, and every command acts on the hit selected.

#include "appfixture.h"

#include "app/ui/windowlaunchers.h"
#include "card/cardmodel.h"
#include "card/ui/cardactions.h"
#include "support/recordingsiteopener.h"
#include "workspace/ui/tfrmricerca.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

struct Entry {
    const char* identifier;
    int group;
    const char* user;
    const char* site;
    const char* password;
};

// "Posta" is in the last group of the tree: the group a removed search-result group used to
// leave selected, whose entry took the hits' place in the grid.
const Entry kEntries[] = {
    {"Posta", 13, "utente.posta", "https://posta.example", "segreto-posta"},
    {"Banca uno", 2, "utente.uno", "https://uno.example", "segreto-uno"},
    {"Banca due", 3, "utente.due", "https://due.example", "segreto-due"},
};

class SearchHits : public ::testing::Test {
protected:
    SearchHits()
    {
        f.app->siteOpener = &sites;
        f.app->Create();
        Main().State().Memo2.clear();
        Main().show();
        Main().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Main()));
        Main().CardCmds().NuovaschedaExecute();
        for (const Entry& e : kEntries) {
            AddEntry(Main(), QString::fromLatin1(e.password), e.group);
            EntryRecord& r = Main().Card().records.last();
            r.SetField(EntryField::Identifier, QString::fromLatin1(e.identifier));
            r.SetField(EntryField::UserName, QString::fromLatin1(e.user));
            r.SetField(EntryField::Site, QString::fromLatin1(e.site));
        }
        Main().RefreshCardViews();
        ClickNode(Main(), 1);
    }
    TFrmMain& Main() { return f.Main(); }
    QStringList GridIdentifiers()
    {
        QStringList ids;
        const RecordGridModel& m = Main().Workspace().GridModel();
        for (int r = 0; r < m.rowCount(); ++r)
            ids.append(m.index(r, RecordGridModel::ColIdentifier).data().toString());
        return ids;
    }
    // "banca" through the tool bar's search box, or through the search window.
    void Search(bool window)
    {
        if (!window) {
            QLineEdit* EdRic = Main().Layout().EdRic;
            EdRic->clear();
            EdRic->setFocus();
            QTest::keyClicks(EdRic, QStringLiteral("banca"));
            QTest::keyClick(EdRic, Qt::Key_Return);
            return;
        }
        QString groups;
        ModalWatcher watcher(
            [&](QWidget* modal) {
                auto* search = qobject_cast<TFrmRicerca*>(modal);
                ASSERT_NE(search, nullptr);
                // The groups beyond the thirteen of a new card (the root among them).
                EXPECT_EQ(search->Lab_rec->text(), QString::number(Main().Card().groups.Count() - 13));
                groups = search->Lab_rec->text();
                search->cb1->setChecked(true);
                search->cb5->setChecked(true); // case ignored
                QTest::mouseClick(search->rb2, Qt::LeftButton);
                QTest::keyClicks(search->Edit1, QStringLiteral("banca"));
                QTest::mouseClick(search->SbOk, Qt::LeftButton);
            });
        Main().Action(ActionId::Trovapas)->trigger();
        EXPECT_FALSE(groups.isEmpty());
        // The main window is the active one again, for its shortcuts.
        Main().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Main()));
    }
    // Shortcuts reach the window that has the focus.
    void Press(int key) { QTest::keyClick(Main().Layout().Lv_pas, static_cast<Qt::Key>(key), Qt::ControlModifier); }

    AppFixture f{{QStringLiteral("x")}};
    RecordingSiteOpener sites;
};

} // namespace

TEST_F(SearchHits, EveryCommandActsOnTheHitSelected)
{
    const QStringList hits{QStringLiteral("Banca uno"), QStringLiteral("Banca due")};
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (const bool window : {false, true}) {
        SCOPED_TRACE(window ? "search window" : "search box");
        auto searchAndSelectSecond = [&] {
            Search(window);
            ASSERT_EQ(GridIdentifiers(), hits);
            ASSERT_TRUE(Main().Card().groups.HasSearchGroup());
            ClickRow(Main(), 1); // the click removes the group, the hits stay
            EXPECT_FALSE(Main().Card().groups.HasSearchGroup());
            ASSERT_EQ(GridIdentifiers(), hits);
            Main().Layout().Lv_pas->setFocus();
        };

        searchAndSelectSecond();
        Press(Qt::Key_Q);
        EXPECT_EQ(clipboard->text(), QStringLiteral("segreto-due"));
        Main().Action(ActionId::Pulclipbo)->trigger();

        // The next commands find the group still there and remove it themselves.
        Search(window);
        ASSERT_EQ(GridIdentifiers(), hits);
        Main().Layout().Lv_pas->SelectOnly(1);
        Main().Layout().Lv_pas->setFocus();
        Press(Qt::Key_R);
        EXPECT_FALSE(Main().Card().groups.HasSearchGroup());
        EXPECT_EQ(clipboard->text(), QStringLiteral("utente.due"));
        Main().Action(ActionId::Pulclipbo)->trigger();

        Search(window);
        Main().Layout().Lv_pas->SelectOnly(1);
        Main().Action(ActionId::Paswsel)->trigger();
        EXPECT_EQ(GridIdentifiers(), hits);
        const RecordGridModel& grid = Main().Workspace().GridModel();
        EXPECT_EQ(grid.index(1, RecordGridModel::ColPassword).data().toString(), QStringLiteral("segreto-due"));
        EXPECT_NE(grid.index(0, RecordGridModel::ColPassword).data().toString(), QStringLiteral("segreto-uno"));

        sites.opened.clear();
        searchAndSelectSecond();
        Main().Action(ActionId::Apriweb)->trigger();
        EXPECT_EQ(sites.opened, QList<QUrl>{QUrl(QStringLiteral("https://due.example"))});

        Search(window);
        Main().Layout().Lv_pas->SelectOnly(1);
        QString analysed;
        f.app->Launchers().factories.analysis = [&](QWidget*) -> QDialog* {
            const int record = Main().Workspace().SelectedRecord();
            analysed = record < 0 ? QString() : Main().Card().records.at(record).Field(EntryField::Identifier);
            return nullptr;
        };
        Main().Action(ActionId::Analipas)->trigger();
        EXPECT_EQ(analysed, QStringLiteral("Banca due"));

        ClickNode(Main(), 1); // a group again
        EXPECT_EQ(GridIdentifiers(), QStringList{});
    }
}

// What the tree shows and what the grid shows agree: the search-result group with its hits; a
// group with its entries; or, once a command took the group away and left the hits for the
// hit it acts on, no group at all beside them.
TEST_F(SearchHits, TheGridShowsTheGroupTheTreeShows)
{
    const QStringList hits{QStringLiteral("Banca uno"), QStringLiteral("Banca due")};
    GroupTreeView* tree = Main().Workspace().Tw2();
    const auto treeAndGrid = [&] {
        const int node = tree->SelectedNode();
        return std::pair(node < 0 ? QString() : Main().Card().groups.nodes.at(node).text, GridIdentifiers());
    };
    const QString bancaUno = Main().Card().groups.nodes.at(2).text;
    for (const bool window : {false, true}) {
        SCOPED_TRACE(window ? "search window" : "search box");
        ClickNode(Main(), 2); // the group shown before the search
        ASSERT_EQ(treeAndGrid(), std::pair(bancaUno, QStringList{QStringLiteral("Banca uno")}));
        Search(window);
        ASSERT_TRUE(Main().Card().groups.HasSearchGroup());
        const QString resultGroup = Main().Card().groups.nodes.constLast().text;
        EXPECT_EQ(treeAndGrid(), std::pair(resultGroup, hits));

        // Opening the search window and closing it keeps the group and its hits.
        {
            ModalWatcher watcher([](QWidget* modal) { ASSERT_NE(qobject_cast<TFrmRicerca*>(modal), nullptr); });
            Main().Action(ActionId::Trovapas)->trigger();
            EXPECT_EQ(watcher.count, 1);
        }
        EXPECT_EQ(treeAndGrid(), std::pair(resultGroup, hits));

        // A new search that finds nothing, in the window (its message answered) or in the box:
        // the earlier group goes with its hits, and the group shown before it is back.
        if (window) {
            ModalWatcher watcher(
                [&](QWidget* modal) {
                    auto* search = qobject_cast<TFrmRicerca*>(modal);
                    ASSERT_NE(search, nullptr);
                    QTest::keyClicks(search->Edit1, QStringLiteral("nessuna"));
                    QTest::mouseClick(search->SbOk, Qt::LeftButton);
                    EXPECT_TRUE(search->isVisible()) << "no hit: the window stays";
                    EXPECT_EQ(treeAndGrid(), std::pair(bancaUno, QStringList{QStringLiteral("Banca uno")}));
                },
                true);
            Main().Action(ActionId::Trovapas)->trigger();
            EXPECT_EQ(watcher.count, 1);
        } else {
            QLineEdit* EdRic = Main().Layout().EdRic;
            EdRic->setFocus();
            QTest::keyClicks(EdRic, QStringLiteral("nessuna"));
            QTest::keyClick(EdRic, Qt::Key_Return);
        }
        EXPECT_FALSE(Main().Card().groups.HasSearchGroup());
        EXPECT_EQ(treeAndGrid(), std::pair(bancaUno, QStringList{QStringLiteral("Banca uno")}));

        // A command takes the group away and acts on the hit (here the grid's right button): the hits
        // stay, and no other group takes the place of theirs.
        Search(window);
        RecordGridView* grid = Main().Workspace().Lv_pas();
        QTest::mouseClick(grid->viewport(), Qt::RightButton, {},
                          grid->visualRect(grid->model()->index(1, RecordGridModel::ColIdentifier)).center());
        EXPECT_FALSE(Main().Card().groups.HasSearchGroup());
        EXPECT_EQ(treeAndGrid(), std::pair(QString(), hits));
        // Deleting "the selected group" now deletes none.
        const int groups = Main().Card().groups.Count();
        Main().Workspace().CancellaExecute();
        EXPECT_EQ(Main().Card().groups.Count(), groups);
        // A search from there, again without a hit, leaves the tree and the grid agreeing.
        QLineEdit* EdRic = Main().Layout().EdRic;
        EdRic->setFocus();
        QTest::keyClicks(EdRic, QStringLiteral("nessuna"));
        QTest::keyClick(EdRic, Qt::Key_Return);
        EXPECT_EQ(treeAndGrid(), std::pair(bancaUno, QStringList{QStringLiteral("Banca uno")}));

        // A click on the search-result group itself shows the group the tree selects.
        Search(window);
        ClickNode(Main(), Main().Card().groups.Count() - 1);
        EXPECT_FALSE(Main().Card().groups.HasSearchGroup());
        const int last = Main().Card().groups.Count() - 1;
        EXPECT_EQ(treeAndGrid(), std::pair(Main().Card().groups.nodes.at(last).text, QStringList{QStringLiteral("Posta")}));
    }
}

// "Voci nella scheda" counts the card's own groups: the search-result group the tree shows
// beside them is none of them, before it goes and after.
TEST_F(SearchHits, TheEntryCountLeavesTheSearchResultGroupOut)
{
    const QString groups = f.app->Lingua(203) + QStringLiteral(": ") + QString::number(Main().Card().groups.Count());
    QLabel* counter = Main().Layout().Lab_nodi;
    ASSERT_EQ(counter->text(), groups);
    for (const bool window : {false, true}) {
        SCOPED_TRACE(window ? "search window" : "search box");
        Search(window);
        ASSERT_TRUE(Main().Card().groups.HasSearchGroup());
        ASSERT_EQ(Main().Workspace().Tw2()->ItemOf(Main().Card().groups.Count() - 1)->text(0),
                  Main().Card().groups.nodes.constLast().text);
        EXPECT_EQ(counter->text(), groups);
        ClickNode(Main(), 1);
        EXPECT_FALSE(Main().Card().groups.HasSearchGroup());
        EXPECT_EQ(counter->text(), groups);
    }
}
