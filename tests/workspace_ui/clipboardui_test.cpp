/*
 * Drives the workspace window through the WorkspaceUi fixture against the system clipboard to
 * check the copy countdown. Copying a password or user name puts it on the clipboard with a secret
 * hint, and a second copy is refused while the countdown runs. Ticks of the clipboard object clear
 * the value, while tree clicks and group actions stop the countdown. SetUp points the fixture's
 * clipboard at a QtClipboardAccess, empties the system clipboard so no earlier text carries over,
 * and records the sound given to the clear event so plays can be counted.
 */
#include "workspaceuifixture.h"

#include "workspace/ui/qtclipboardaccess.h"
#include "workspace/ui/tfrmclipbo.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QClipboard>
#include <QPlainTextEdit>

namespace {

class ClipboardUi : public WorkspaceUi {
protected:
    void SetUp() override
    {
        clipboard = &desktop;
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
        clearSound = shell.GiveSound(EventSounds::Event::ClipboardClear);
    }
    QtClipboardAccess desktop;
    QString clearSound;
};

} // namespace

TEST_F(ClipboardUi, CopyGoesToTheClipboardMarkedSecretAndIsClearedByTheCountdown)
{
    Open();
    ClickNode(2);
    ClickRow(1);
    ws->ClipboExecute();
    QClipboard* system = QGuiApplication::clipboard();
    // Row 1 of node 2 holds passB22. The copy also carries the KDE password manager hint set to
    // secret, and the selection clipboard, where the platform has one, does not receive the value.
    EXPECT_EQ(system->text(QClipboard::Clipboard), "passB22");
    const QMimeData* data = system->mimeData(QClipboard::Clipboard);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data("x-kde-passwordManagerHint"), QByteArray("secret"));
    if (system->supportsSelection()) {
        EXPECT_NE(system->text(QClipboard::Selection), "passB22");
    }
    EXPECT_EQ(ws->Summary().Lab_clipbo, "Cancella tra 5 Secondi");
    EXPECT_TRUE(timer.active);

    // A second copy is refused with the reason.
    ClickRow(0);
    // The refused copy leaves the first value in place and reports the remaining seconds in the
    // message.
    ws->ClipboExecute();
    EXPECT_EQ(system->text(QClipboard::Clipboard), "passB22");
    ASSERT_EQ(shell.box.shown.size(), 1);
    EXPECT_EQ(shell.box.shown[0].text, "Impossibile esegure questa operazione! Cancella tra 5 Secondi");

    // Five ticks empty the clipboard, play the clear sound once and select the copied row again.
    // One more tick resets the label and stops the timer.
    for (int i = 0; i < 5; ++i)
        ws->Clipboard().Tick();
    EXPECT_TRUE(system->text(QClipboard::Clipboard).isEmpty());
    EXPECT_EQ(ws->Summary().Lab_clipbo, "Clipboard cancellata");
    EXPECT_EQ(shell.Played(clearSound), 1);
    EXPECT_EQ(ws->Lv_pas()->FirstSelectedRow(), 1); // the row of the copy again
    ws->Clipboard().Tick();
    EXPECT_EQ(ws->Summary().Lab_clipbo, "Contenuti");
    EXPECT_FALSE(timer.active);
}

TEST_F(ClipboardUi, GroupActionsStopTheCountdownAndLeaveOthersTextAlone)
{
    Open();
    ClickNode(2);
    ClickRow(0);
    ws->ClipboExecute();
    ws->Clipboard().Tick();
    ClickNode(3); // the tree click ends the copy: its value leaves the clipboard
    EXPECT_TRUE(QGuiApplication::clipboard()->text(QClipboard::Clipboard).isEmpty());
    EXPECT_FALSE(timer.active);
    EXPECT_EQ(ws->Summary().Lab_clipbo, "Contenuti");

    ClickRow(0);
    ws->UserclipboExecute();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "c@user");
    // Text put there by someone else must survive the group action's stop and the lock-or-exit
    // clear alike.
    QGuiApplication::clipboard()->setText("copied elsewhere");
    ws->GruppoExecute(); // the preamble stops the countdown
    EXPECT_FALSE(timer.active);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "copied elsewhere");
    ws->ClearClipboardOnLockOrExit();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "copied elsewhere");
}

TEST_F(ClipboardUi, ViewerMasksTheProgramsOwnValue)
{
    Open();
    ClickNode(2);
    ClickRow(0);
    ws->ClipboExecute();
    ws->VediclipboExecute();
    auto* viewer = window.findChild<TFrmClipbo*>();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->Lab_titolo->text(), "Appunti del sistema");
    // The program's own value is masked with the same length, 7 for passA11, until Cb_show is
    // ticked. After that, text from another source is shown as well.
    EXPECT_FALSE(viewer->JvxClipboardViewer1->toPlainText().contains("passA11"));
    EXPECT_EQ(viewer->JvxClipboardViewer1->toPlainText().size(), 7);
    viewer->Cb_show->setChecked(true);
    EXPECT_EQ(viewer->JvxClipboardViewer1->toPlainText(), "passA11");
    QGuiApplication::clipboard()->setText("someone else");
    EXPECT_EQ(viewer->JvxClipboardViewer1->toPlainText(), "someone else");
    viewer->close();
}

// When the copied value leaves the clipboard during the countdown (emptied while the viewer
// shows it, or by the clear command), the summary row says it is gone and drops the lock icon.
TEST_F(ClipboardUi, ACountdownWhoseValueIsGoneSaysSo)
{
    Open();
    ClickNode(2);
    ClickRow(1);
    ws->ClipboExecute();
    ws->VediclipboExecute();
    auto* viewer = window.findChild<TFrmClipbo*>();
    ASSERT_NE(viewer, nullptr);
    // Emptying the clipboard behind the countdown makes the next tick report the value as gone,
    // stop the timer and hide the icons, which lets a new copy through.
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    ws->Clipboard().Tick();
    viewer->close();
    EXPECT_EQ(ws->Summary().Lab_clipbo, "Valore copiato non più negli appunti");
    EXPECT_FALSE(ws->Clipboard().IconsShown());
    EXPECT_FALSE(timer.active);
    ws->ClipboExecute(); // and a new copy may go
    EXPECT_EQ(QGuiApplication::clipboard()->text(QClipboard::Clipboard), "passB22");

    // PulclipboExecute clears on command and shows the same cleared label as the countdown.
    ws->PulclipboExecute();
    EXPECT_TRUE(QGuiApplication::clipboard()->text(QClipboard::Clipboard).isEmpty());
    EXPECT_EQ(ws->Summary().Lab_clipbo, "Clipboard cancellata");
    EXPECT_FALSE(ws->Clipboard().IconsShown());
}

TEST_F(ClipboardUi, DraggingFromTheGridGivesTheUserNameOrPasswordAsText)
{
    Open();
    ClickNode(2);
    ClickRow(1);
    RecordGridView* grid = ws->Lv_pas();
    bool secret = false;
    // The user name column drags as plain text with secret false, and the password column sets
    // secret. A row that is not selected gives a null string.
    EXPECT_EQ(grid->dragText(1, RecordGridModel::ColUserName, &secret), "b@user");
    EXPECT_FALSE(secret);
    EXPECT_EQ(grid->dragText(1, RecordGridModel::ColPassword, &secret), "passB22");
    EXPECT_TRUE(secret);
    EXPECT_TRUE(grid->dragText(0, RecordGridModel::ColPassword, &secret).isNull()); // not selected
    // Rows dragged from other columns carry their records' indexes.
    QMimeData* rows = ws->GridModel().mimeData(grid->selectionModel()->selectedRows());
    EXPECT_EQ(RecordGridModel::RecordsFromMime(rows), QList<int>{1});
    delete rows;
}
