#include "x11typist.h" // first: puts Qt on the X server before the application is made

#include "autotype/keysyms.h"
#include "platform/x11decoychannel.h"
#include "platform/x11display.h"
#include "platform/x11keyinjector.h"
#include "secureinput/ui/akltextedit.h"
#include "secureinput/ui/passwordtoolkit.h"
#include "secureinput/ui/taklledit.h"
#include "secureinput/ui/virtualgridpage.h"

#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Counts the decoys on their way to the server.
class CountingInjector : public X11KeyInjector {
public:
    using X11KeyInjector::X11KeyInjector;
    QString TypeDecoys(const QString& text) override
    {
        const QString tapped = X11KeyInjector::TypeDecoys(text);
        typed += static_cast<int>(tapped.size());
        return tapped;
    }
    int typed = 0;
};

QString Clear(TAklEdit* field)
{
    const SecureBytes bytes = field->Password();
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Waits until neither the field's length nor the decoys sent have changed for a while.
void Settle(const std::function<int()>& length, const CountingInjector& decoys)
{
    QElapsedTimer quiet;
    quiet.start();
    int seen = length();
    int keys = decoys.typed;
    while (quiet.elapsed() < 1000) {
        QTest::qWait(50);
        if (length() != seen || decoys.typed != keys) {
            seen = length();
            keys = decoys.typed;
            quiet.restart();
        }
    }
}

// A password window as the hosts build one, reduced to a field, the protection box and the
// grids.
struct Window {
    QDialog dialog;
    TAklEdit* field = new TAklEdit(&dialog);
    QCheckBox* box = new QCheckBox(&dialog);
    VirtualGridPage* grids = new VirtualGridPage(&dialog);
    std::unique_ptr<PasswordToolkit> kit;

    explicit Window(KeyInjector& keys)
    {
        auto* column = new QVBoxLayout(&dialog);
        column->addWidget(field);
        column->addWidget(box);
        column->addWidget(grids);
        PasswordToolkit::Members m;
        m.password = field;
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
        field->setFocus();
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
    const auto settle = [&] { Settle([&] { return w.field->PasswordLength(); }, decoys); };
    settle(); // the burst of the focus
    TypeAsUser(typed, 0);
    settle();
    for (QChar c : QStringLiteral("zz1")) {
        TypeAsUser(QString(c), 0);
        QTest::qWait(100);
    }
    settle();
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

    QDialog dialog;
    auto* column = new QVBoxLayout(&dialog);
    auto* password = new TAklEdit(&dialog);
    auto* userName = new AklTextEdit(&dialog);
    column->addWidget(userName);
    column->addWidget(password);
    PasswordToolkit::Members m;
    m.password = password;
    m.antiKeyloggerOnly = {userName};
    PasswordToolkit kit(m);
    kit.SetKeyInjector(&decoys, QString());
    kit.ApplyAntiKeylogger(true);
    ASSERT_TRUE(userName->AntiKeyloggerActive());
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    userName->setFocus();

    const QString typed = QStringLiteral("mario r0ssi");
    const auto settle = [&] { Settle([&] { return static_cast<int>(userName->text().size()); }, decoys); };
    settle();
    const int focusBurst = decoys.typed;
    EXPECT_TRUE(userName->text().isEmpty());
    TypeAsUser(typed, 5);
    settle();
    EXPECT_GT(decoys.typed, focusBurst);
    EXPECT_EQ(userName->text(), typed);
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
    // a moment later: the cell is found anew for each try.
    bool landed = false;
    for (int attempt = 0; attempt < 3 && !landed; ++attempt) {
        QTest::qWait(300);
        const QRect cell = grid->visualRect(grid->model()->index(row, col));
        ClickAsUser(grid->viewport()->mapToGlobal(cell.center()));
        landed = QTest::qWaitFor([&] { return w.field->PasswordLength() == 1; }, 2000);
    }
    EXPECT_TRUE(landed);
    EXPECT_FALSE(keys.CapsLock());
    TypeAsUser(QStringLiteral("q"), 5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.field->PasswordLength() == 2; }, 3000));
    EXPECT_EQ(Clear(w.field), QStringLiteral("kq"));
    other.SetCapsLock(false);
}
