#include "x11typist.h" // first: puts Qt on the X server before the application is made

#include "countinginjector.h"
#include "autotype/keysyms.h"
#include "platform/x11decoychannel.h"
#include "platform/x11display.h"
#include "platform/x11keyinjector.h"
#include "secureinput/ui/akltextedit.h"
#include "secureinput/ui/passwordtoolkit.h"
#include "secureinput/ui/taklledit.h"
#include "secureinput/ui/virtualgridpage.h"
#include "support/waitfor.h"

#include <QCheckBox>
#include <QDialog>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

QString Clear(TAklEdit* field)
{
    const SecureBytes bytes = field->Password();
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Waits until every decoy sent has come back through the server and been dropped, and the
// field holds as many characters as the user typed: nothing is still on its way to it.
void Settle(const std::function<int()>& length, int typed)
{
    X11DecoyChannel* channel = X11DecoyChannel::Instance();
    ASSERT_NE(channel, nullptr);
    EXPECT_TRUE(WaitFor([&] { return channel->Pending() == 0 && length() >= typed; },
                        "the decoys sent back through the server and the typed keys in the field"));
}

// A password window as the hosts build one, reduced to a user-name field, the password field,
// the protection box and the grids, shown and active with the password field focused.
struct Window {
    QDialog dialog;
    AklTextEdit* userName = new AklTextEdit(&dialog);
    TAklEdit* field = new TAklEdit(&dialog);
    QCheckBox* box = new QCheckBox(&dialog);
    VirtualGridPage* grids = new VirtualGridPage(&dialog);
    std::unique_ptr<PasswordToolkit> kit;

    explicit Window(KeyInjector& keys)
    {
        auto* column = new QVBoxLayout(&dialog);
        column->addWidget(userName);
        column->addWidget(field);
        column->addWidget(box);
        column->addWidget(grids);
        PasswordToolkit::Members m;
        m.password = field;
        m.antiKeyloggerOnly = {userName};
        m.protectBox = box;
        m.grids = grids;
        kit = std::make_unique<PasswordToolkit>(m);
        box->setChecked(true);
        kit->ApplyProtectBox();
        kit->SetKeyInjector(&keys, QString());
        kit->ApplyAntiKeylogger(true);
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        EXPECT_TRUE(Focus(field));
    }
    // The focus burst goes out once the server sends the keyboard here, so that its decoys come
    // back to this window.
    bool Focus(QWidget* target)
    {
        return WaitFor([&] {
            target->setFocus();
            return ServerFocusIn(&dialog) && target->hasFocus();
        }, "the window holding the X keyboard focus with the field focused");
    }
};

} // namespace

// The decoys really travel through the X server, to every client as typing; the program's own
// window drops exactly them. The user's keys, typed all at once and then one at a time, all
// arrive in order and no decoy stays.
TEST(DecoysThroughX, FieldEndsWithExactlyTheTypedText)
{
    NORVELLA_REQUIRE_X();
    CountingInjector decoys(X11Display::Open());
    ASSERT_TRUE(decoys.Problem().isEmpty()) << qPrintable(decoys.Problem());
    Window w(decoys);
    X11DecoyChannel* channel = X11DecoyChannel::Instance();
    ASSERT_NE(channel, nullptr);
    const std::size_t droppedBefore = channel->Dropped();

    const QString typed = QStringLiteral("k3y 0fxabcd9");
    const auto settle = [&](int length) { Settle([&] { return w.field->PasswordLength(); }, length); };
    settle(0); // the burst of the focus
    TypeAsUser(typed, 0);
    settle(static_cast<int>(typed.size()));
    int length = static_cast<int>(typed.size());
    for (QChar c : QStringLiteral("zz1")) {
        TypeAsUser(QString(c), 0);
        settle(++length);
    }
    EXPECT_GT(decoys.typed, 0);
    EXPECT_GT(channel->Dropped(), droppedBefore);
    EXPECT_EQ(Clear(w.field), typed + QStringLiteral("zz1"));
}

// The user-name field of a password window: decoys go out through the X server while its mode
// is on, and the field ends with exactly what the user typed.
TEST(DecoysThroughX, AUserNameFieldEndsWithExactlyTheTypedText)
{
    NORVELLA_REQUIRE_X();
    CountingInjector decoys(X11Display::Open());
    ASSERT_TRUE(decoys.Problem().isEmpty()) << qPrintable(decoys.Problem());

    Window w(decoys);
    AklTextEdit* userName = w.userName;
    ASSERT_TRUE(userName->AntiKeyloggerActive());
    ASSERT_TRUE(w.Focus(userName));

    const QString typed = QStringLiteral("mario r0ssi");
    const auto settle = [&](int length) { Settle([&] { return static_cast<int>(userName->text().size()); }, length); };
    settle(0);
    const int focusBurst = decoys.typed;
    EXPECT_TRUE(userName->text().isEmpty());
    TypeAsUser(typed, 5);
    settle(static_cast<int>(typed.size()));
    EXPECT_GT(decoys.typed, focusBurst);
    EXPECT_EQ(userName->text(), typed);
}

// The user types the very keys the decoys tap, while decoys of those keys keep going out through
// the server: every typed key arrives, and no decoy.
TEST(DecoysThroughX, KeysTypedWhileDecoysTapTheSameKeysAllArrive)
{
    NORVELLA_REQUIRE_X();
    CountingInjector decoys(X11Display::Open());
    ASSERT_TRUE(decoys.Problem().isEmpty()) << qPrintable(decoys.Problem());
    Window w(decoys);
    X11DecoyChannel* channel = X11DecoyChannel::Instance();
    ASSERT_NE(channel, nullptr);

    const QString keys = QStringLiteral("Ab1c");
    QString typed; // as much as the field holds, less the closing key
    while (typed.size() + keys.size() < TAklEdit::kMaxLength)
        typed += keys;
    // Long texts of the same keys, one after another, as long as the user types (beside the
    // field's own bursts after each character).
    QString burst;
    for (int i = 0; i < 250; ++i)
        burst += keys;
    QTimer more;
    QObject::connect(&more, &QTimer::timeout, [&] {
        // No more on the way than the channel keeps track of.
        if (channel->Pending() < 1000)
            decoys.TypeDecoys(burst);
    });
    int wrong = 0;
    for (int round = 0; round < 8; ++round) {
        w.field->Wipe();
        const int sentBefore = decoys.typed;
        more.start(1);
        // Decoys on their way before the first key goes down: a loaded machine may otherwise not
        // run the timer until the typist is done, and the keys would meet no decoy at the server.
        ASSERT_TRUE(WaitFor([&] { return decoys.typed > sentBefore; }, "the first decoys on their way"))
            << "round " << round << ": " << channel->Pending() << " decoy events pending";
        TypeAsUser(typed, 2);
        more.stop();
        EXPECT_GT(decoys.typed - sentBefore, typed.size());
        // A key none of these decoys taps, typed last: once it is in the field, every key typed
        // before it is too.
        TypeAsUser(QStringLiteral("z"), 2);
        ASSERT_TRUE(WaitFor([&] { return Clear(w.field).endsWith(QLatin1Char('z')); }, "the closing key in the field"))
            << "round " << round << ": the field holds \"" << Clear(w.field).toStdString() << "\"";
        const QString got = Clear(w.field);
        if (got != typed + QStringLiteral("z")) {
            ++wrong;
            ADD_FAILURE() << "round " << round << ": typed \"" << typed.toStdString() << "z\", the field holds \""
                          << got.toStdString() << "\"";
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The program held while the user types with no pause: every key waits in its queue and they are
// all handled in one go, each of them followed by a burst were it alone. Each field ends with
// exactly the keys it takes, in order, and the decoys end a moment after: none is left on its
// way and none is taken for the user's (a decoy taken for a key would send a burst of its own).
TEST(DecoysThroughX, KeysQueuedWhileTheProgramIsBusyLandOnceAndTheDecoysStop)
{
    NORVELLA_REQUIRE_X();
    CountingInjector decoys(X11Display::Open());
    ASSERT_TRUE(decoys.Problem().isEmpty()) << qPrintable(decoys.Problem());
    X11DecoyChannel* channel = X11DecoyChannel::Instance();
    ASSERT_NE(channel, nullptr);

    Window w(decoys);
    AklTextEdit* userName = w.userName;
    TAklEdit* password = w.field;

    QString typed; // the keys the decoys tap too
    while (typed.size() < 200)
        typed += QStringLiteral("mario r0ssi 7b ");
    typed.truncate(200);
    struct Field {
        QWidget* widget;
        std::function<QString()> text;
        int takes; // characters the field holds at most
    };
    const Field fields[] = {
        {userName, [&] { return userName->text(); }, 200},
        {password, [&] { return Clear(password); }, TAklEdit::kMaxLength},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.widget->metaObject()->className());
        ASSERT_TRUE(w.Focus(f.widget));
        const QString expected = typed.left(f.takes);
        Settle([&] { return static_cast<int>(f.text().size()); }, 0); // the burst of the focus
        ASSERT_TRUE(f.text().isEmpty());
        TypeAsUserWhileBusy(typed);
        Settle([&] { return static_cast<int>(f.text().size()); }, static_cast<int>(expected.size()));
        EXPECT_EQ(f.text().toStdString(), expected.toStdString());
    }
}

// A mouse press on a grid switches Caps Lock off as the server holds it: the next key the user
// types comes as a small letter.
TEST(DecoysThroughX, AGridPressSwitchesCapsLockOffOnTheServer)
{
    NORVELLA_REQUIRE_X();
    CountingInjector keys(X11Display::Open());
    ASSERT_TRUE(keys.Problem().isEmpty()) << qPrintable(keys.Problem());
    Window w(keys);
    w.kit->ApplyAntiKeylogger(false);
    X11KeyInjector other(X11Display::Open()); // the user's Caps Lock key
    other.SetCapsLock(true);
    ASSERT_TRUE(keys.CapsLock());

    int row = 0, col = 0;
    QTableWidget* grid = w.grids->FindCell(QStringLiteral("k"), &row, &col);
    ASSERT_NE(grid, nullptr);
    // The window manager may still move the dialog after it is active, and Qt learns its place
    // a moment later: the click waits until Qt has the dialog where the server has it.
    ASSERT_TRUE(WaitFor([&] { return w.dialog.mapToGlobal(QPoint(0, 0)) == ServerPlace(&w.dialog); },
                        "Qt knowing the dialog where the server has it"));
    const QRect cell = grid->visualRect(grid->model()->index(row, col));
    ClickAsUser(grid->viewport()->mapToGlobal(cell.center()));
    ASSERT_TRUE(WaitFor([&] { return w.field->PasswordLength() == 1; }, "the clicked cell's character in the field"));
    EXPECT_FALSE(keys.CapsLock());
    TypeAsUser(QStringLiteral("q"), 5);
    EXPECT_TRUE(WaitFor([&] { return w.field->PasswordLength() == 2; }, "the typed key in the field"));
    EXPECT_EQ(Clear(w.field), QStringLiteral("kq"));
    other.SetCapsLock(false);
}
