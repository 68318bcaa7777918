#pragma once

#include "app/messageboxhost.h"
#include "app/soundplayer.h"
#include "app/ui/norvellaapp.h"
#include "app/ui/mainlayout.h"
#include "app/ui/tfrmmain.h"
#include "card/cardsession.h"
#include "card/sessionkeys.h"
#include "crypto/securebytes.h"
#include "app/clipboardguard.h"
#include "workspace/ui/cardworkspace.h"
#include "workspace/ui/grouptreeview.h"
#include "workspace/ui/recordgridmodel.h"
#include "workspace/ui/recordgridview.h"

#include "support/widgetfakes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <ostream>
#include <memory>

// The main window's timer n (1 .. 5), as the program fixture makes them.
inline ManualTimer& Ticker(TFrmMain& main, int n)
{
    return static_cast<ManualTimer&>(*main.Timer(n));
}

// A fresh program in a temporary program folder.
class AppFixture {
public:
    explicit AppFixture(const QStringList& parameters = {}, const std::function<void(const QString&)>& prepare = {})
    {
        if (prepare)
            prepare(Folder());
        app = std::make_unique<NorvellaApp>(Folder(), parameters, player, box);
        // Never the real keyboard of whatever display the tests run beside.
        app->capsLockOn = [] { return false; };
        // The main window's timers tick when the test says so.
        app->makeTimer = [](std::function<void()> onTick) -> std::unique_ptr<CountdownTimer> {
            return std::make_unique<ManualTimer>(std::move(onTick));
        };
    }
    ~AppFixture()
    {
        if (app && app->FrmMain) {
            // Closing without a save prompt and without message boxes.
            app->FrmMain->hide();
        }
    }
    QString Folder() const { return dir.path() + QLatin1Char('/'); }
    TFrmMain& Main() { return *app->FrmMain; }
    QByteArray ReadFile(const QString& name) const
    {
        QFile f(Folder() + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    RecordingMessageBox box;
    RecordingSoundPlayer player;
    std::unique_ptr<NorvellaApp> app;
};

// Adds a record to the open card with its password encrypted under the current session key.
inline void AddEntry(TFrmMain& main, const QString& password, int group = 1)
{
    AddEntry(main.Session(), password, group);
}

// Shows group node of the tree with a click on it (the tree must be shown).
inline void ClickNode(TFrmMain& main, int node)
{
    GroupTreeView* tree = main.Workspace().Tw2();
    QTreeWidgetItem* item = tree->ItemOf(node);
    if (!item) {
        ADD_FAILURE() << "no tree node " << node;
        return;
    }
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

// Highlights a grid row with a click on its identifier (modifiers extend the selection).
inline void ClickRow(TFrmMain& main, int row, Qt::KeyboardModifiers modifiers = {})
{
    RecordGridView* grid = main.Workspace().Lv_pas();
    const QRect cell = grid->visualRect(grid->model()->index(row, RecordGridModel::ColIdentifier));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cell.center());
}
