// The covers a locked card lays on the windows open over it: every window comes back as it was,
// a window opened over another one included, whichever of the two the covers meet first.
#include "common/ui/windowcovers.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A shown dialog with a field and an Ok, the field holding the keyboard.
struct Window {
    explicit Window(QWidget* parent) : dialog(std::make_unique<QDialog>(parent))
    {
        field = new QLineEdit(dialog.get());
        ok = new QPushButton(QStringLiteral("Ok"), dialog.get());
        ok->move(0, 40);
        dialog->show();
        field->setFocus();
    }
    bool Usable() const { return dialog->isEnabled() && field->isEnabled() && ok->isEnabled(); }

    std::unique_ptr<QDialog> dialog;
    QLineEdit* field = nullptr;
    QPushButton* ok = nullptr;
};

} // namespace

// An editor with the generator opened over it (the generator's parent is the editor): covered,
// both take no input; uncovered, both take it again, each with its field's keyboard back, in
// either order of covering (the order the application lists its windows in changes from run to
// run) and whatever else was disabled before.
TEST(WindowCovers, AWindowOpenedOverAnotherComesBackAsItWasInEitherOrder)
{
    const struct {
        const char* name;
        bool overFirst;        // the generator is met before the editor
        bool okDisabledBefore; // the generator's own Ok was disabled before the lock (a run)
    } cases[] = {{"editor first", false, false},
                 {"generator first", true, false},
                 {"editor first, the generator's Ok disabled before", false, true},
                 {"generator first, the generator's Ok disabled before", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget main;
        main.show();
        Window editor(&main);
        Window generator(editor.dialog.get());
        generator.ok->setEnabled(!c.okDisabledBefore);

        WindowCovers covers;
        covers.Cover(c.overFirst ? QList<QWidget*>{generator.dialog.get(), editor.dialog.get()}
                                 : QList<QWidget*>{editor.dialog.get(), generator.dialog.get()});
        EXPECT_TRUE(covers.IsCovered(editor.dialog.get()));
        EXPECT_TRUE(covers.IsCovered(generator.dialog.get()));
        EXPECT_FALSE(editor.dialog->isEnabled());
        EXPECT_FALSE(generator.dialog->isEnabled());

        covers.Uncover();
        EXPECT_TRUE(editor.Usable());
        EXPECT_TRUE(generator.dialog->isEnabled());
        EXPECT_TRUE(generator.field->isEnabled());
        EXPECT_EQ(generator.ok->isEnabled(), !c.okDisabledBefore);
        EXPECT_EQ(editor.dialog->focusWidget(), editor.field);
        EXPECT_EQ(generator.dialog->focusWidget(), generator.field);
        EXPECT_FALSE(covers.IsCovered(generator.dialog.get()));
    }
}

// A window that was disabled before the covers came stays disabled after them: by itself, or
// through the window it was opened over, which the covers did not take (it comes back usable
// when that window is enabled again).
TEST(WindowCovers, AWindowDisabledBeforeTheCoversStaysSo)
{
    for (const bool byItself : {true, false}) {
        SCOPED_TRACE(byItself ? "disabled by itself" : "disabled through its parent");
        QWidget main;
        main.show();
        Window editor(&main);
        Window generator(editor.dialog.get());
        (byItself ? generator.dialog : editor.dialog)->setEnabled(false);

        WindowCovers covers;
        covers.Cover({generator.dialog.get()});
        covers.Uncover();
        EXPECT_FALSE(generator.dialog->isEnabled());
        (byItself ? generator.dialog : editor.dialog)->setEnabled(true);
        EXPECT_TRUE(generator.Usable());
    }
}
