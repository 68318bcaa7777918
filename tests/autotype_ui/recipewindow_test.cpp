#include "autotypeuifixture.h"

#include "app/configfile.h"
#include "autotype/reportlistfile.h"
#include "autotype/ui/qtautotypenotifier.h"
#include "autotype/ui/recipeinstructionbar.h"
#include "autotype/ui/tfrmautocompo.h"
#include "common/ui/heldkeys.h"
#include "crypto/tencodedstream.h"
#include "foundation/fixedtexts.h"
#include "secureinput/ui/akltextedit.h"
#include "secureinput/ui/taklledit.h"
#include "support/realmessagebox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>
#include <QTreeWidget>

namespace {

class RecipeWindow : public AutoTypeUi {
protected:
    void SetUp() override
    {
        w = std::make_unique<TFrmAutocompo>(atServices);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    QPushButton* Quick(const char* text) { return QuickButton(w->Builder, text); }
    void ClickLine(int line) { ClickMemoLine(w->Memo1, line); }
    void Fill(const QString& texts, const QString& site, const QString& recipe)
    {
        w->Memo1->setPlainText(texts);
        w->EdSito->setText(site);
        w->EdLogin->setText(recipe);
    }
    QStringList ConfigLines() { return ConfigFile::ReadLines(shell.config.FilePath()); }

    std::unique_ptr<TFrmAutocompo> w;
};

TEST_F(RecipeWindow, QuickButtonsTheListAndRepeatBuildTheString)
{
    QTest::mouseClick(Quick("Sleep"), Qt::LeftButton);
    EXPECT_EQ(w->EdLogin->text(), "-sleep-5000-");
    QTest::mouseClick(Quick("Tab"), Qt::LeftButton);
    EXPECT_EQ(w->EdLogin->text(), "-sleep-5000-tab-1-");
    EXPECT_EQ(w->Builder->Sb_repeat->text(), "Tab");
    QTest::mouseClick(w->Builder->Sb_repeat, Qt::LeftButton);
    EXPECT_EQ(w->EdLogin->text(), "-sleep-5000-tab-1-tab-1-");
    // The caret right after "-sleep-5000" and the list's "Username".
    w->EdLogin->setCursorPosition(11);
    w->Builder->CbIstru->setCurrentIndex(3);
    emit w->Builder->CbIstru->activated(3);
    EXPECT_EQ(w->EdLogin->text(), "-sleep-5000-username-tab-1-tab-1-");
    EXPECT_EQ(w->EdLogin->cursorPosition(), w->EdLogin->text().size());
    // "----" is cleared before the instruction goes in; typed capitals become lower case.
    w->EdLogin->setText("----");
    QTest::mouseClick(Quick("Shift + F4"), Qt::LeftButton);
    EXPECT_EQ(w->EdLogin->text(), "-shift+f4-1-");
    QTest::keyClicks(w->EdLogin, "ENTER");
    EXPECT_EQ(w->EdLogin->text(), "-shift+f4-1-enter");
    EXPECT_EQ(w->Builder->quickButtons.size(), 10);
}

TEST_F(RecipeWindow, AClickOnATextLineAppendsItsStepOnlyWithInsertionOn)
{
    w->Memo1->setPlainText("\nseconda");
    w->Cb_stringa->setChecked(true);
    ClickLine(1);
    EXPECT_EQ(w->EdLogin->text(), "testo-1-");
    ClickLine(1);
    EXPECT_EQ(w->EdLogin->text(), "testo-1--testo-1-");
    ClickLine(0); // an empty first line still counts here
    EXPECT_EQ(w->EdLogin->text(), "testo-1--testo-1--testo-0-");
    w->Cb_stringa->setChecked(false);
    ClickLine(1);
    EXPECT_EQ(w->EdLogin->text(), "testo-1--testo-1--testo-0-");
}

TEST_F(RecipeWindow, ALoneWInTheSiteBecomesWwwButNotAfterBackspace)
{
    w->Cb_suf->setChecked(true);
    w->EdSito->setFocus();
    QTest::keyClick(w->EdSito, Qt::Key_W);
    EXPECT_EQ(w->EdSito->text(), "www.");
    w->EdSito->setText("wx");
    w->EdSito->end(false);
    QTest::keyClick(w->EdSito, Qt::Key_Backspace);
    EXPECT_EQ(w->EdSito->text(), "w");
    w->Cb_suf->setChecked(false);
    w->EdSito->clear();
    QTest::keyClick(w->EdSito, Qt::Key_W);
    EXPECT_EQ(w->EdSito->text(), "w");
}

// The password's length stands beside it, and goes with the password.
TEST_F(RecipeWindow, ThePasswordsLengthStandsBesideIt)
{
    ASSERT_NE(w->Pan_chr, nullptr);
    w->Edit1->setFocus();
    QTest::keyClicks(w->Edit1, "segreto");
    EXPECT_EQ(w->Pan_chr->text(), "7");
    QTest::keyClick(w->Edit1, Qt::Key_Backspace);
    EXPECT_EQ(w->Pan_chr->text(), "6");
    QTest::keyClick(w->Edit1, Qt::Key_Escape);
    EXPECT_EQ(w->Pan_chr->text(), QString());
}

TEST_F(RecipeWindow, ReportsAreInsertedModifiedShownAndDeleted)
{
    Fill("uno\ndue", "Obiettivo", "testo-0-tab-1-");
    QTest::mouseClick(w->Sbstringiu, Qt::LeftButton);
    ASSERT_EQ(w->ListView1->topLevelItemCount(), 1);
    EXPECT_EQ(w->ListView1->topLevelItem(0)->text(2), "uno-due-");
    EXPECT_EQ(w->StatusPanel(1), "1");
    // With none selected nothing more is added.
    Fill("tre", "Altro", "enter-1-");
    QTest::mouseClick(w->Sbstringiu, Qt::LeftButton);
    EXPECT_EQ(w->ListView1->topLevelItemCount(), 1);

    // Selecting the report shows it; modifying rewrites it.
    QTest::mouseClick(w->ListView1->viewport(), Qt::LeftButton, {},
                      w->ListView1->visualItemRect(w->ListView1->topLevelItem(0)).center());
    EXPECT_EQ(w->Memo1->toPlainText(), "uno\ndue");
    EXPECT_EQ(w->EdSito->text(), "Obiettivo");
    EXPECT_EQ(w->StatusPanel(3), " ID = 0");
    QTest::mouseClick(w->Sbmod, Qt::LeftButton);
    w->EdLogin->setText("testo-1-");
    QTest::mouseClick(w->Sbstringiu, Qt::LeftButton);
    ASSERT_EQ(w->ListView1->topLevelItemCount(), 1);
    EXPECT_EQ(w->ListView1->topLevelItem(0)->text(3), "testo-1-");

    // A text line with a dash is refused with a message.
    w->ListView1->topLevelItem(0)->setSelected(true);
    shell.box.shown.clear();
    Fill("a-b", "Obiettivo", "testo-0-");
    QTest::mouseClick(w->Sbstringiu, Qt::LeftButton);
    EXPECT_EQ(w->ListView1->topLevelItemCount(), 1);
    ASSERT_EQ(BoxTexts().size(), 1);
    EXPECT_TRUE(BoxTexts()[0].contains("\"-\""));

    // Delete and clear ask first, on the program's real box: Cancel keeps the reports, OK
    // deletes the selected one, then clears the list.
    RealMessageBoxes real(shell.box);
    shell.box.shown.clear();
    w->ListView1->topLevelItem(0)->setSelected(true);
    shell.box.answer = MessageBoxHost::Answer::Cancel;
    QTest::mouseClick(w->SbDelete, Qt::LeftButton);
    QTest::mouseClick(w->SbClear, Qt::LeftButton);
    EXPECT_EQ(w->ListView1->topLevelItemCount(), 1);
    shell.box.answer = MessageBoxHost::Answer::Ok;
    QTest::mouseClick(w->SbDelete, Qt::LeftButton);
    EXPECT_EQ(w->ListView1->topLevelItemCount(), 0);
    Fill("quattro", "Altro", "enter-1-");
    QTest::mouseClick(w->Sbstringiu, Qt::LeftButton);
    ASSERT_EQ(w->ListView1->topLevelItemCount(), 1);
    QTest::mouseClick(w->SbClear, Qt::LeftButton);
    EXPECT_EQ(w->ListView1->topLevelItemCount(), 0);
    // Each a question under the caption of the program's removal questions.
    const QString remove = shell.language.Row(324) + "?", clear = shell.language.Row(328) + "?";
    ExpectRemovalQuestions(shell.box, real, {remove, clear, remove, clear});
}

TEST_F(RecipeWindow, HidingWritesLines148To150AndEmptiesTheList)
{
    w->cb1->setChecked(false);
    w->Cb_suf->setChecked(true);
    w->Cb_stringa->setChecked(false);
    Fill("uno", "Obiettivo", "tab-1-");
    QTest::mouseClick(w->Sbstringiu, Qt::LeftButton);
    w->close();
    const QStringList lines = ConfigLines();
    ASSERT_GT(lines.size(), 150);
    EXPECT_EQ(lines[148], "NorvReportUmbrixAlgorithmActive = False");
    EXPECT_EQ(lines[149], "NorvReportSuffixOptions = True");
    EXPECT_EQ(lines[150], "NorvReportStringOptions  = False");
    w->show();
    EXPECT_EQ(w->ListView1->topLevelItemCount(), 0);
    EXPECT_FALSE(w->cb1->isChecked());
    EXPECT_FALSE(w->Cb_stringa->isChecked());
}

// The user name is an anti-keylogger field, as the entry editor's: with the option on it types
// decoys when it takes the focus and after each character, and holds only what the user typed.
TEST_F(RecipeWindow, TheUserNameIsAnAntiKeyloggerField)
{
    RecordingKeyInjector decoyKeys;
    shellServices.keyInjector = &decoyKeys;
    shellServices.antiKeylogger = [] { return true; };
    TFrmAutocompo recipes(atServices);
    recipes.show();
    recipes.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&recipes));
    auto* user = qobject_cast<AklTextEdit*>(recipes.EdUser);
    ASSERT_NE(user, nullptr);
    EXPECT_TRUE(user->AntiKeyloggerActive());
    user->setFocus();
    QTest::keyClicks(user, "mario rossi");
    EXPECT_EQ(user->text(), "mario rossi");
    EXPECT_GE(decoyKeys.decoys.size(), 2);
    EXPECT_TRUE(keys.log.isEmpty()); // nothing went to the recipe player's keys
    recipes.hide();

    // Off: a plain field that types nothing.
    shellServices.antiKeylogger = [] { return false; };
    decoyKeys.decoys.clear();
    TFrmAutocompo quiet(atServices);
    quiet.show();
    quiet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&quiet));
    quiet.EdUser->setFocus();
    QTest::keyClicks(quiet.EdUser, "io");
    EXPECT_EQ(quiet.EdUser->text(), "io");
    EXPECT_TRUE(decoyKeys.decoys.isEmpty());
}

TEST_F(RecipeWindow, SavingFeedsTheTemporarySiteListAndOpeningABadFileKeepsTheList)
{
    Fill("uno", "Obiettivo", "tab-1-");
    w->EdUser->setText("mario");
    w->Edit1->setFocus();
    QTest::keyClicks(w->Edit1, "segreto9");
    QTest::mouseClick(w->Sbstringiu, Qt::LeftButton);
    const QString path = shell.dir.filePath("Listastringhe.lst");
    answers << path;
    QTest::mouseClick(w->SbSalva, Qt::LeftButton);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests[0].save);
    EXPECT_EQ(requests[0].fileName, "Listastringhe");
    EXPECT_FALSE(requests[0].note.isEmpty());
    EXPECT_EQ(w->StatusPanel(0), path);
    QList<ListViewItem> saved;
    ASSERT_TRUE(ReportListFile::Load(path, &saved));
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].SubItems, QStringList({"Obiettivo", "uno-", "tab-1-"}));
    // The run's site list has the site, the user name and the password.
    ASSERT_EQ(tempLists.sites.Count(), 1);
    EXPECT_EQ(tempLists.sites.Caption(0), "Obiettivo");
    EXPECT_EQ(tempLists.sites.UserName(0), "mario");
    const SecureBytes pw = tempLists.sites.Password(0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(pw.data()), static_cast<qsizetype>(pw.size())), "segreto9");
    // A second save writes to the open file without asking.
    QTest::mouseClick(w->SbSalva, Qt::LeftButton);
    EXPECT_EQ(requests.size(), 1);

    const QString bad = shell.dir.filePath("rotta.lst");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(TEncodedStream::Scramble("@67\r\n"));
    f.close();
    answers << bad;
    shell.box.shown.clear();
    QTest::mouseClick(w->SbApri, Qt::LeftButton);
    EXPECT_EQ(w->ListView1->topLevelItemCount(), 1);
    EXPECT_EQ(BoxTexts().size(), 1);
    EXPECT_EQ(w->StatusPanel(0), path);
}

TEST_F(RecipeWindow, TheTestTypesTheProtectedPasswordAndAFailedOneSaysSo)
{
    w->cb1->setChecked(true);
    emit w->cb1->clicked(true);
    Fill("riga", "Obiettivo", "testo-0-username-password");
    w->EdUser->setText("io");
    w->Edit1->setFocus();
    QTest::keyClicks(w->Edit1, "Pw7");
    ASSERT_NE(w->Edit1->text(), "Pw7") << "the protected field shows stand-ins";
    EXPECT_EQ(w->SbtestClick(), AutoTypeEngine::Outcome::Passed);
    EXPECT_EQ(Typed(), "rigaioPw7");
    EXPECT_EQ(w->Lab_test->text(), "Test passed!");
    EXPECT_EQ(w->Image2->property("icon").toInt(), 48);
    EXPECT_EQ(w->EdLogin->text(), "testo-0-username-password-");

    keys.log.clear();
    w->EdLogin->setText("username-tab");
    EXPECT_EQ(w->SbtestClick(), AutoTypeEngine::Outcome::Invalid);
    EXPECT_EQ(Typed(), "");
    EXPECT_EQ(w->Lab_test->text(), "Test failed!");
    EXPECT_EQ(w->Image2->property("icon").toInt(), 60);
    EXPECT_EQ(w->focusWidget(), w->EdLogin);
}

// Esc held to stop a Test run: the run stops and its box comes up while the key still repeats.
// The repeats (auto-repeated key events, as the X server sends them, through the application to
// the widget with the keyboard) close neither the box nor the window, whose fields keep what they
// hold; a fresh Esc closes the box, and then the window, as ever.
TEST_F(RecipeWindow, AHeldEscThatStoppedATestClosesNeitherItsBoxNorTheWindow)
{
    QObject program;   // the program guards every window against held keys
    HeldKeys::GuardEveryWindow(&program);
    QtAutoTypeNotifier boxes(shell.box);
    AutoTypeEngine player(keys, windows, sites, boxes);
    player.SetCharacterDelay(0);
    player.SetActivationPause(0);
    player.SetSleepFunction([](int) {});
    atServices.player = [&player] { return &player; };
    const auto keyboardIn = [](QWidget* top) {
        QWidget* focus = top->focusWidget();
        return focus ? focus : top;
    };
    const auto repeats = [](QWidget* target) {
        for (int i = 0; i < 5; ++i) {
            for (const QEvent::Type type : {QEvent::KeyRelease, QEvent::KeyPress}) {
                QKeyEvent repeat(type, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"), /*autorep=*/true);
                QApplication::sendEvent(target, &repeat);
            }
        }
    };
    QtMessageBoxHost realBox;
    bool boxStayed = false;
    bool boxClosed = false;
    shell.box.present = [&](MessageBoxHost::Type type, const QString&, const QString& text, MessageBoxHost::Buttons buttons) {
        PressOnNextBox(QMessageBox::NoButton, [&](QMessageBox& box) {
            repeats(keyboardIn(&box));
            boxStayed = box.isVisible() && w->isVisible();
            QTest::keyClick(keyboardIn(&box), Qt::Key_Escape);
            boxClosed = !box.isVisible();
        }, /*leave=*/false);
        return realBox.Show(type, text, buttons);
    };
    Fill("riga", "Obiettivo", "testo-0-username-password-");
    w->EdUser->setText("io");
    w->Edit1->setFocus();
    QTest::keyClicks(w->Edit1, "Pw7");
    keys.escapeAfterEvents = 0;   // Esc is down from the start of the run

    EXPECT_EQ(w->SbtestClick(), AutoTypeEngine::Outcome::Failed);
    EXPECT_EQ(BoxTexts(), QStringList{FixedTexts::Text(FixedTexts::Id::AutoTypeStopped)});
    EXPECT_TRUE(boxStayed) << "the repeats closed the box or the window";
    EXPECT_TRUE(boxClosed) << "a fresh Esc left the box up";
    EXPECT_TRUE(Typed().isEmpty());

    // Repeats that reach the window itself, on a plain field and on the password field (where a
    // fresh Esc empties the password).
    for (QWidget* field : std::initializer_list<QWidget*>{w->EdSito, w->Edit1}) {
        field->setFocus();
        repeats(field);
    }
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Memo1->toPlainText(), "riga");
    EXPECT_EQ(w->EdSito->text(), "Obiettivo");
    EXPECT_EQ(w->EdLogin->text(), "testo-0-username-password-");
    EXPECT_EQ(w->EdUser->text(), "io");
    EXPECT_EQ(w->Edit1->PasswordLength(), 3);
    w->EdSito->setFocus();
    QTest::keyClick(w->EdSito, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(RecipeWindow, ADemonstrationThatCannotTypeLeavesTheWindowFreeToClose)
{
    w->demoCharacterDelayMs = 0;
    // No player at all (no X display), then a player that finds no "Notepad" window.
    for (bool player : {false, true}) {
        withPlayer = player;
        w->sb_wordpClick();
        EXPECT_FALSE(w->DemonstrationRunning());
        EXPECT_EQ(w->EdSito->text(), "Notepad");
        EXPECT_EQ(w->EdLogin->text(), QString::fromLatin1(TFrmAutocompo::kDemoRecipe));
        EXPECT_EQ(w->Memo1->toPlainText(), TFrmAutocompo::DemoLines().join('\n'));
        EXPECT_FALSE(w->cb1->isChecked());
        EXPECT_TRUE(Typed().isEmpty());
    }
    EXPECT_FALSE(notifier.lines.filter("Notepad").isEmpty());
    w->close();
    EXPECT_FALSE(w->isVisible());
}

// The program's end stops the demonstration where it is: it writes nothing more into the editor,
// starts no test (no window is looked for, no key goes out) and lets the window close.
TEST_F(RecipeWindow, AStoppedDemonstrationWritesNothingMoreAndStartsNoTest)
{
    w->demoCharacterDelayMs = 0;
    windows.Add(QStringLiteral("Notepad"));
    QObject::connect(w->Memo1, &QPlainTextEdit::textChanged, w.get(), [&] {
        if (w->Memo1->toPlainText().size() == 3)
            w->StopDemonstration();
    });
    w->sb_wordpClick();
    EXPECT_FALSE(w->DemonstrationRunning());
    EXPECT_EQ(w->Memo1->toPlainText(), TFrmAutocompo::DemoLines().first().left(3));
    EXPECT_TRUE(w->EdLogin->text().isEmpty());
    EXPECT_TRUE(keys.log.isEmpty()) << qPrintable(keys.log.join('\n'));
    w->close();
    EXPECT_FALSE(w->isVisible());
}

// Chiudi and Aiuto carry their accelerators, Alt+C and Alt+A, as in every window.
TEST_F(RecipeWindow, ChiudiAndAiutoHaveTheirAccelerators)
{
    EXPECT_EQ(QKeySequence::mnemonic(w->SbClose->text()), QKeySequence(Qt::ALT | Qt::Key_C));
    EXPECT_EQ(QKeySequence::mnemonic(w->SbHelp->text()), QKeySequence(Qt::ALT | Qt::Key_A));
}

} // namespace
