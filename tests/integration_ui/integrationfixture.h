#pragma once

#include "app_ui/programui.h"

#include "workspace/ui/tfrmgruppi.h"
#include "workspace/ui/tfrmpasw.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTreeWidgetItemIterator>

// One entry as the user types it into the entry editor.
struct TypedEntry {
    QString identifier;
    QString user;
    QString password;
};

// Names a group in the group dialog that the action opens (new group, subgroup or modify).
inline void GroupThroughDialog(TFrmMain& main, ActionId action, const QString& name)
{
    ModalWatcher watcher([&](QWidget* modal) {
        auto* dialog = qobject_cast<TFrmGruppi*>(modal);
        ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
        dialog->Edit1->selectAll();
        QTest::keyClicks(dialog->Edit1, name);
        QTest::mouseClick(dialog->SbOk, Qt::LeftButton);
    });
    main.Action(action)->trigger();
    EXPECT_EQ(watcher.count, 1) << ActionName(action);
}

// Types entries into the entry editor that the insert action opens for the group node.
inline void EntriesThroughEditor(TFrmMain& main, int node, const QList<TypedEntry>& entries)
{
    ClickNode(main, node);
    ModalWatcher watcher([&](QWidget* modal) {
        auto* editor = qobject_cast<TFrmPasw*>(modal);
        ASSERT_NE(editor, nullptr) << modal->metaObject()->className();
        for (const TypedEntry& e : entries) {
            QTest::keyClicks(editor->EdIdent, e.identifier);
            QTest::keyClicks(editor->EdUser, e.user);
            QTest::keyClicks(editor->Edit1, e.password);
            QTest::mouseClick(editor->SbOk, Qt::LeftButton);
        }
    });
    main.Action(ActionId::Inseriscipas)->trigger();
    EXPECT_EQ(watcher.count, 1);
}

// Drags group node onto target with the tree's own drag data and drop events; false when the
// tree refused the drop.
inline bool DragGroup(TFrmMain& main, int node, int target)
{
    GroupTreeView* tree = main.Workspace().Tw2();
    ClickNode(main, node);
    QMimeData* mime = tree->model()->mimeData({tree->currentIndex()});
    tree->scrollToItem(tree->ItemOf(target));
    const QPoint at = tree->visualItemRect(tree->ItemOf(target)).center();
    QDragEnterEvent enter(at, Qt::MoveAction, mime, Qt::LeftButton, {});
    QApplication::sendEvent(tree->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, mime, Qt::LeftButton, {});
    QApplication::sendEvent(tree->viewport(), &move);
    const bool accepted = move.isAccepted();
    if (accepted) {
        QDropEvent drop(at, Qt::MoveAction, mime, Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &drop);
    }
    delete mime;
    return accepted;
}

// The tree as the view shows it: one "depth text" line per node in tree order.
inline QStringList TreeShown(TFrmMain& main)
{
    QStringList lines;
    for (QTreeWidgetItemIterator it(main.Workspace().Tw2()); *it; ++it) {
        int depth = 0;
        for (const QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
            ++depth;
        lines << QString::number(depth) + QLatin1Char(' ') + (*it)->text(0);
    }
    return lines;
}

// Every entry as "identifier user @ group" with the group its index points at now.
inline QStringList EntriesWithGroups(TFrmMain& main)
{
    QStringList lines;
    const CardModel& card = main.Card();
    for (const EntryRecord& r : card.records) {
        const int group = r.GroupIndex();
        const QString name = card.groups.IsValidNode(group) ? card.groups.nodes[group].text : QStringLiteral("?");
        lines << r.Field(EntryField::Identifier) + QLatin1Char(' ') + r.Field(EntryField::UserName)
                     + QStringLiteral(" @ ") + name;
    }
    return lines;
}

// The identifiers the grid shows.
inline QStringList GridShown(TFrmMain& main)
{
    QStringList ids;
    const RecordGridModel& model = main.Workspace().GridModel();
    for (int row = 0; row < model.rowCount(); ++row)
        ids << model.index(row, RecordGridModel::ColIdentifier).data().toString();
    return ids;
}

// The group index of each record, in record order.
inline QList<int> GroupIndexes(TFrmMain& main)
{
    QList<int> groups;
    for (const EntryRecord& r : main.Card().records)
        groups << r.GroupIndex();
    return groups;
}
