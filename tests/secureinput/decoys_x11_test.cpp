#include "autotype/keysyms.h"
#include "platform/x11display.h"
#include "platform/x11keyinjector.h"
#include "secureinput/ui/akltextedit.h"
#include "secureinput/ui/passwordtoolkit.h"
#include "secureinput/ui/taklledit.h"

#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// This test needs Qt on the X server itself, not the offscreen platform the test main picks.
const bool kOnX = [] {
    if (!qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}();

// Counts decoys on their way to the server.
class CountingInjector : public X11KeyInjector {
public:
    using X11KeyInjector::X11KeyInjector;
    bool TypeKeysym(std::uint32_t keysym) override
    {
        ++typed;
        return X11KeyInjector::TypeKeysym(keysym);
    }
    int typed = 0;
};

// Waits until neither the field's length nor the decoys sent have changed for a while.
void Settle(const std::function<int()>& length, const CountingInjector& decoys)
{
    QElapsedTimer quiet;
    quiet.start();
    int seen = length();
    int keys = decoys.typed;
    while (quiet.elapsed() < 2500) {
        QTest::qWait(50);
        if (length() != seen || decoys.typed != keys) {
            seen = length();
            keys = decoys.typed;
            quiet.restart();
        }
    }
}

// The user's keys: `typed` all at once, before the field has handled any, then "zz1" one key at
// a time, each followed by its burst.
void TypeFastThenSlow(X11KeyInjector& user, const QString& typed, const std::function<void()>& settle)
{
    user.BeginTyping();
    for (QChar c : typed)
        user.TypeKeysym(c == QLatin1Char(' ') ? Keysyms::Space : c.unicode());
    user.EndTyping();
    user.Sync();
    settle();
    for (QChar c : QStringLiteral("zz1")) {
        user.BeginTyping();
        user.TypeKeysym(c.unicode());
        user.EndTyping();
        user.Sync();
        QTest::qWait(150);
    }
    settle();
}

} // namespace

// The decoys really travel through the X server and come back as key events; the user's keys,
// sent as fast as the server takes them, all arrive in order and no decoy stays.
TEST(DecoysThroughX, FieldEndsWithExactlyTheTypedText)
{
    ASSERT_TRUE(kOnX);
    std::shared_ptr<X11Display> display = X11Display::Open();
    if (!display->Handle() || QGuiApplication::platformName() != QLatin1String("xcb")) {
        if (qEnvironmentVariable("NORVELLA_X11_TESTS") == QLatin1String("1"))
            FAIL() << "NORVELLA_X11_TESTS=1 but no X display opens";
        GTEST_SKIP() << "no X display; run through scripts/test";
    }
    CountingInjector decoys(display);
    X11KeyInjector user(X11Display::Open()); // the user's keyboard
    ASSERT_TRUE(decoys.Problem().isEmpty()) << qPrintable(decoys.Problem());

    QDialog dialog;
    auto* column = new QVBoxLayout(&dialog);
    auto* field = new TAklEdit(&dialog);
    auto* box = new QCheckBox(&dialog);
    column->addWidget(field);
    column->addWidget(box);
    PasswordToolkit::Members m;
    m.password = field;
    m.protectBox = box;
    PasswordToolkit kit(m);
    box->setChecked(true);
    kit.ApplyProtectBox();
    kit.SetKeyInjector(&decoys, QString());
    kit.ApplyAntiKeylogger(true);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    field->setFocus();

    const QString typed = QStringLiteral("k3y 0fxabcd9");
    const auto settle = [&] { Settle([&] { return field->PasswordLength(); }, decoys); };
    settle(); // the burst of the focus
    TypeFastThenSlow(user, typed, settle);
    EXPECT_GT(decoys.typed, 0);
    const SecureBytes bytes = field->Password();
    EXPECT_EQ(QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())),
              typed + QStringLiteral("zz1"));
}

// The user-name field of a password window: decoys go out through the X server while its mode
// is on, and the field ends with exactly what the user typed.
TEST(DecoysThroughX, AUserNameFieldEndsWithExactlyTheTypedText)
{
    ASSERT_TRUE(kOnX);
    std::shared_ptr<X11Display> display = X11Display::Open();
    if (!display->Handle() || QGuiApplication::platformName() != QLatin1String("xcb")) {
        if (qEnvironmentVariable("NORVELLA_X11_TESTS") == QLatin1String("1"))
            FAIL() << "NORVELLA_X11_TESTS=1 but no X display opens";
        GTEST_SKIP() << "no X display; run through scripts/test";
    }
    CountingInjector decoys(display);
    X11KeyInjector user(X11Display::Open());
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
    EXPECT_GT(focusBurst, 0);
    EXPECT_TRUE(userName->text().isEmpty());
    TypeFastThenSlow(user, typed, settle);
    EXPECT_GT(decoys.typed, focusBurst);
    EXPECT_EQ(userName->text(), typed + QStringLiteral("zz1"));
}
