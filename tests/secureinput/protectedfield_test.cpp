#include "app/dictionaryfile.h"
#include "crypto/cryptoerror.h"
#include "crypto/randomsource.h"
#include "loopbackinjector.h"
#include "secureinput/ui/passwordtoolkit.h"
#include "secureinput/ui/safetypanel.h"
#include "secureinput/ui/taklledit.h"
#include "secureinput/ui/virtualgridpage.h"
#include "support/testrandomsources.h"

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QDialog>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

const char* const kDistinctive = "Qv7#Lm2pXz";

QString Clear(TAklEdit* field)
{
    const SecureBytes bytes = field->Password();
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// A password window as the hosts build one: two fields, the protection box, the grid page,
// the safety panel, the slider with its decoy edit, and the buttons.
struct Host {
    QDialog dialog;
    TAklEdit* edit1 = new TAklEdit(&dialog);
    TAklEdit* edit3 = new TAklEdit(&dialog);
    QCheckBox* cb1 = new QCheckBox(QStringLiteral("Norvella Umbrix Algorithm"), &dialog);
    VirtualGridPage* grids = new VirtualGridPage(&dialog);
    SafetyPanel* safety = new SafetyPanel(nullptr, &dialog);
    QSlider* slider = new QSlider(Qt::Horizontal, &dialog);
    QLineEdit* decoyEdit = new QLineEdit(&dialog);
    QPushButton* ok = new QPushButton(QStringLiteral("Ok"), &dialog);
    QPushButton* reverse = new QPushButton(QStringLiteral("R"), &dialog);
    QPushButton* fill = new QPushButton(QStringLiteral("V"), &dialog);
    std::unique_ptr<PasswordToolkit> kit;
    int failures = 0;

    Host()
    {
        auto* column = new QVBoxLayout(&dialog);
        for (QWidget* w : std::initializer_list<QWidget*>{edit1, edit3, cb1, grids, safety, slider, decoyEdit, ok, reverse, fill})
            column->addWidget(w);
        PasswordToolkit::Members m;
        m.password = edit1;
        m.confirmation = edit3;
        m.protectBox = cb1;
        m.grids = grids;
        m.safety = safety;
        m.slider = slider;
        m.decoyEdit = decoyEdit;
        m.reverse = reverse;
        m.fill = fill;
        m.lockedWhileFilling = {ok};
        kit = std::make_unique<PasswordToolkit>(m);
        kit->onCipherFailure = [this] { ++failures; };
        cb1->setChecked(true);
        kit->ApplyProtectBox();
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        edit1->setFocus();
    }

    // Decoys through keys, the host's window active again (an earlier test may have left
    // another window active) and the password field focused.
    void UseDecoys(LoopbackInjector& keys)
    {
        kit->SetKeyInjector(&keys, QString());
        kit->ApplyAntiKeylogger(true);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        edit1->setFocus();
    }
};

// A source that fails, as a broken system generator would.
} // namespace

TEST(ProtectedField, TypedPasswordIsHeldNowhereInClear)
{
    Host host;
    QTest::keyClicks(host.edit1, QString::fromLatin1(kDistinctive));
    const QString secret = QString::fromLatin1(kDistinctive);
    EXPECT_EQ(Clear(host.edit1), secret);

    TAklEdit* f = host.edit1;
    EXPECT_EQ(f->text(), QString(secret.size(), QLatin1Char(' ')));
    EXPECT_FALSE(f->displayText().contains(QStringLiteral("Qv7")));
    EXPECT_FALSE(f->isUndoAvailable());
    EXPECT_FALSE(f->isRedoAvailable());
    for (Qt::InputMethodQuery q : {Qt::ImSurroundingText, Qt::ImCurrentSelection, Qt::ImTextBeforeCursor, Qt::ImTextAfterCursor})
        EXPECT_FALSE(f->inputMethodQuery(q).toString().contains(QStringLiteral("Qv7"))) << q;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(f);
    ASSERT_NE(a, nullptr);
    for (QAccessible::Text t : {QAccessible::Name, QAccessible::Value, QAccessible::Description})
        EXPECT_FALSE(a->text(t).contains(QStringLiteral("Qv7"))) << t;
    if (QAccessibleTextInterface* ti = a->textInterface()) {
        EXPECT_FALSE(ti->text(0, ti->characterCount()).contains(QStringLiteral("Qv7")));
    }
    // Nothing in the window's widgets holds it either.
    for (QLineEdit* e : host.dialog.findChildren<QLineEdit*>())
        EXPECT_FALSE(e->text().contains(QStringLiteral("Qv7"))) << e->objectName().toStdString();

    // Plain display holds it and shows it; back to protected, and the text stays.
    host.cb1->click();
    EXPECT_EQ(f->text(), secret);
    EXPECT_EQ(f->displayText(), secret);
    host.cb1->click();
    EXPECT_EQ(f->text(), QString(secret.size(), QLatin1Char(' ')));
    EXPECT_EQ(Clear(f), secret);
}

// Keys and caret moves through real events, as the user makes them.
TEST(ProtectedField, EditingWithRealKeys)
{
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    struct Case {
        const char* name;
        QList<Step> steps;
        QString after;
        int caret;
    };
    const Case cases[] = {
        {"backspace at the end", {{Qt::Key_Backspace, {}}}, QStringLiteral("abcd"), 4},
        {"delete before the last", {{Qt::Key_Left, {}}, {Qt::Key_Delete, {}}}, QStringLiteral("abcd"), 4},
        {"type in the middle", {{Qt::Key_Home, {}}, {Qt::Key_Right, {}}, {Qt::Key_X, {}}}, QStringLiteral("axbcde"), 2},
        {"type over a selection", {{Qt::Key_Home, {}}, {Qt::Key_Right, Qt::ShiftModifier}, {Qt::Key_Right, Qt::ShiftModifier}, {Qt::Key_X, {}}}, QStringLiteral("xcde"), 1},
        {"delete a selection", {{Qt::Key_End, {}}, {Qt::Key_Left, Qt::ShiftModifier}, {Qt::Key_Left, Qt::ShiftModifier}, {Qt::Key_Delete, {}}}, QStringLiteral("abc"), 3},
        {"delete at the end does nothing", {{Qt::Key_Delete, {}}}, QStringLiteral("abcde"), 5},
        {"escape empties", {{Qt::Key_Escape, {}}}, QString(), 0},
    };
    for (bool protectedDisplay : {true, false}) {
        for (const Case& t : cases) {
            SCOPED_TRACE(std::string(t.name) + (protectedDisplay ? " protected" : " plain"));
            Host host;
            if (!protectedDisplay)
                host.cb1->click();
            QTest::keyClicks(host.edit1, QStringLiteral("abcde"));
            for (const Step& s : t.steps)
                QTest::keyClick(host.edit1, s.key, s.mods);
            EXPECT_EQ(Clear(host.edit1), t.after);
            EXPECT_EQ(host.edit1->text().size(), t.after.size());
            EXPECT_EQ(host.edit1->cursorPosition(), t.caret);
        }
    }
}

TEST(ProtectedField, FullFieldAndUnprintableCharacters)
{
    Host host;
    QTest::keyClicks(host.edit1, QString(40, QLatin1Char('a')));
    QTest::keyClicks(host.edit1, QStringLiteral("b"));
    EXPECT_EQ(Clear(host.edit1), QString(40, QLatin1Char('a')));
    QTest::keyClick(host.edit1, Qt::Key_Backspace);
    EXPECT_EQ(host.edit1->text().size(), 39);

    Host other;
    // Control characters, a character Windows-1252 lacks, and the euro sign, which it has.
    for (const QString& text : {QStringLiteral("\x01"), QStringLiteral("\t"), QStringLiteral("\u0142"), QStringLiteral("\u20ac")})
        QTest::sendKeyEvent(QTest::Click, other.edit1, Qt::Key_unknown, text, Qt::NoModifier);
    const SecureBytes bytes = other.edit1->Password();
    ASSERT_EQ(bytes.size(), 1u);
    EXPECT_EQ(bytes[0], 0x80); // the euro sign in Windows-1252
}

// No route puts text into the field or takes it out but typing.
TEST(ProtectedField, ClipboardRoutesAreBlocked)
{
    struct Chord {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    const Chord chords[] = {
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier},      {"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier},      {"Ctrl+Insert", Qt::Key_Insert, Qt::ControlModifier},
        {"Ctrl+X", Qt::Key_X, Qt::ControlModifier},      {"Shift+Delete", Qt::Key_Delete, Qt::ShiftModifier},
        {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier},      {"Ctrl+Y", Qt::Key_Y, Qt::ControlModifier},
        {"Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
    };
    for (bool protectedDisplay : {true, false}) {
        Host host;
        if (!protectedDisplay)
            host.cb1->click();
        QTest::keyClicks(host.edit1, QStringLiteral("abc"));
        host.edit1->selectAll();
        for (const Chord& c : chords) {
            SCOPED_TRACE(std::string(c.name) + (protectedDisplay ? " protected" : " plain"));
            QGuiApplication::clipboard()->setText(QStringLiteral("PASTED"));
            QTest::keyClick(host.edit1, c.key, c.mods);
            EXPECT_EQ(Clear(host.edit1), QStringLiteral("abc"));
            const QString onClipboard = QGuiApplication::clipboard()->text();
            EXPECT_FALSE(onClipboard.contains(QStringLiteral("abc")));
        }
        // Ctrl+C and Ctrl+V empty a text clipboard, as entering the field does.
        QGuiApplication::clipboard()->setText(QStringLiteral("PASTED"));
        QTest::keyClick(host.edit1, Qt::Key_V, Qt::ControlModifier);
        EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());

        // Middle click (the X11 primary selection), drag and drop, an input-method commit.
        QGuiApplication::clipboard()->setText(QStringLiteral("PASTED"), QClipboard::Selection);
        QTest::mouseClick(host.edit1, Qt::MiddleButton);
        QMimeData mime;
        mime.setText(QStringLiteral("DROPPED"));
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(host.edit1, &drop);
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("IME"));
        QCoreApplication::sendEvent(host.edit1, &commit);
        EXPECT_EQ(Clear(host.edit1), QStringLiteral("abc"));
        EXPECT_FALSE(host.edit1->acceptDrops());
        EXPECT_EQ(host.edit1->contextMenuPolicy(), Qt::NoContextMenu);
    }
}

// A failure of the cipher while typing empties both fields and reports it once; nothing
// typed is left behind.
TEST(ProtectedField, CipherFailureWipesBothFields)
{
    Host host;
    QTest::keyClicks(host.edit1, QStringLiteral("abcdef"));
    host.edit3->setFocus();
    QTest::keyClicks(host.edit3, QStringLiteral("abc"));
    host.edit1->setFocus();
    FailingRandomSource failing;
    host.edit1->SetRandomSource(failing);
    QTest::keyClicks(host.edit1, QStringLiteral("g"));
    host.edit1->SetRandomSource(RandomSource::System());
    EXPECT_EQ(host.failures, 1);
    EXPECT_TRUE(host.edit1->text().isEmpty());
    EXPECT_TRUE(host.edit3->text().isEmpty());
    EXPECT_EQ(host.edit1->PasswordLength(), 0);
    EXPECT_EQ(host.edit3->PasswordLength(), 0);
    // The field works again afterwards.
    QTest::keyClicks(host.edit1, QStringLiteral("xy"));
    EXPECT_EQ(Clear(host.edit1), QStringLiteral("xy"));
}

// Grid clicks go in at the caret and leave the caret after the character, in either display.
TEST(ProtectedField, GridClicksInsertAtTheCaret)
{
    for (bool protectedDisplay : {true, false}) {
        SCOPED_TRACE(protectedDisplay ? "protected" : "plain");
        Host host;
        if (!protectedDisplay)
            host.cb1->click();
        auto click = [&](const QString& c) {
            int row = 0, col = 0;
            QTableWidget* grid = host.grids->FindCell(c, &row, &col);
            ASSERT_NE(grid, nullptr) << c.toStdString();
            const QRect cell = grid->visualRect(grid->model()->index(row, col));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        };
        click(QStringLiteral("a"));
        click(QStringLiteral("b"));
        click(QStringLiteral("c"));
        EXPECT_EQ(Clear(host.edit1), QStringLiteral("abc"));
        QTest::keyClick(host.edit1, Qt::Key_Left);
        QTest::keyClick(host.edit1, Qt::Key_Left);
        click(QStringLiteral("X"));
        click(QStringLiteral(" "));
        EXPECT_EQ(Clear(host.edit1), QStringLiteral("aX bc"));
        EXPECT_EQ(host.edit1->cursorPosition(), 3);
        // Over a selection: the selected characters are replaced.
        host.edit1->setSelection(0, 2);
        click(QStringLiteral("9"));
        EXPECT_EQ(Clear(host.edit1), QStringLiteral("9 bc"));
        EXPECT_TRUE(host.edit1->hasFocus());
        // A typed key follows the grid's character.
        QTest::keyClicks(host.edit1, QStringLiteral("k"));
        EXPECT_EQ(Clear(host.edit1), QStringLiteral("9k bc"));
    }
}

TEST(ProtectedField, GridsAreCompleteAndChangeAtEveryShowing)
{
    VirtualGridPage page;
    auto snapshot = [&] {
        QStringList cells;
        for (int g = 0; g < GridLayout::GridCount; ++g) {
            QTableWidget* grid = page.Grid(static_cast<GridLayout::Grid>(g));
            for (int c = 0; c < grid->columnCount(); ++c)
                for (int r = 0; r < grid->rowCount(); ++r)
                    cells << grid->item(r, c)->text();
        }
        return cells;
    };
    page.show();
    const QStringList first = snapshot();
    page.hide();
    page.show();
    const QStringList second = snapshot();
    EXPECT_NE(first, second);
    QStringList a = first, b = second;
    a.sort();
    b.sort();
    EXPECT_EQ(a, b);
    EXPECT_EQ(first.size(), 14 + 26 + 40 + 40 + 100);
}

// Every cell of every grid can be seen and clicked: none lies past its grid's edge, whatever
// the font makes of the grid's column widths.
TEST(ProtectedField, EveryCellOfEveryGridIsInView)
{
    for (const int points : {9, 14}) {
        QWidget window;
        QFont font = window.font();
        font.setPointSize(points);
        window.setFont(font);
        auto* page = new VirtualGridPage(&window);
        (new QVBoxLayout(&window))->addWidget(page);
        window.show();
        QApplication::processEvents();
        for (int g = 0; g < GridLayout::GridCount; ++g) {
            QTableWidget* grid = page->Grid(static_cast<GridLayout::Grid>(g));
            for (int c = 0; c < grid->columnCount(); ++c)
                for (int r = 0; r < grid->rowCount(); ++r) {
                    const QRect cell = grid->visualRect(grid->model()->index(r, c));
                    EXPECT_TRUE(grid->viewport()->rect().contains(cell))
                        << grid->objectName().toStdString() << " cell " << r << "," << c << " at "
                        << cell.x() << "," << cell.y() << " " << cell.width() << "x" << cell.height()
                        << " in a viewport " << grid->viewport()->width() << "x" << grid->viewport()->height()
                        << " (" << points << " pt)";
                }
        }
    }
}

// The confirmation fill runs from a timer; Ok, the box and Esc wait for it.
TEST(ProtectedField, ConfirmationFillLocksTheWindowUntilItEnds)
{
    Host host;
    QTest::keyClicks(host.edit1, QStringLiteral("abcdef"));
    host.fill->click();
    EXPECT_TRUE(host.kit->Filling());
    EXPECT_FALSE(host.ok->isEnabled());
    EXPECT_FALSE(host.cb1->isEnabled());
    QTest::keyClick(&host.dialog, Qt::Key_Escape);
    EXPECT_TRUE(host.dialog.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !host.kit->Filling(); }, 5000));
    EXPECT_TRUE(host.ok->isEnabled());
    EXPECT_TRUE(host.cb1->isEnabled());
    EXPECT_EQ(Clear(host.edit3), QStringLiteral("abcdef"));
    EXPECT_TRUE(host.edit3->hasFocus());

    // Four characters are too few to fill.
    Host small;
    QTest::keyClicks(small.edit1, QStringLiteral("abcd"));
    small.fill->click();
    EXPECT_FALSE(small.kit->Filling());
    EXPECT_EQ(small.edit3->PasswordLength(), 0);
}

// Decoys are recognised by what they are: real keys typed fast, before and among the bursts,
// all arrive; no decoy stays.
TEST(ProtectedField, DecoysNeverReachTheField)
{
    LoopbackInjector keys;
    Host host;
    host.kit->SetKeyInjector(&keys, QString());
    host.kit->ApplyAntiKeylogger(true);
    host.edit3->setFocus(); // focus bursts on entering
    host.edit1->setFocus();
    QCoreApplication::processEvents();
    const QString typed = QStringLiteral("ab1 Zd9xq");
    // A fast typist: every key is already queued when the first burst goes out.
    for (QChar c : typed) {
        const int key = c.toUpper().unicode();
        QCoreApplication::postEvent(host.edit1, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(c)));
        QCoreApplication::postEvent(host.edit1, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, QString(c)));
    }
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    // Then at a normal pace.
    QTest::keyClicks(host.edit1, QStringLiteral("bcd0"));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_GT(keys.keys, 0);
    EXPECT_EQ(Clear(host.edit1), typed + QStringLiteral("bcd0"));
}

// A decoy on a key the user still holds down never comes back from the server; the burst that
// follows a key press leaves that key out, so the rest of it is not taken for typing.
TEST(ProtectedField, DecoysSkipTheKeysTheUserHolds)
{
    LoopbackInjector keys;
    Host host;
    host.UseDecoys(keys);
    const QString typed = QStringLiteral("a1b2c3d4e5f6g7h8");
    for (QChar c : typed) {
        const int key = c.toUpper().unicode();
        // Pressed, and held while the burst goes out and comes back; then released.
        keys.down.insert(key);
        QCoreApplication::postEvent(host.edit1, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(c)));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        keys.down.remove(key);
        QCoreApplication::postEvent(host.edit1, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, QString(c)));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    EXPECT_GT(keys.keys, 0);
    EXPECT_EQ(keys.heldTapped, 0);
    EXPECT_EQ(Clear(host.edit1), typed);
}

// A key held down repeats at the display server only while no other key is pressed after it:
// no burst goes out while the key and its repeats come, and the burst owed goes out once it is up.
TEST(ProtectedField, DecoysWaitForTheHeldKeyToComeUp)
{
    LoopbackInjector keys;
    Host host;
    host.UseDecoys(keys);
    int afterRelease = 0;
    QString typed;
    // A burst has a random length and a short one is not sent, so hold until one goes out.
    for (int round = 0; round < 60 && afterRelease == 0; ++round) {
        const qsizetype before = keys.decoys.size();
        for (int repeat = 0; repeat < 8; ++repeat) {
            QCoreApplication::postEvent(host.edit1, new QKeyEvent(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier,
                                                                  QStringLiteral("k"), repeat > 0));
            typed += QLatin1Char('k');
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
        }
        EXPECT_EQ(keys.decoys.size(), before) << "a burst while the key was down, round " << round;
        QCoreApplication::postEvent(host.edit1, new QKeyEvent(QEvent::KeyRelease, Qt::Key_K, Qt::NoModifier, QStringLiteral("k")));
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        afterRelease += static_cast<int>(keys.decoys.size() - before);
    }
    EXPECT_GT(afterRelease, 0);
    EXPECT_EQ(Clear(host.edit1), typed);
}

TEST(ProtectedField, DecoysOnlyWhileTheWindowIsActive)
{
    LoopbackInjector keys;
    Host host;
    host.UseDecoys(keys);
    // A burst has a random length and a short one is not sent, so type until one goes out.
    QString typed;
    for (int i = 0; i < 60 && keys.keys == 0; ++i) {
        const QChar c = QLatin1Char(i % 2 ? 'b' : 'a');
        QTest::keyClick(host.edit1, c.toLatin1());
        typed += c;
        QCoreApplication::processEvents();
    }
    EXPECT_GT(keys.keys, 0);

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    const int before = keys.keys;
    // The field no longer has the focus of an active window: nothing is sent for it.
    host.edit1->setFocus();
    QTest::keyClicks(host.edit1, QStringLiteral("cd"));
    QCoreApplication::processEvents();
    EXPECT_EQ(keys.keys, before);
    EXPECT_EQ(Clear(host.edit1), typed + QStringLiteral("cd"));

    // Off: nothing at all.
    Host quiet;
    LoopbackInjector none;
    quiet.kit->SetKeyInjector(&none, QString());
    quiet.kit->ApplyAntiKeylogger(false);
    QTest::keyClicks(quiet.edit1, QStringLiteral("abc"));
    EXPECT_EQ(none.keys, 0);
}

// Where no key can be sent, the slider is greyed with the reason and typing still works.
TEST(ProtectedField, WithoutInjectionTheSliderIsGreyedAndTypingWorks)
{
    LoopbackInjector keys;
    Host host;
    host.kit->SetKeyInjector(&keys, QStringLiteral("Nessun server X"));
    host.kit->ApplyAntiKeylogger(true);
    EXPECT_FALSE(host.slider->isEnabled());
    EXPECT_EQ(host.slider->toolTip(), QStringLiteral("Nessun server X"));
    QTest::keyClicks(host.edit1, QStringLiteral("abc"));
    EXPECT_EQ(keys.keys, 0);
    EXPECT_EQ(Clear(host.edit1), QStringLiteral("abc"));
}

// A mouse click on the slider types two decoy texts for the decoy edit (its click and its
// mouse-up), then the password field has the focus again with the caret at the end.
TEST(ProtectedField, ASliderClickTypesTwoDecoyTextsAndReturns)
{
    LoopbackInjector keys;
    Host host;
    host.UseDecoys(keys);
    QTest::keyClicks(host.edit1, QStringLiteral("pw"));
    host.edit1->setCursorPosition(0);
    keys.decoys.clear();
    keys.decoyFocus.clear();
    QTest::mouseClick(host.slider, Qt::LeftButton, {}, host.slider->rect().center());
    // Besides, the field types its own burst each time it takes the focus back.
    QStringList sliderTexts;
    for (int i = 0; i < keys.decoys.size(); ++i) {
        if (keys.decoyFocus[i] == host.decoyEdit)
            sliderTexts << keys.decoys[i];
        else
            EXPECT_EQ(keys.decoyFocus[i], host.edit1);
    }
    ASSERT_EQ(sliderTexts.size(), 2);
    EXPECT_EQ(host.decoyEdit->text(), sliderTexts.join(QString()));
    EXPECT_TRUE(host.edit1->hasFocus());
    EXPECT_EQ(host.edit1->cursorPosition(), 2);
    EXPECT_EQ(Clear(host.edit1), QStringLiteral("pw"));
}

// A press on any grid switches Caps Lock off and clears the dictionary verdict with its panel;
// with Caps Lock off nothing is switched.
TEST(ProtectedField, AGridPressSwitchesCapsLockOffAndClearsTheDictionaryVerdict)
{
    QTemporaryDir folder;
    const QString file = DictionaryFile::PathOf(folder.path(), 0, QLatin1Char('c'));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    ASSERT_TRUE(DictionaryFile::Save(file, {"casa"}));
    for (const bool caps : {true, false}) {
        SCOPED_TRACE(caps);
        LoopbackInjector keys;
        keys.capsLock = caps;
        Host host;
        host.kit->SetKeyInjector(&keys, QString());
        host.kit->SetDictionaryFolder(folder.path());
        QTest::keyClicks(host.edit1, QStringLiteral("casa"));
        ASSERT_TRUE(host.kit->CheckDictionary(false).Hit);
        int row = 0, col = 0;
        QTableWidget* grid = host.grids->FindCell(QStringLiteral("a"), &row, &col);
        ASSERT_NE(grid, nullptr);
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, col)).center());
        EXPECT_FALSE(keys.capsLock);
        EXPECT_EQ(keys.locks, caps ? QStringList{QStringLiteral("caps off")} : QStringList{});
        EXPECT_FALSE(host.kit->Verdict().Hit);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, col)).center());
        EXPECT_EQ(Clear(host.edit1), QStringLiteral("casaa"));
    }
}

TEST(SafetyPanel, IndicatorsAndBars)
{
    struct Case {
        bool akl, abf, permitted, ticked;
        int iconAkl, iconUmbrix;
        QList<int> bars;
    };
    const Case cases[] = {
        {true, true, true, true, 48, 48, {1, 1, 1}},
        {true, true, true, false, 48, 60, {1, 1, 0}},
        {false, false, false, true, 60, 60, {0, 0, 0}},
    };
    SafetyPanel panel(nullptr);
    EXPECT_FALSE(panel.Chart()->isVisibleTo(&panel));
    for (const Case& t : cases) {
        SafetyPanel::Flags f;
        f.antiKeylogger = t.akl;
        f.antiBruteForce = t.abf;
        f.antiBruteForceIcon = 120;
        f.umbrixPermitted = t.permitted;
        f.umbrixTicked = t.ticked;
        panel.Refresh(f);
        panel.Refresh(f);
        EXPECT_EQ(panel.IconAkl(), t.iconAkl);
        EXPECT_EQ(panel.IconAbfa(), 120);
        EXPECT_EQ(panel.IconUmbrix(), t.iconUmbrix);
        EXPECT_EQ(panel.Bars(), t.bars);
        EXPECT_TRUE(panel.Chart()->isVisibleTo(&panel));
    }
}
