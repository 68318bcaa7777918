// The program's multi-line text field takes the text of a paste or a drop and nothing else: with
// data that holds no text (what the clipboard hands over when nobody owns it) each way of pasting
// leaves the field as it was.
#include "common/ui/plaintextmemo.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The field's text before each paste; every no-text case must leave it exactly so.
const QString kBefore = QStringLiteral("ciao");

// The field shown with the keyboard and its caret after kBefore.
std::unique_ptr<PlainTextMemo> Field()
{
    // The wait below reports a failure through EXPECT if the window never becomes active, but the
    // field is still returned, so the rest of the test still runs.
    auto field = std::make_unique<PlainTextMemo>();
    field->setPlainText(kBefore);
    field->moveCursor(QTextCursor::End);
    field->show();
    field->activateWindow();
    field->setFocus();
    EXPECT_TRUE(QTest::qWaitForWindowActive(field.get()));
    return field;
}

QAction* PasteAction(QMenu& menu)
{
    // Finds the standard context menu's paste entry by its object name; nullptr if the menu has
    // none, which the tests assert against.
    for (QAction* action : menu.actions())
        if (action->objectName() == QLatin1String("edit-paste"))
            return action;
    return nullptr;
}

void Drop(PlainTextMemo& field, const QMimeData& data)
{
    // A drag-enter goes before the drop, both at the viewport's centre, as a real drag would
    // deliver them; neither event takes ownership of data.
    const QPoint at = field.viewport()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(field.viewport(), &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(field.viewport(), &drop);
}

struct Handed {
    const char* what;
    // A factory rather than one object, since the clipboard takes ownership of what setMimeData
    // gets and the drop needs a copy of its own.
    std::function<QMimeData*()> make;
};
const Handed kNoText[] = {
    {"data with no format", [] { return new QMimeData; }},
    {"a picture alone", [] {
         auto* data = new QMimeData;
         data->setData(QStringLiteral("image/png"), QByteArrayLiteral("\x89PNG"));
         return data;
     }},
    {"an empty text", [] {
         auto* data = new QMimeData;
         data->setText(QString());
         return data;
     }},
};

TEST(PlainTextMemo, NothingIsPastedFromDataWithoutText)
{
    for (const Handed& h : kNoText) {
        SCOPED_TRACE(h.what);
        // Each case sets fresh clipboard data and builds a new field, so nothing carries over from
        // the case before.
        QGuiApplication::clipboard()->setMimeData(h.make());
        const auto field = Field();
        // Ctrl+V and Shift+Insert are both paste keys; neither may change the text.
        QTest::keyClick(field.get(), Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(field.get(), Qt::Key_Insert, Qt::ShiftModifier);
        EXPECT_EQ(field->toPlainText(), kBefore);

        std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
        QAction* paste = PasteAction(*menu);
        ASSERT_NE(paste, nullptr);
        EXPECT_FALSE(paste->isEnabled()) << "the context menu offers nothing to paste";
        // Triggered even though disabled, to show that a forced paste inserts nothing either.
        paste->trigger();
        EXPECT_EQ(field->toPlainText(), kBefore);

        const std::unique_ptr<QMimeData> dropped(h.make());
        Drop(*field, *dropped);
        EXPECT_EQ(field->toPlainText(), kBefore);
    }
}

TEST(PlainTextMemo, TextIsPastedAndDroppedAsPlainText)
{
    auto* data = new QMimeData;
    // HTML and plain text together: the field must take only the plain text, so the bold markup
    // never appears.
    data->setHtml(QStringLiteral("<b>grassetto</b>"));
    data->setText(QStringLiteral(" incollato"));
    QGuiApplication::clipboard()->setMimeData(data);
    {
        const auto field = Field();
        QTest::keyClick(field.get(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(field->toPlainText(), kBefore + QStringLiteral(" incollato"));
        QTest::keyClick(field.get(), Qt::Key_Insert, Qt::ShiftModifier);
        // The clipboard keeps its data, so the second paste appends the same text again.
        EXPECT_EQ(field->toPlainText(), kBefore + QStringLiteral(" incollato incollato"));
    }
    {
        const auto field = Field();
        std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
        QAction* paste = PasteAction(*menu);
        ASSERT_NE(paste, nullptr);
        EXPECT_TRUE(paste->isEnabled());
        paste->trigger();
        EXPECT_EQ(field->toPlainText(), kBefore + QStringLiteral(" incollato"));
    }
    {
        const auto field = Field();
        QMimeData dropped;
        dropped.setText(QStringLiteral("lasciato"));
        Drop(*field, dropped);
        // Only contains is checked, because the drop position decides where in kBefore the text
        // lands.
        EXPECT_TRUE(field->toPlainText().contains(QStringLiteral("lasciato"))) << field->toPlainText().toStdString();
    }
}

} // namespace
