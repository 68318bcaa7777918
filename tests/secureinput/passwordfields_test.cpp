#include "app/eventsounds.h"
#include "app/languagetable.h"
#include "app/messages.h"
#include "secureinput/ui/passwordkeyfiles.h"
#include "secureinput/ui/passwordtoolkit.h"
#include "secureinput/ui/taklledit.h"
#include "secureinput/ui/virtualgridpage.h"
#include "support/manualtimer.h"
#include "support/recordingmessagebox.h"
#include "support/recordingsoundplayer.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString Clear(TAklEdit* field)
{
    const SecureBytes bytes = field->Password();
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// A two-field password window as the new-card dialog and the file-encryption window build it,
// with "Password parziale" and its length panel, and fills that tick when the test says.
struct Window {
    QDialog dialog;
    TAklEdit* edit1 = new TAklEdit(&dialog);
    TAklEdit* edit3 = new TAklEdit(&dialog);
    QCheckBox* cb1 = new QCheckBox(QStringLiteral("Norvella Umbrix Algorithm"), &dialog);
    QCheckBox* cb3 = new QCheckBox(QStringLiteral("Password parziale"), &dialog);
    QLabel* panPar = new QLabel(&dialog);
    VirtualGridPage* grids = new VirtualGridPage(&dialog);
    QPushButton* ok = new QPushButton(QStringLiteral("Ok"), &dialog);
    QPushButton* fill = new QPushButton(QStringLiteral("V"), &dialog);
    std::unique_ptr<PasswordToolkit> kit;
    ManualTimer* fillTimer = nullptr;

    explicit Window(bool protectedDisplay = true)
    {
        auto* column = new QVBoxLayout(&dialog);
        for (QWidget* w : std::initializer_list<QWidget*>{edit1, edit3, cb1, cb3, panPar, grids, ok, fill})
            column->addWidget(w);
        PasswordToolkit::Members m;
        m.password = edit1;
        m.confirmation = edit3;
        m.protectBox = cb1;
        m.partialBox = cb3;
        m.partialLabel = panPar;
        m.grids = grids;
        m.fill = fill;
        m.lockedWhileFilling = {ok};
        kit = std::make_unique<PasswordToolkit>(m);
        kit->makeFillTimer = [this](std::function<void()> step) {
            auto timer = std::make_unique<ManualTimer>(std::move(step));
            fillTimer = timer.get();
            return timer;
        };
        cb1->setChecked(protectedDisplay);
        kit->ApplyProtectBox();
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        edit1->setFocus();
    }

    void ClickCell(const QString& c)
    {
        int row = 0, col = 0;
        QTableWidget* grid = grids->FindCell(c, &row, &col);
        ASSERT_NE(grid, nullptr) << c.toStdString();
        const QRect cell = grid->visualRect(grid->model()->index(row, col));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
};

} // namespace

// Without protection the field shows the password as typed; the password itself is still
// kept only encrypted, and ticking the box masks it again.
TEST(PasswordFields, PlainDisplayShowsWhatIsTyped)
{
    Window w(false);
    QTest::keyClicks(w.edit1, QStringLiteral("Qv7#Lm"));
    EXPECT_EQ(w.edit1->displayText(), QStringLiteral("Qv7#Lm"));
    EXPECT_EQ(Clear(w.edit1), QStringLiteral("Qv7#Lm"));
    w.cb1->click();
    EXPECT_FALSE(w.edit1->displayText().contains(QStringLiteral("Qv7")));
    EXPECT_EQ(w.edit1->text(), QStringLiteral("      "));
    w.cb1->click();
    EXPECT_EQ(w.edit1->displayText(), QStringLiteral("Qv7#Lm"));
    EXPECT_EQ(Clear(w.edit1), QStringLiteral("Qv7#Lm"));
}

// "Password parziale": the length panel shows how many characters are selected, after the key
// or the mouse that selected them; nothing selected, or the box clear, shows nothing.
TEST(PasswordFields, PartialPanelShowsTheSelectionsLength)
{
    for (bool protectedDisplay : {true, false}) {
        SCOPED_TRACE(protectedDisplay ? "protected" : "plain");
        Window w(protectedDisplay);
        w.cb3->setChecked(true);
        QTest::keyClicks(w.edit1, QStringLiteral("abcdef"));
        EXPECT_EQ(w.panPar->text(), QString());
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(w.edit1, Qt::Key_Left, Qt::ShiftModifier);
        EXPECT_EQ(w.panPar->text(), QStringLiteral("3"));
        QTest::mouseClick(w.edit1, Qt::LeftButton, {}, QPoint(2, w.edit1->height() / 2));
        EXPECT_FALSE(w.edit1->hasSelectedText());
        EXPECT_EQ(w.panPar->text(), QString());
        QTest::keyClick(w.edit1, Qt::Key_End, Qt::ShiftModifier);
        EXPECT_EQ(w.panPar->text(), QStringLiteral("6"));
        QTest::keyClick(w.edit1, Qt::Key_Backspace);
        EXPECT_EQ(w.panPar->text(), QString());
        w.cb3->setChecked(false);
        QTest::keyClicks(w.edit1, QStringLiteral("xy"));
        QTest::keyClick(w.edit1, Qt::Key_Left, Qt::ShiftModifier);
        EXPECT_EQ(w.panPar->text(), QString());
    }
}

// Emptying the password with the keys empties its confirmation too.
TEST(PasswordFields, EmptyingThePasswordEmptiesTheConfirmation)
{
    struct Case {
        const char* name;
        QList<Qt::Key> keys;
    };
    const Case cases[] = {
        {"Backspace", {Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace}},
        {"Esc", {Qt::Key_Escape}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        QTest::keyClicks(w.edit1, QStringLiteral("abc"));
        QTest::keyClicks(w.edit3, QStringLiteral("abc"));
        ASSERT_EQ(Clear(w.edit3), QStringLiteral("abc"));
        for (Qt::Key key : c.keys)
            QTest::keyClick(w.edit1, key);
        EXPECT_EQ(w.edit1->PasswordLength(), 0);
        EXPECT_EQ(w.edit3->PasswordLength(), 0);
        EXPECT_EQ(w.edit3->text(), QString());
    }
    // A password that only shrinks keeps its confirmation.
    Window w;
    QTest::keyClicks(w.edit1, QStringLiteral("abc"));
    QTest::keyClicks(w.edit3, QStringLiteral("abc"));
    QTest::keyClick(w.edit1, Qt::Key_Backspace);
    EXPECT_EQ(Clear(w.edit3), QStringLiteral("abc"));
}

// A grid click made while the confirmation is the active field but there is no password yet
// starts the password; once there is one, the confirmation takes the characters.
TEST(PasswordFields, GridClickBeforeAnyPasswordGoesToThePassword)
{
    Window w;
    w.edit3->setFocus();
    ASSERT_EQ(w.kit->ActiveField(), w.edit3);
    w.ClickCell(QStringLiteral("k"));
    EXPECT_EQ(Clear(w.edit1), QStringLiteral("k"));
    EXPECT_EQ(w.edit3->PasswordLength(), 0);
    EXPECT_EQ(w.kit->ActiveField(), w.edit1);
    EXPECT_TRUE(w.edit1->hasFocus());
    w.edit3->setFocus();
    w.ClickCell(QStringLiteral("k"));
    EXPECT_EQ(Clear(w.edit3), QStringLiteral("k"));
    EXPECT_EQ(Clear(w.edit1), QStringLiteral("k"));
}

// The confirmation fill of a password too short to copy still makes the confirmation the
// field the grids work on; a longer one goes in a character a tick.
TEST(PasswordFields, ConfirmationFillMakesTheConfirmationActive)
{
    Window w;
    QTest::keyClicks(w.edit1, QStringLiteral("abcd"));
    w.fill->click();
    EXPECT_FALSE(w.kit->Filling());
    EXPECT_EQ(w.edit3->PasswordLength(), 0);
    EXPECT_EQ(w.kit->ActiveField(), w.edit3);
    w.ClickCell(QStringLiteral("a"));
    EXPECT_EQ(Clear(w.edit3), QStringLiteral("a"));
    EXPECT_EQ(Clear(w.edit1), QStringLiteral("abcd"));

    w.edit1->setFocus();
    QTest::keyClicks(w.edit1, QStringLiteral("e"));
    w.fill->click();
    ASSERT_TRUE(w.kit->Filling());
    ASSERT_NE(w.fillTimer, nullptr);
    EXPECT_EQ(w.edit3->PasswordLength(), 0);
    for (int i = 1; i <= 5; ++i) {
        w.fillTimer->Tick();
        EXPECT_EQ(w.edit3->PasswordLength(), i);
    }
    EXPECT_FALSE(w.kit->Filling());
    EXPECT_EQ(Clear(w.edit3), QStringLiteral("abcde"));
    EXPECT_TRUE(w.ok->isEnabled());
    EXPECT_TRUE(w.edit3->hasFocus());
}

// A key read from a key file goes into the password field one character a tick, as every fill
// does: the window waits for it (Ok, the protection box, typing), then the caret stands at the
// end. With "Password parziale" it follows what is typed; otherwise it replaces both fields.
TEST(PasswordFields, KeyFromAFileGoesInACharacterATick)
{
    QTemporaryDir dir;
    RecordingSoundPlayer player;
    RecordingMessageBox box;
    EventSounds sounds{dir.path(), player};
    LanguageTable language{dir.path()};
    Messages messages{language, box, sounds};
    const QString path = dir.filePath(QStringLiteral("chiave.srd"));
    {
        Window writer(false);
        PasswordKeyFiles files(*writer.kit, PasswordHost(messages, box, sounds));
        QTest::keyClicks(writer.edit1, QStringLiteral("File9"));
        ASSERT_EQ(files.WriteTo(path, false), KeyFileResult::Ok);
    }

    for (bool partial : {false, true}) {
        SCOPED_TRACE(partial ? "partial" : "whole");
        Window w;
        PasswordKeyFiles files(*w.kit, PasswordHost(messages, box, sounds));
        QTest::keyClicks(w.edit1, QStringLiteral("ab"));
        QTest::keyClicks(w.edit3, QStringLiteral("ab"));
        w.edit1->setFocus();
        ASSERT_EQ(files.ReadFrom(path, partial), KeyFileResult::Ok);
        ASSERT_TRUE(w.kit->Filling());
        ASSERT_NE(w.fillTimer, nullptr);
        const int kept = partial ? 2 : 0;
        EXPECT_EQ(w.edit1->PasswordLength(), kept);
        EXPECT_EQ(w.edit3->PasswordLength(), partial ? 2 : 0);
        EXPECT_FALSE(w.ok->isEnabled());
        EXPECT_FALSE(w.cb1->isEnabled());
        QTest::keyClicks(w.edit1, QStringLiteral("zz"));
        for (int i = 1; i <= 5; ++i) {
            w.fillTimer->Tick();
            EXPECT_EQ(w.edit1->PasswordLength(), kept + i);
            EXPECT_EQ(w.edit1->text(), QString(kept + i, QLatin1Char(' ')));
        }
        EXPECT_FALSE(w.kit->Filling());
        EXPECT_EQ(Clear(w.edit1), partial ? QStringLiteral("abFile9") : QStringLiteral("File9"));
        EXPECT_TRUE(w.ok->isEnabled());
        EXPECT_TRUE(w.cb1->isEnabled());
        EXPECT_TRUE(w.edit1->hasFocus());
        EXPECT_EQ(w.edit1->cursorPosition(), w.edit1->PasswordLength());
    }
    EXPECT_TRUE(box.shown.isEmpty());
}
