/*
 * A gtest fixture that puts the card workspace's group tree and record grid side by side in one
 * window, wired to recording or in-memory fakes: a site opener, a clipboard, a manual timer and a
 * fixed clock. Its helpers click nodes and rows, read identifiers from the grid and from the card,
 * simulate drag-and-drop onto the tree, and wait for a background re-encryption to finish. Open
 * must run before any helper, because every helper goes through ws. Members are declared so the
 * session, shell and fakes exist before the services that take references to them, and the
 * unique_ptrs are destroyed first, in reverse order.
 */
#pragma once

#include "app/shellservices.h"
#include "app/tmodulo1.h"
#include "card/cardmodel.h"
#include "card/reencryptiontriggers.h"
#include "support/recordingsiteopener.h"
#include "app/clipboardguard.h"
#include "workspace/workspacefixture.h"
#include "workspace/ui/cardworkspace.h"
#include "workspace/ui/grouptreeview.h"
#include "workspace/ui/recordgridmodel.h"
#include "workspace/ui/recordgridview.h"
#include "workspace/ui/workspaceservices.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QHBoxLayout>
#include <QMimeData>
#include <QTest>
#include <QWidget>

#include <memory>
#include <thread>

// A window holding the workspace's tree and grid over a card, with recording fakes. Dialogs
// are shown without a modal loop so the test drives them.
class WorkspaceUi : public ::testing::Test {
protected:
    // Records: A, B in group 2 (Internet), C in group 3 (Intranet), D in group 5 (Programmi).
    static QList<EntryRecord> DefaultRecords(SessionFixture& s)
    {
        return {MakeRecord(s, "A", 2, "Internet", "passA11"), MakeRecord(s, "B", 2, "Internet", "passB22"),
                MakeRecord(s, "C", 3, "Intranet", "passC33"), MakeRecord(s, "D", 5, "Programmi", "passD44")};
    }

    void Open(const CardModel& c)
    {
        // card is a reference to the session's card model, so this copies c into that model rather
        // than rebinding the member.
        card = c;
        // ShellServices, WorkspaceServices and CardWorkspace are built in this order because each
        // takes a reference to the one before it.
        shellServices = std::make_unique<ShellServices>(shell.config, shell.language, shell.messages, shell.box,
                                                        shell.sounds, *clipboard, sites, shell.dir.path());
        services = std::make_unique<WorkspaceServices>(*shellServices, session.card, modulo.ImageList1, triggers);
        // The workspace reads the fixture's now member on every call, so a test can move the clock
        // after Open.
        services->now = [this] { return now; };
        // Dialogs are only shown and the call returns at once, so the test can find and drive a
        // dialog while it is open.
        services->showModal = [](QDialog* d) { d->show(); };
        ws = std::make_unique<CardWorkspace>(*services, *clipboard, &timer, &window);
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(ws->Tw2());
        layout->addWidget(ws->Lv_pas(), 1);
        window.resize(1000, 700);
        window.show();
        // An ASSERT failure here returns only from Open, so the caller carries on unless it checks
        // for failures.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ws->CardOpened();
        // Expanding every node gives nested items a visible rect for ClickNode and DropOnTree.
        ws->Tw2()->expandAll();
    }
    void Open() { Open(MakeCard(DefaultRecords(session))); }

    void ClickNode(int node)
    {
        GroupTreeView* tree = ws->Tw2();
        QTreeWidgetItem* item = tree->ItemOf(node);
        ASSERT_NE(item, nullptr);
        // Scrolling first keeps the computed click point inside the viewport.
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    }
    void ClickRow(int row, Qt::KeyboardModifiers mods = {})
    {
        RecordGridView* grid = ws->Lv_pas();
        const QRect r = grid->visualRect(grid->model()->index(row, RecordGridModel::ColIdentifier));
        // Passing Qt::ControlModifier or Qt::ShiftModifier in mods lets tests build multi-row
        // selections.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, r.center());
    }
    QStringList GridIdentifiers() const
    {
        QStringList ids;
        const RecordGridModel& m = ws->GridModel();
        for (int r = 0; r < m.rowCount(); ++r)
            ids.append(m.index(r, RecordGridModel::ColIdentifier).data().toString());
        return ids;
    }
    QStringList RecordIdentifiers() const
    {
        QStringList ids;
        for (const EntryRecord& r : card.records)
            ids.append(r.Field(Identifier));
        return ids;
    }

    // Drag events onto the tree: a drop at node (or at an empty spot for -1).
    bool DropOnTree(QMimeData* mime, int node)
    {
        GroupTreeView* tree = ws->Tw2();
        QPoint at;
        if (node >= 0) {
            tree->scrollToItem(tree->ItemOf(node));
            at = tree->visualItemRect(tree->ItemOf(node)).center();
        } else {
            // With node -1, the drop point is 5 pixels in from the left and 3 above the viewport's
            // bottom edge, meant to land on no item.
            at = QPoint(5, tree->viewport()->height() - 3);
        }
        QDragEnterEvent enter(at, Qt::MoveAction | Qt::CopyAction, mime, Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction | Qt::CopyAction, mime, Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &move);
        // As in a real drag, the drop is sent only if the tree accepted the move, and the result
        // reports that acceptance.
        const bool accepted = move.isAccepted();
        if (accepted) {
            QDropEvent drop(at, Qt::MoveAction | Qt::CopyAction, mime, Qt::LeftButton, {});
            QApplication::sendEvent(tree->viewport(), &drop);
        }
        // The helper takes ownership of mime, so callers pass GroupDrag() or RowDrag() straight
        // in.
        delete mime;
        return accepted;
    }
    static QMimeData* GroupDrag(int node)
    {
        auto* mime = new QMimeData;
        // The payload is the node number as decimal text; node 5 gives "5".
        mime->setData(QString::fromLatin1(GroupTreeView::kGroupMime), QByteArray::number(node));
        return mime;
    }
    QMimeData* RowDrag()
    {
        // Encodes whatever rows are currently selected, so select rows with ClickRow first.
        return ws->GridModel().mimeData(ws->Lv_pas()->selectionModel()->selectedRows());
    }

    // Lets a re-encryption a click started on the worker finish and be put in place by the
    // event loop, as the program's loop does.
    void SettleReencryption()
    {
        // Polls up to a million times, processing events so the finished result is put in place
        // and yielding so the worker thread can progress.
        for (int i = 0; i < 1000000 && session.card.ReencryptionRunning(); ++i) {
            QCoreApplication::processEvents();
            std::this_thread::yield();
        }
        ASSERT_FALSE(session.card.ReencryptionRunning());
    }

    SessionFixture session;
    ShellFixture shell;
    TModulo1 modulo{shell.dir.path()};
    CardModel& card = session.card.Card();
    RecordingSiteOpener sites;
    ReencryptionTriggers triggers;
    MemoryClipboard memoryClipboard;
    // The workspace uses this pointer, which targets the in-memory clipboard.
    ClipboardAccess* clipboard = &memoryClipboard;
    ManualTimer timer;
    QDateTime now{QDate(2024, 3, 1), QTime(10, 0, 0)};
    QWidget window;
    std::unique_ptr<ShellServices> shellServices;
    std::unique_ptr<WorkspaceServices> services;
    std::unique_ptr<CardWorkspace> ws;
};
