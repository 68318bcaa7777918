/*
 * Tests the entry editor's auto-typing page through the workspace fixture. SetUp registers an
 * editor-page factory that captures the EntryAutoTypingPage, builds the editor, opens it for a new
 * entry and shows it. The tests then drive the page's recipe builder, memo-line clicks, clearing
 * and the tester against the recorded keys and windows. The last test saves a recipe window's
 * reports and checks that the editor's temporary-list page shows them.
 */
#include "autotypeuifixture.h"

#include "autotype/ui/entryautotypingpage.h"
#include "autotype/ui/recipeinstructionbar.h"
#include "autotype/ui/tfrmautocompo.h"
#include "workspace/ui/templistpage.h"
#include "secureinput/ui/taklledit.h"
#include "workspace/ui/tfrmpasw.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>
#include <QTreeWidget>

namespace {

class EntryPage : public AutoTypeUi {
protected:
    void SetUp() override
    {
        Open();
        // The factory goes in after Open and before FrmPasw, because the page is created only
        // while the editor is being built; it keeps the page in `page` and returns nullptr.
        services->editorPages.push_back([this](TFrmPasw& e) -> QWidget* {
            page = new EntryAutoTypingPage(e, atServices);
            return nullptr;
        });
        editor = ws->FrmPasw();
        // A null page means the factory never ran while FrmPasw built the editor.
        ASSERT_NE(page, nullptr);
        editor->PrepareInsert();
        editor->show();
        // Clicks sent before the window is exposed could miss the widgets.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
        editor->Pagina->setCurrentIndex(1);
    }
    QPushButton* Quick(const char* text) { return QuickButton(page->Builder, text); }
    void ClickLine(int line) { ClickMemoLine(editor->Memo1, line); }

    TFrmPasw* editor = nullptr;
    EntryAutoTypingPage* page = nullptr;
};

TEST_F(EntryPage, QuickButtonsRepeatAndTheDefaultRecipe)
{
    EXPECT_EQ(page->Builder->quickButtons.size(), 7);
    // With no instruction chosen yet, Repeat leaves the recipe empty.
    QTest::mouseClick(page->Builder->Sb_repeat, Qt::LeftButton); // nothing chosen yet
    EXPECT_EQ(editor->Edlogin->text(), "");
    QTest::mouseClick(Quick("Tab"), Qt::LeftButton);
    EXPECT_EQ(editor->Edlogin->text(), "-tab-1-");
    EXPECT_EQ(page->Builder->Sb_repeat->text(), "Tab");
    QTest::mouseClick(page->Builder->Sb_repeat, Qt::LeftButton);
    EXPECT_EQ(editor->Edlogin->text(), "-tab-1-tab-1-");
    // A recipe of only dashes is replaced rather than appended to: Tab then gives "-tab-1-", not
    // "-----tab-1-".
    editor->Edlogin->setText("----");
    QTest::mouseClick(Quick("Tab"), Qt::LeftButton);
    EXPECT_EQ(editor->Edlogin->text(), "-tab-1-");
    // Sbinstri replaces the whole recipe with the default one.
    QTest::mouseClick(page->Sbinstri, Qt::LeftButton);
    EXPECT_EQ(editor->Edlogin->text(), "-sleep-5000-username-tab-1-password-enter-1-");
}

TEST_F(EntryPage, ALineClickNeedsAFirstLineWithText)
{
    editor->Cb_stringa->setChecked(true);
    editor->Memo1->setPlainText("\nseconda");
    ClickLine(1);
    EXPECT_EQ(editor->Edlogin->text(), "");
    editor->Memo1->setPlainText("prima\nseconda");
    editor->Edlogin->setText("-username-");
    ClickLine(1);
    // The step is appended after the existing dash, which gives the doubled dash.
    EXPECT_EQ(editor->Edlogin->text(), "-username--testo-1-");
}

TEST_F(EntryPage, ClearEmptiesThePageTheUserNameAndThePassword)
{
    editor->EdSito->setText("Obiettivo");
    editor->Memo1->setPlainText("uno");
    editor->Edlogin->setText("tab-1-");
    editor->EdUser->setText("mario");
    editor->Edit1->setFocus();
    QTest::keyClicks(editor->Edit1, "segreto");
    QTest::mouseClick(Quick("Enter"), Qt::LeftButton);
    QTest::mouseClick(page->Sbpul, Qt::LeftButton);
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{editor->EdSito, editor->Edlogin, editor->EdUser})
        EXPECT_TRUE(e->text().isEmpty()) << qPrintable(e->objectName());
    EXPECT_TRUE(editor->Memo1->toPlainText().isEmpty());
    EXPECT_EQ(editor->Edit1->PasswordLength(), 0);
    // After clearing, the Repeat caption and the instruction list are reset too.
    EXPECT_EQ(page->Builder->Sb_repeat->text(), "Repeat");
    EXPECT_EQ(page->Builder->CbIstru->currentIndex(), -1);
}

TEST_F(EntryPage, TheTesterTypesTheProtectedPasswordAndTheTextsAsStored)
{
    editor->cb1->setChecked(true);
    // setChecked does not emit clicked, so the signal is sent by hand to run the page's handler.
    emit editor->cb1->clicked(true);
    editor->EdSito->setText("Obiettivo");
    editor->Memo1->setPlainText("a-b\nc");
    editor->Edlogin->setText("testo-1-username-password");
    editor->EdUser->setText("io");
    editor->Edit1->setFocus();
    QTest::keyClicks(editor->Edit1, "Pw7x");
    ASSERT_NE(editor->Edit1->text(), "Pw7x");
    EXPECT_EQ(page->SbTestClick(), AutoTypeEngine::Outcome::Passed);
    // Line 1 as the main window would replay it: "a-b" is stored as two texts.
    EXPECT_EQ(Typed(), "bioPw7x");
    EXPECT_EQ(page->Lab_test->text(), "Test passed!");
    // Icon 48 marks a passed test; 60 is the icon shown with no verdict.
    EXPECT_EQ(page->Image2->property("icon").toInt(), 48);

    // The editor hides: the page is cleared and shows no verdict.
    editor->hide();
    EXPECT_TRUE(page->Lab_test->text().isEmpty());
    EXPECT_EQ(page->Image2->property("icon").toInt(), 60);
    EXPECT_TRUE(editor->Edlogin->text().isEmpty());
    EXPECT_EQ(page->Builder->Sb_repeat->text(), "Repeat");
}

} // namespace

namespace {

TEST_F(EntryPage, TheTemporaryListPageShowsTheSitesTheRecipeWindowSaved)
{
    // The workspace shell and the recipe window share the fixture's temporary lists, so what one
    // saves the other reads.
    services->shell.tempLists = &tempLists;
    TFrmAutocompo recipes(atServices);
    recipes.show();
    recipes.Memo1->setPlainText("uno");
    recipes.EdSito->setText("www.posta.it");
    recipes.EdLogin->setText("tab-1-");
    recipes.EdUser->setText("mario");
    recipes.Edit1->setFocus();
    QTest::keyClicks(recipes.Edit1, "segreto9");
    // The report must be in the list before the save, and the queued answer is the file name the
    // save's file request receives.
    recipes.SbstringiuClick();
    answers << shell.dir.filePath("lista.lst");
    recipes.SbSalvaClick();
    recipes.close();

    editor->Pagina->setCurrentWidget(editor->TabSheet3);
    // Fills Lv_list from the shared temporary lists.
    editor->TabSheet3->SbTempoautoClick();
    QTreeWidget* view = editor->TabSheet3->Lv_list;
    ASSERT_EQ(view->topLevelItemCount(), 1);
    EXPECT_EQ(view->topLevelItem(0)->text(0), "www.posta.it");
    EXPECT_EQ(view->topLevelItem(0)->text(1), "mario");
    // "segreto9" has eight characters, so eight marks.
    EXPECT_EQ(view->topLevelItem(0)->text(2).size(), 8); // shown masked, one mark a character
}

} // namespace
