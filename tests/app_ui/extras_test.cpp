#include "programui.h"

#include "analysis/backgroundstatistics.h"
#include "analysis/safetystatistics.h"
#include "analysis/ui/safetyrowsmodel.h"
#include "analysis/ui/tfrmanalizza.h"
#include "analysis/ui/tfrmglobal.h"
#include "app/helptopics.h"
#include "app/tipsfile.h"
#include "app/ui/extraswiring.h"
#include "app/ui/findingwiring.h"
#include "workspace/ui/cardfinding.h"
#include "app/ui/windowlaunchers.h"
#include "app/ui/paperdialog.h"
#include "app/ui/tfrmabout.h"
#include "app/ui/tfrmhelp.h"
#include "foundation/clock.h"
#include "support/manualclock.h"
#include "support/recordingsiteopener.h"
#include "workspace/reportlayout.h"
#include "workspace/ui/cardprinter.h"
#include "workspace/ui/workspaceservices.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QListWidget>
#include <QWindow>
#include <QMenu>
#include <QComboBox>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QRegularExpression>
#include <QPrinter>
#include <QTableView>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

// Copies the help pages into the program folder, as the build does.
void CopyHelpPages(const QString& folder)
{
    QDir().mkpath(folder + QStringLiteral("Aiuto"));
    QDirIterator it(QStringLiteral(NORVELLA_SOURCE_DIR "/data/Aiuto"));
    while (it.hasNext()) {
        const QString file = it.next();
        if (QFileInfo(file).isFile())
            QFile::copy(file, folder + QStringLiteral("Aiuto/") + QFileInfo(file).fileName());
    }
}

struct Extras : ProgramUi {
    Extras() { CopyHelpPages(Folder()); }
    ExtrasWiring& Wiring() { return app->Launchers().Extras(); }
};

// A card of entries with the given passwords and stored strengths, the whole card in the grid.
void CardWith(TFrmMain& main, const QList<std::pair<QString, QString>>& entries)
{
    main.CardCmds().NuovaschedaExecute();
    for (const auto& [password, strength] : entries) {
        AddEntry(main, password);
        EntryRecord& r = main.Session().Card().records.last();
        r.SetField(StrengthValue, strength);
        r.SetField(SubstituteWord, QStringLiteral("sost-") + password);
    }
    main.RefreshCardViews();
    ClickNode(main, 1);
}

// Every help command and help context opens its own page in the help window.
TEST(Extras, HelpCommandsAndContextsOpenTheirPages)
{
    Extras f;
    TFrmMain& main = f.Main();
    const std::pair<ActionId, int> commands[] = {{ActionId::Contenuti, 0},       {ActionId::Iniziareconnorvella, 21},
                                                 {ActionId::Cifratura, 5},       {ActionId::Condizioniutilizzo, 29},
                                                 {ActionId::Helponline, 48},     {ActionId::Cercaperargomento, 0}};
    for (const auto& [action, context] : commands) {
        main.Action(action)->trigger();
        ASSERT_NE(f.Wiring().HelpWindow(), nullptr);
        EXPECT_EQ(f.Wiring().HelpWindow()->CurrentPage(), HelpTopics::FileFor(context)) << context;
    }
    for (int context : HelpTopics::Contexts()) {
        main.WorkspaceSvc().shell.ShowHelp(context);
        const QString page = f.Wiring().HelpWindow()->CurrentPage();
        EXPECT_EQ(page, HelpTopics::FileFor(context)) << context;
        EXPECT_TRUE(QFile::exists(f.Folder() + QStringLiteral("Aiuto/") + page)) << context;
        EXPECT_FALSE(f.Wiring().HelpWindow()->Browser->toPlainText().isEmpty()) << context;
    }
    // Every page of the contents is shipped.
    for (const HelpTopics::Page& page : HelpTopics::Pages())
        EXPECT_TRUE(QFile::exists(f.Folder() + QStringLiteral("Aiuto/") + page.file)) << page.file.toStdString();
    // A word of one page only finds that page.
    TFrmHelp& help = *f.Wiring().HelpWindow();
    help.Search(QStringLiteral("rielaborata"));
    ASSERT_EQ(help.Results->count(), 1);
    QTest::mouseClick(help.Results->viewport(), Qt::LeftButton, {},
                      help.Results->visualItemRect(help.Results->item(0)).center());
    EXPECT_EQ(help.CurrentPage(), QStringLiteral("parametri.html"));
}

// F1 in a window opens that window's own page, in front of it and usable while the window is
// modal; help stays open once the window has closed.
TEST(Extras, F1OpensEachWindowsOwnPageInFrontOfIt)
{
    Extras f;
    TFrmMain& main = f.Main();
    const struct {
        ActionId command;
        const char* page;
    } cases[] = {
        {ActionId::Cifrafile, "cifrafile.html"}, {ActionId::Backup, "backup.html"},
        {ActionId::Autocompo, "ricette.html"},   {ActionId::Vorlex, "generatore.html"},
        {ActionId::Opzioni, "strumenti.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        QString page;
        bool usable = false;
        ModalWatcher watcher([&](QWidget* modal) {
            QTest::keyClick(modal, Qt::Key_F1);
            TFrmHelp* help = f.Wiring().HelpWindow();
            ASSERT_NE(help, nullptr);
            page = help->CurrentPage();
            // A modal window blocks every window but its own.
            usable = help->isVisible() && help->windowHandle()
                     && modal->windowHandle()->isAncestorOf(help->windowHandle(), QWindow::IncludeTransients);
        });
        main.Action(c.command)->trigger();
        EXPECT_EQ(watcher.count, 1);
        EXPECT_EQ(page, QString::fromLatin1(c.page));
        EXPECT_TRUE(usable);
        ASSERT_NE(f.Wiring().HelpWindow(), nullptr);
        EXPECT_TRUE(f.Wiring().HelpWindow()->isVisible());
        EXPECT_EQ(f.Wiring().HelpWindow()->parentWidget(), &main);
    }
}

// Closing the main window ends the program although help is open, and closes help.
TEST(Extras, ClosingTheMainWindowWithHelpOpenEndsTheProgram)
{
    Extras f;
    TFrmMain& main = f.Main();
    main.Action(ActionId::Contenuti)->trigger();
    TFrmHelp* help = f.Wiring().HelpWindow();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(help->isVisible());
    // A window of the main window: it never counts as the program's last window.
    ASSERT_NE(help->windowHandle(), nullptr);
    EXPECT_EQ(help->windowHandle()->transientParent(), main.windowHandle());
    EXPECT_TRUE(main.close());
    EXPECT_FALSE(help->isVisible());
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
}

// The web links hand the opener the https address of their page; the update command starts
// the update program of the program folder, and nothing when it is missing.
TEST(Extras, WebLinksAndTheUpdateProgram)
{
    RecordingSiteOpener sites;
    AppFixture f({QStringLiteral("x")});
    f.app->siteOpener = &sites;
    f.app->Create();
    TFrmMain& main = f.Main();
    main.State().Memo2.clear();
    main.show();
    main.Action(ActionId::Ilforum)->trigger();
    main.Layout().linkButtons[0]->click(); // the bulletin's first button: the home page
    ASSERT_EQ(sites.opened.size(), 2);
    EXPECT_EQ(sites.opened[0], QUrl(QStringLiteral("https://www.norvella-software.it/forum/")));
    EXPECT_EQ(sites.opened[1], QUrl(QStringLiteral("https://www.norvella-software.it/")));

    // Both tray menus lead to the web links and the update program, as the help menu does.
    for (QMenu* tray : {main.PopupActionBarEx2(), main.PopupActionBarEx4()}) {
        const QString n = tray == main.PopupActionBarEx2() ? QStringLiteral("1") : QStringLiteral("2");
        auto* site = tray->findChild<QMenu*>(QStringLiteral("PopNorvellasitoweb") + n);
        auto* updates = tray->findChild<QMenu*>(QStringLiteral("Aggiornamenti") + n);
        auto* partner = tray->findChild<QMenu*>(QStringLiteral("PopIstituto") + n);
        ASSERT_TRUE(site && updates && partner) << n.toStdString();
        EXPECT_TRUE(tray->actions().contains(site->menuAction()));
        EXPECT_TRUE(tray->actions().contains(partner->menuAction()));
        EXPECT_EQ(site->title(), QStringLiteral("Norvella sito web"));
        EXPECT_EQ(updates->title(), QStringLiteral("Aggiornamenti"));
        EXPECT_EQ(partner->title(), QStringLiteral("Istituto partner"));
        EXPECT_EQ(site->actions(), (QList<QAction*>{main.Action(ActionId::Homenorv), main.Action(ActionId::Notizieinrilievo),
                                                    main.Action(ActionId::Chisiamo), main.Action(ActionId::Ilforum),
                                                    main.Action(ActionId::Newscomunicati), updates->menuAction()}));
        EXPECT_EQ(updates->actions(), (QList<QAction*>{main.Action(ActionId::Paginaggiorna), main.Action(ActionId::Paginadown),
                                                       main.Action(ActionId::Norvupdator)}));
        EXPECT_EQ(partner->actions(), (QList<QAction*>{main.Action(ActionId::Istituto1), main.Action(ActionId::Istituto2)}));
    }
    main.PopupActionBarEx4()->findChild<QMenu*>(QStringLiteral("Aggiornamenti2"))->actions().at(0)->trigger();
    ASSERT_EQ(sites.opened.size(), 3);
    EXPECT_EQ(sites.opened[2], QUrl(QStringLiteral("https://www.norvella-software.it/index.php?option=com_content&view=article&id=57&Itemid=69")));

    EXPECT_FALSE(f.app->Launchers().Extras().NorvupdatorExecute());
    const QString marker = f.Folder() + QStringLiteral("updater-ran");
    QFile script(f.Folder() + QStringLiteral("Updater"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho $# > \"$(dirname \"$0\")/updater-ran\"\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    main.Action(ActionId::Norvupdator)->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(marker).size() > 0; }, 5000));
    QFile ran(marker);
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
    EXPECT_EQ(ran.readAll().trimmed(), QByteArray("0")); // nothing handed over
}

TEST(Extras, TipArrowsStepThroughTheTipsFile)
{
    Extras f;
    TFrmMain& main = f.Main();
    const QStringList& tips = TipsFile::BuiltInTips();
    EXPECT_EQ(main.Layout().stip->toPlainText(), tips.at(1)); // the start shows the tip after tip 0
    main.Layout().Sbtipdown->click();                          // nothing before a step forward
    EXPECT_EQ(main.Layout().stip->toPlainText(), tips.at(1));
    main.Layout().Sbtipup->click();
    EXPECT_EQ(main.Layout().stip->toPlainText(), tips.at(2));
    main.Layout().Sbtipdown->click();
    EXPECT_EQ(main.Layout().stip->toPlainText(), tips.at(1));
    ASSERT_TRUE(QFile::remove(f.Folder() + QStringLiteral("Tips.ini")));
    main.Layout().Sbtipup->click();
    EXPECT_EQ(main.Layout().stip->toPlainText(), tips.at(1));
}

TEST(Extras, AboutBoxNamesTheProgramAndItsLibraries)
{
    Extras f;
    QStringList parts;
    QString notice;
    ModalWatcher watcher([&](QWidget* modal) {
        auto* about = qobject_cast<TFrmAbout*>(modal);
        ASSERT_NE(about, nullptr);
        notice = about->Label2->text();
        for (int i = 0; i < about->Lista->topLevelItemCount(); ++i)
            parts << about->Lista->topLevelItem(i)->text(0) + QLatin1Char(' ') + about->Lista->topLevelItem(i)->text(2);
    });
    f.Main().Action(ActionId::About)->trigger();
    EXPECT_EQ(watcher.count, 1);
    EXPECT_TRUE(notice.endsWith(QString::number(QDate::currentDate().year())));
    for (const char* name : {"Qt ", "Botan ", "libzip ", "Xlib ", "XTest "}) {
        const QString prefix = QString::fromLatin1(name);
        const auto it = std::find_if(parts.begin(), parts.end(), [&](const QString& p) { return p.startsWith(prefix); });
        ASSERT_NE(it, parts.end()) << name;
        EXPECT_GT(it->size(), prefix.size()) << name; // with its version
    }
}

TEST(Extras, AnalysisWindowTakesTheSelectedEntryApart)
{
    Extras f;
    TFrmMain& main = f.Main();
    CardWith(main, {{QStringLiteral("aab"), QStringLiteral("40")}, {QStringLiteral("ab{c"), QStringLiteral("x")}});
    ClickRow(main, 1);
    QStringList strip;
    QString bits, colour;
    std::vector<int> neighbours;
    ModalWatcher watcher([&](QWidget* modal) {
        auto* w = qobject_cast<TFrmAnalizza*>(modal);
        ASSERT_NE(w, nullptr);
        for (int i = 0; i < w->List_pasw->count(); ++i)
            strip << w->List_pasw->item(i)->text();
        bits = w->Lab_bit->text();
        colour = w->JvGradient2->property("startColour").value<QColor>().name();
        QTest::mouseClick(w->classOptions[1], Qt::LeftButton);
        QTest::mouseClick(w->Sbseq, Qt::LeftButton);
        neighbours = w->SelectedStrip();
    });
    main.Action(ActionId::Analipas)->trigger();
    EXPECT_EQ(watcher.count, 1);
    EXPECT_EQ(strip, QStringList({"a", "b", "{", "c"}));
    EXPECT_EQ(bits, QStringLiteral("4 Chr 32 Bit"));
    EXPECT_EQ(colour, QStringLiteral("#ff0000")); // a stored strength that is no number reads as 0
    EXPECT_EQ(neighbours, (std::vector<int>{1, 3}));
}

TEST(Extras, StatisticsWindowRatesSortsAndReveals)
{
    Extras f;
    TFrmMain& main = f.Main();
    CardWith(main, {{QStringLiteral("lungapassword"), QStringLiteral("75")},
                    {QStringLiteral("pw"), QStringLiteral("30")},
                    {QStringLiteral("media"), QStringLiteral("60")}});
    QStringList counts, afterSort, restored;
    QString average, passed;
    ModalWatcher watcher([&](QWidget* modal) {
        auto* w = qobject_cast<TFrmGlobal*>(modal);
        ASSERT_NE(w, nullptr);
        counts = {w->Lab_scarse->text(), w->Lab_buone->text(), w->Lab_ottime->text(), w->Lab_meno->text(),
                  w->Lab_piu->text()};
        average = w->Lab_percent->text();
        QAbstractItemModel* m = w->Lv_pas->model();
        auto column = [m](int c) {
            QStringList texts;
            for (int r = 0; r < m->rowCount(); ++r)
                texts << m->index(r, c).data().toString();
            return texts;
        };
        QTest::mouseClick(w->Sbdectut, Qt::LeftButton);
        QTest::mouseClick(w->SbDecreschr, Qt::LeftButton);
        afterSort = column(SafetyRowsModel::PasswordColumn) + column(SafetyRowsModel::Chr);
        QTest::mouseClick(w->Sbripris, Qt::LeftButton);
        restored = column(SafetyRowsModel::PasswordColumn);
        w->Cbfiltval->setCurrentIndex(4); // "> ="
        w->Cbval->setCurrentIndex(w->Cbval->findText(QStringLiteral("60")));
        w->ApplyRowFilter();
        passed = w->Lab_resultval->text();
    });
    f.app->Launchers().ShowGlobal(); // the command as the menu runs it (a new card enables it at its save)
    EXPECT_EQ(watcher.count, 1);
    EXPECT_EQ(counts, QStringList({"1", "1", "1", "30", "75"}));
    EXPECT_EQ(average, SafetyStatistics::AverageText(55));
    EXPECT_EQ(afterSort, QStringList({"lungapassword", "media", "pw", "13", "5", "2"}));
    EXPECT_EQ(restored, QStringList({"sost-lungapassword", "sost-media", "sost-pw"}));
    EXPECT_EQ(passed, QStringLiteral("2"));
}

// The analysis window shows its pictures and its whole statistics table at its default size; a
// position list is usable, with the hand cursor, only while it lists something.
TEST(Extras, AnalysisWindowPicturesTableAndPositionLists)
{
    Extras f;
    TFrmMain& main = f.Main();
    CardWith(main, {{QStringLiteral("ab{c"), QStringLiteral("75")}});
    ClickRow(main, 0);
    bool pictures = false, scrollBars = true;
    QList<bool> enabled;
    QList<Qt::CursorShape> cursors;
    ModalWatcher watcher([&](QWidget* modal) {
        auto* w = qobject_cast<TFrmAnalizza*>(modal);
        ASSERT_NE(w, nullptr);
        pictures = !w->ImgTitle->pixmap().isNull() && !w->ImgBit->pixmap().isNull() && !w->ImgAcqui->pixmap().isNull();
        QApplication::processEvents();
        scrollBars = w->Lv_pas->horizontalScrollBar()->isVisible() || w->Lv_pas->verticalScrollBar()->isVisible();
        for (QListWidget* list : w->positionLists) {
            QWidget* view = list->viewport();
            const QPointF at(4, 4);
            QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, {}, {});
            QApplication::sendEvent(view, &move);
            enabled << list->isEnabled();
            cursors << view->cursor().shape();
        }
    });
    main.Action(ActionId::Analipas)->trigger();
    EXPECT_EQ(watcher.count, 1);
    EXPECT_TRUE(pictures);
    EXPECT_FALSE(scrollBars);
    // Digits, small letters, capitals, symbols, extended: "ab{c" has small letters and a brace.
    EXPECT_EQ(enabled, QList<bool>({false, true, false, false, true}));
    EXPECT_EQ(cursors, QList<Qt::CursorShape>({Qt::ArrowCursor, Qt::PointingHandCursor, Qt::ArrowCursor, Qt::ArrowCursor,
                                               Qt::PointingHandCursor}));
}

// A card of `count` entries whose strengths run over 0 to 99 (i * 37 % 100) and whose passwords
// are 3, 8 or 12 characters long (by i % 3), each length encrypted once and shared.
static void LargeCard(TFrmMain& main, int count)
{
    main.CardCmds().NuovaschedaExecute();
    SessionKeys& keys = main.Session().Keys();
    const QString passwords[] = {keys.EncryptPassword(AsBytes(QByteArray("abc"))),
                                 keys.EncryptPassword(AsBytes(QByteArray("abcdefgh"))),
                                 keys.EncryptPassword(AsBytes(QByteArray("abcdefghijkl")))};
    QList<EntryRecord>& records = main.Session().Card().records;
    records.reserve(count);
    for (int i = 0; i < count; ++i) {
        EntryRecord r;
        r.GroupTag = QStringLiteral(" ");
        r.PadFields();
        r.SetField(EntryField::Password, passwords[i % 3]);
        r.SetField(EntryField::SubstituteWord, QStringLiteral("sost-%1").arg(i));
        r.SetField(EntryField::GroupNodeIndex, QStringLiteral("1"));
        r.SetField(EntryField::StrengthValue, QString::number(i * 37 % 100));
        records.append(std::move(r));
    }
    main.Session().Card().groups.RebuildListIndex(records);
    main.RefreshCardViews();
}

// A large card's statistics are made while the window is already open and says so; once made,
// every figure and every row is what the card holds.
TEST(Extras, LargeCardStatisticsFillAfterTheWindowOpens)
{
    Extras f;
    TFrmMain& main = f.Main();
    const int count = 100000; // made in far longer than the watcher takes to see the window
    LargeCard(main, count);
    bool fillingAtFirst = false, noticeAtFirst = false, noticeAfter = true;
    int rowsAtFirst = -1;
    QStringList figures;
    std::vector<std::pair<int, int>> rows; // (value, length) as the list shows them
    QStringList revealed;
    // The window as its showing leaves it: looked at from an event posted while it is shown,
    // which comes before any the worker can post once started there (whatever the load).
    bool looked = false;
    ShowWatch firstShow([&](QWidget* shown) {
        auto* w = qobject_cast<TFrmGlobal*>(shown);
        if (!w || looked)
            return;
        looked = true;
        QMetaObject::invokeMethod(w, [&, w] {
            fillingAtFirst = w->Filling();
            noticeAtFirst = w->Lab_filling->isVisible();
            rowsAtFirst = w->Model()->rowCount();
        }, Qt::QueuedConnection);
    });
    ModalWatcher watcher([&](QWidget* modal) {
        auto* w = qobject_cast<TFrmGlobal*>(modal);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([w] { return !w->Filling(); }, 20000));
        noticeAfter = w->Lab_filling->isVisible();
        figures = {w->Lab_scarse->text(), w->Lab_buone->text(), w->Lab_ottime->text(), w->Lab_percent->text(),
                   w->Lab_meno->text(), w->Lab_piu->text()};
        QAbstractItemModel* m = w->Model();
        for (int r = 0; r < m->rowCount(); ++r)
            rows.emplace_back(m->index(r, SafetyRowsModel::Val).data().toInt(),
                              m->index(r, SafetyRowsModel::Chr).data().toInt());
        QTest::mouseClick(w->Sbdectut, Qt::LeftButton);
        for (int r : {0, 1, 2, count - 1})
            revealed << m->index(r, SafetyRowsModel::PasswordColumn).data().toString();
    });
    f.app->Launchers().ShowGlobal();
    EXPECT_EQ(watcher.count, 1);
    EXPECT_TRUE(fillingAtFirst);
    EXPECT_TRUE(noticeAtFirst);
    EXPECT_EQ(rowsAtFirst, 0);
    EXPECT_FALSE(noticeAfter);

    // The same figures worked out here: classes below 51, 51 to 69, 70 and above; the rows
    // sorted by value, entries of equal value in card order.
    std::vector<std::pair<int, int>> expected;
    int poor = 0, good = 0, excellent = 0;
    double sum = 0;
    const int lengths[] = {3, 8, 12};
    for (int i = 0; i < count; ++i) {
        const int v = i * 37 % 100;
        (v < 51 ? poor : v < 70 ? good : excellent) += 1;
        sum += v;
        expected.emplace_back(v, lengths[i % 3]);
    }
    std::stable_sort(expected.begin(), expected.end(), [](auto a, auto b) { return a.first < b.first; });
    EXPECT_EQ(figures, QStringList({QString::number(poor), QString::number(good), QString::number(excellent),
                                    SafetyStatistics::AverageText(sum / count), "0", "99"}));
    EXPECT_EQ(rows, expected);
    // Value 0 is held by entries 0, 100, 200 (lengths 3, 8, 12 by i % 3); the last row by one of 99.
    EXPECT_EQ(revealed.mid(0, 3), QStringList({"abc", "abcdefgh", "abcdefghijkl"}));
    EXPECT_EQ(revealed.last().size(), expected.back().second);
}

// Closed while its statistics are still being made, the window goes at once, without waiting
// for the worker, and leaves the card as it was; what the worker made is never shown, and the
// next opening fills again.
TEST(Extras, StatisticsWindowClosedWhileFilling)
{
    Extras f;
    TFrmMain& main = f.Main();
    const int count = 100000;
    LargeCard(main, count);
    // The worker held busy by the test, so that the window surely fills when it closes; were
    // the close to wait for the worker, the watchdog would let it go after a minute and the
    // checks below would find it free.
    std::promise<void> gate;
    std::atomic<bool> gateOpen{false};
    const auto open = [&] {
        if (!gateOpen.exchange(true))
            gate.set_value();
    };
    const std::shared_future<void> opened = gate.get_future().share();
    std::atomic<bool> workerHeld{true};
    BackgroundStatistics::Post([opened, &workerHeld] {
        opened.wait();
        workerHeld = false;
    });
    std::thread watchdog([&] {
        if (opened.wait_for(std::chrono::seconds(60)) == std::future_status::timeout)
            open();
    });
    bool fillingAtClose = false;
    QPointer<TFrmGlobal> closed;
    {
        ModalWatcher closing([&](QWidget* modal) {
            auto* w = qobject_cast<TFrmGlobal*>(modal);
            ASSERT_NE(w, nullptr);
            fillingAtClose = w->Filling();
            closed = w;
        });
        f.app->Launchers().ShowGlobal();
        EXPECT_EQ(closing.count, 1);
    }
    EXPECT_TRUE(fillingAtClose);
    EXPECT_TRUE(closed.isNull()) << "the window is freed once closed";
    EXPECT_TRUE(workerHeld) << "the close waited for the worker";
    open();
    watchdog.join();
    BackgroundStatistics::WaitIdle();
    QCoreApplication::processEvents(); // whatever the worker might have posted finds no window
    ASSERT_EQ(main.Card().records.size(), count);

    int total = -1;
    ModalWatcher again([&](QWidget* modal) {
        auto* w = qobject_cast<TFrmGlobal*>(modal);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([w] { return !w->Filling(); }, 20000));
        total = w->Lab_scarse->text().toInt() + w->Lab_buone->text().toInt() + w->Lab_ottime->text().toInt();
    });
    f.app->Launchers().ShowGlobal();
    EXPECT_EQ(again.count, 1);
    EXPECT_EQ(total, count);
    EXPECT_EQ(main.Session().ClearPassword(0).value_or(SecureBytes{}).size(), 3u);
}

// A sort button, let go, leaves the sorted rows unselected; the filter panel has its caption.
TEST(Extras, StatisticsSortLeavesNoRowSelected)
{
    Extras f;
    TFrmMain& main = f.Main();
    CardWith(main, {{QStringLiteral("lungapassword"), QStringLiteral("75")}, {QStringLiteral("pw"), QStringLiteral("30")}});
    QString caption;
    std::vector<int> opened, sorted;
    ModalWatcher watcher([&](QWidget* modal) {
        auto* w = qobject_cast<TFrmGlobal*>(modal);
        ASSERT_NE(w, nullptr);
        caption = w->Lab_global->text();
        opened = w->SelectedRows();
        w->Lv_pas->selectAll();
        QTest::mouseClick(w->Sbdec, Qt::LeftButton);
        sorted = w->SelectedRows();
    });
    f.app->Launchers().ShowGlobal();
    EXPECT_EQ(watcher.count, 1);
    EXPECT_EQ(caption, QStringLiteral("Global safety archive"));
    EXPECT_EQ(opened, std::vector<int>{0});
    EXPECT_TRUE(sorted.empty());
}

// The password column's hint follows NorvPaswColumnHint; the lock image tells when the card locked.
TEST(Extras, PasswordColumnAndLockImageHints)
{
    Extras f;
    TFrmMain& main = f.Main();
    CardWith(main, {{QStringLiteral("segreto"), QStringLiteral("60")}});
    EntryRecord& r = main.Session().Card().records.first();
    r.SetField(ExpiryStamp, QStringLiteral("01/02/2030 10.00.00"));
    r.SetField(ExpiryFlag, QStringLiteral("S"));
    RecordGridView* grid = main.Workspace().Lv_pas();
    const QPoint cell = grid->visualRect(grid->model()->index(0, RecordGridModel::ColPassword)).center();
    for (bool on : {true, false}) {
        { SettingsSnapshot changed = main.Settings(); changed.Lab_fum = on; main.UseSettings(changed); }
        QTest::mouseMove(grid->viewport(), cell);
        QMouseEvent move(QEvent::MouseMove, cell, grid->viewport()->mapToGlobal(cell), Qt::NoButton, {}, {});
        QApplication::sendEvent(grid->viewport(), &move);
        EXPECT_EQ(grid->toolTip(), on ? QStringLiteral(" ") + f.app->Lingua(535) + QStringLiteral(" 01/02/2030 10.00.00")
                                      : QString());
    }

    ManualClock clock(QDateTime(QDate(2026, 12, 13), QTime(14, 5)));
    f.app->SetClock(&clock);
    main.Session().State().Lab_path = QStringLiteral("/home/utente/Schede/Banca.tlq");
    main.State().Pan1 = true;
    QLabel* lock = main.Layout().Imglock;
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), lock->mapToGlobal(QPointF(2, 2)), Qt::NoButton, {}, {});
    QApplication::sendEvent(lock, &move);
    EXPECT_EQ(lock->toolTip(), QStringLiteral("Banca.tlq Locked to the hours: 14.05"));
    f.app->SetClock(nullptr);
}

// The card's print preview and the printer and page setup stop the inactivity timer and switch
// the tray menu while they are open, as every dialog does: the card is not locked behind them.
TEST(Extras, PreviewAndPrinterSetupPauseTheInactivityLock)
{
    Extras f;
    TFrmMain& main = f.Main();
    // A card as an open from a file leaves it: the inactivity timer would lock it.
    main.CardCmds().NuovaschedaExecute();
    AddEntry(main, QStringLiteral("segreto-1"));
    StagedCard staged;
    staged.card = main.Card();
    staged.path = f.Folder() + QStringLiteral("Banca.tlq");
    staged.wrappedSessionKey = main.Keys().WrappedSessionKey;
    staged.wrappedMasterPassphrase = main.Keys().WrapMaster(AsBytes(QByteArray("chiave-vera")));
    main.Session().Commit(std::move(staged));
    main.StartClocks();
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"card print", [&] { main.Finding().Finding().InchiaroExecute(); }},
        {"printer setup", [&] { main.Action(ActionId::FilePrintSetup1)->trigger(); }},
        {"page setup", [&] { main.Action(ActionId::FilePageSetup1)->trigger(); }},
        {"clipboard viewer", [&] { main.Workspace().VediclipboExecute(); }},
    };
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(main.Timer(1)->IsActive());
        bool timerRan = true;
        bool dialogMenu = false;
        ModalWatcher watcher([&](QWidget*) {
            timerRan = main.Timer(1)->IsActive();
            dialogMenu = main.TrayMenu() == main.PopupActionBarEx4();
            for (int i = 0; i < 20 * 60; ++i)
                Ticker(main, 1).Tick(); // what a running timer would count in twenty minutes
        });
        command();
        EXPECT_EQ(watcher.count, 1);
        EXPECT_FALSE(timerRan);
        EXPECT_TRUE(dialogMenu);
        EXPECT_FALSE(main.Session().IsLocked());
        EXPECT_TRUE(main.Timer(1)->IsActive());
        EXPECT_EQ(main.TrayMenu(), main.PopupActionBarEx2());
    }
    main.Session().Close();
}

// The page setup's paper is the paper of the next print.
TEST(Extras, PageSetupChoiceIsUsedByTheNextPrint)
{
    Extras f;
    ModalWatcher watcher([&](QWidget* modal) {
        auto* setup = qobject_cast<PaperDialog*>(modal);
        ASSERT_NE(setup, nullptr);
        setup->Paper->setCurrentIndex(setup->Paper->findText(QPageSize::name(QPageSize::Letter)));
        setup->accept();
    }, false);
    f.Main().Action(ActionId::FilePageSetup1)->trigger();
    EXPECT_EQ(watcher.count, 1);
    const QString pdf = f.Folder() + QStringLiteral("stampa.pdf");
    ReportRows rows;
    ASSERT_TRUE(CardPrinter::CardToPdf(pdf, rows, {}));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Letter landscape: 792 x 612 points.
    const QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf("/MediaBox");
    ASSERT_GE(at, 0);
    const QString box = QString::fromLatin1(bytes.mid(at, bytes.indexOf(']', at) - at + 1));
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^/MediaBox \[0 0 792(\.0+)? 612(\.0+)?\]$)")).match(box).hasMatch())
        << box.toStdString();
}

} // namespace
