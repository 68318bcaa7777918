#include "secureinput/ui/taklledit.h"
#include "support/waitfor.h"

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// This test needs Qt on the X server itself, not the offscreen platform the test main picks.
const bool kOnX = [] {
    if (!qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}();

} // namespace

// A password shown as typed can be selected with the keys or the mouse, but never reaches the
// X11 selection, where another program could paste it.
TEST(PlainDisplayX11, SelectingThePasswordCopiesNothing)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection())
        GTEST_SKIP() << "no X11 selection here";
    QDialog dialog;
    auto* column = new QVBoxLayout(&dialog);
    auto* field = new TAklEdit(&dialog);
    column->addWidget(field);
    auto* other = new QLineEdit(&dialog);
    column->addWidget(other);
    field->SetProtectedDisplay(false);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    field->setFocus();
    clipboard->setText(QStringLiteral("prima"), QClipboard::Selection);
    QTest::keyClicks(field, QStringLiteral("Qv7#Lm"));
    ASSERT_EQ(field->displayText(), QStringLiteral("Qv7#Lm"));

    QTest::keyClick(field, Qt::Key_Home, Qt::ShiftModifier);
    ASSERT_TRUE(field->hasSelectedText());
    QTest::qWait(50); // a check that nothing arrives: a late copy into the selection would land here
    EXPECT_FALSE(clipboard->text(QClipboard::Selection).contains(QStringLiteral("Qv7")));

    // The field keeps its selection when the keyboard leaves it, and copies nothing then either.
    other->setFocus();
    ASSERT_TRUE(WaitFor([other] { return other->hasFocus(); }, "the keyboard in the other field"));
    ASSERT_TRUE(field->hasSelectedText());
    QTest::qWait(50); // a check that nothing arrives: a late copy into the selection would land here
    EXPECT_FALSE(clipboard->text(QClipboard::Selection).contains(QStringLiteral("Qv7")));
    field->setFocus();

    QTest::mouseDClick(field, Qt::LeftButton, {}, QPoint(field->width() / 4, field->height() / 2));
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() / 4, field->height() / 2));
    QTest::qWait(50); // a check that nothing arrives: a late copy into the selection would land here
    EXPECT_FALSE(clipboard->text(QClipboard::Selection).contains(QStringLiteral("Qv7")));
}
