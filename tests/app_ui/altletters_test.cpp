// Alt and a letter in the fields of the group dialog and of the entry editor, real keys through
// the application.

#include "programui.h"

#include "secureinput/ui/taklledit.h"
#include "workspace/ui/tfrmgruppi.h"
#include "workspace/ui/tfrmpasw.h"

#include <gtest/gtest.h>

namespace {

// Alt with a letter that is no mnemonic of the window types nothing, in the fields of the group
// dialog and of the entry editor, the protected password field too; AltGr (the group switch)
// still types its characters.
TEST(AltLetters, TypeNothingWhereTheyAreNoMnemonic)
{
    ProgramUi f;
    TFrmMain& main = f.Main();
    // The window is activated and awaited so the simulated keys reach it as they would from the
    // keyboard.
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    main.CardCmds().NuovaschedaExecute();
    ClickNode(main, 0);
    // The group count before the dialog, to check that OK added exactly one group.
    const int groups = main.Card().groups.Count();

    QString named;
    {
        // The watcher hands this the modal window that comes up after the action is triggered.
        ModalWatcher watcher([&](QWidget* modal) {
            auto* dialog = qobject_cast<TFrmGruppi*>(modal);
            ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
            dialog->Edit1->setFocus();
            QTest::keyClicks(dialog->Edit1, QStringLiteral("gx"));
            // The text after plain typing, before any Alt key, is what the Alt letters must leave
            // unchanged.
            named = dialog->Edit1->text();
            QTest::keyClick(dialog->Edit1, Qt::Key_F, Qt::AltModifier);
            QTest::keyClick(dialog->Edit1, Qt::Key_Z, Qt::AltModifier);
            QTest::keyClick(dialog->Edit1, Qt::Key_Z, Qt::AltModifier | Qt::ShiftModifier);
            EXPECT_EQ(dialog->Edit1->text(), named);
            // AltGr comes as the group switch modifier and must still type its character.
            QTest::keyClick(dialog->Edit1, '@', Qt::GroupSwitchModifier);
            named += QLatin1Char('@');
            EXPECT_EQ(dialog->Edit1->text(), named);
            QTest::mouseClick(dialog->SbOk, Qt::LeftButton);
        });
        main.Action(ActionId::Gruppo)->trigger();
        // Exactly one modal call proves the checks inside the lambda ran.
        ASSERT_EQ(watcher.count, 1);
    }
    ASSERT_EQ(main.Card().groups.Count(), groups + 1);
    // The new group, last in the tree's nodes, carries the typed name with the @ and without the
    // Alt letters.
    EXPECT_EQ(main.Card().groups.nodes.constLast().text, named);

    ClickNode(main, 1);
    ModalWatcher watcher([&](QWidget* modal) {
        auto* editor = qobject_cast<TFrmPasw*>(modal);
        ASSERT_NE(editor, nullptr) << modal->metaObject()->className();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
        editor->EdIdent->setFocus();
        QTest::keyClicks(editor->EdIdent, QStringLiteral("banca"));
        const QString identifier = editor->EdIdent->text();
        QTest::keyClick(editor->EdIdent, Qt::Key_F, Qt::AltModifier);
        QTest::keyClick(editor->EdIdent, Qt::Key_5, Qt::AltModifier);
        EXPECT_EQ(editor->EdIdent->text(), identifier);
        QTest::keyClick(editor->EdIdent, '#', Qt::GroupSwitchModifier);
        EXPECT_EQ(editor->EdIdent->text(), identifier + QLatin1Char('#'));

        // The protected password field keeps its text as bytes, read back through Password rather
        // than text.
        TAklEdit* password = editor->Edit1;
        password->setFocus();
        QTest::keyClicks(password, QStringLiteral("pw"));
        QTest::keyClick(password, Qt::Key_F, Qt::AltModifier);
        QTest::keyClick(password, '[', Qt::GroupSwitchModifier);
        const SecureBytes typed = password->Password();
        // Only p, w and the AltGr bracket reached it; Alt+F added nothing.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(typed.data()), static_cast<qsizetype>(typed.size())),
                  QByteArray("pw["));
        QTest::mouseClick(editor->SbClose, Qt::LeftButton);
    });
    main.Action(ActionId::Inseriscipas)->trigger();
    EXPECT_EQ(watcher.count, 1);
    // Closing the editor with SbClose stores no record.
    EXPECT_EQ(main.Card().records.size(), 0);
}

} // namespace
