#include "support/protectedfieldtext.h"
#include "workspaceuifixture.h"

#include "foundation/fixedtexts.h"
#include "secureinput/ui/taklledit.h"
#include "workspace/ui/tfrmpasw.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace {


class Editor : public WorkspaceUi {
protected:
    TFrmPasw* OpenInsert(int node)
    {
        Open();
        ClickNode(node);
        ws->InseriscipasExecute();
        TFrmPasw* e = ws->FrmPasw();
        EXPECT_TRUE(e->isVisible());
        return e;
    }
    // The insert editor on its first page with the expiry on, and the text of its expiry date
    // field; *day is a point on the day's digits.
    QLineEdit* ExpiryDateText(TFrmPasw** editor, QPoint* day)
    {
        TFrmPasw* e = OpenInsert(2);
        e->Cb_lock->setChecked(false);
        e->Pagina->setCurrentIndex(0);
        auto* text = e->Dp2->findChild<QLineEdit*>();
        EXPECT_NE(text, nullptr);
        if (text) {
            const QRect inside = text->contentsRect();
            *day = QPoint(inside.left() + text->textMargins().left() + 3, inside.center().y());
        }
        *editor = e;
        return text;
    }
};

} // namespace

TEST_F(Editor, InsertWithEmptyFieldsStoresDashesAndSelectsTheNewRow)
{
    TFrmPasw* e = OpenInsert(2);
    EXPECT_EQ(e->Listgrup->text(), "Internet");
    EXPECT_EQ(e->Lab_Ico(), 1);
    QTest::keyClicks(e->Edit1, "hunter22");
    EXPECT_EQ(e->Edit1->echoMode(), QLineEdit::Password);
    QTest::mouseClick(e->SbOk, Qt::LeftButton);
    ASSERT_EQ(card.records.size(), 5);
    const EntryRecord& r = card.records.last();
    EXPECT_EQ(r.Fields().mid(0, 3), (QStringList{"----", "----", "----"}));
    EXPECT_EQ(session.Decrypt(r.Field(Password)), "hunter22");
    EXPECT_EQ(r.Field(GroupNodeIndex), "2");
    EXPECT_EQ(r.Field(GroupName), "Internet");
    EXPECT_EQ(r.Field(EntryStamp), "01/03/2024 10.00.00");
    EXPECT_EQ(r.Field(ExpiryFlag), "N");
    EXPECT_EQ(r.Field(TypingTexts), "----");
    EXPECT_EQ(card.groups.ListIndex.last(), 2);
    EXPECT_TRUE(session.card.IsModified());
    // The editor stays open for the next entry; the grid shows the new entry selected.
    EXPECT_TRUE(e->isVisible());
    EXPECT_TRUE(e->Edit1->text().isEmpty());
    EXPECT_EQ(GridIdentifiers(), (QStringList{"A", "B", "----"}));
    EXPECT_EQ(ws->Lv_pas()->FirstSelectedRow(), 2);

    // A second entry in the same second gets the next free second in its stamp.
    QTest::keyClicks(e->EdIdent, "bank");
    QTest::keyClicks(e->Edit1, "other-secret");
    QTest::mouseClick(e->SbOk, Qt::LeftButton);
    ASSERT_EQ(card.records.size(), 6);
    EXPECT_EQ(card.records.last().Field(Identifier), "Bank");
    EXPECT_EQ(card.records.last().Field(EntryStamp), "01/03/2024 10.00.01");
    EXPECT_EQ(ws->Lv_pas()->FirstSelectedRow(), 3);

    // Closed without an accept: row 0 after the next insert is cancelled.
    QTest::mouseClick(e->SbClose, Qt::LeftButton);
    EXPECT_FALSE(e->isVisible());
    ws->InseriscipasExecute();
    QTest::mouseClick(e->SbClose, Qt::LeftButton);
    ClickNode(2);
    EXPECT_EQ(ws->Lv_pas()->FirstSelectedRow(), 0);
}

TEST_F(Editor, TypingTextsAreEncodedAndADashIsRefused)
{
    TFrmPasw* e = OpenInsert(3);
    e->Memo1->setPlainText("user\npass-word");
    QTest::keyClicks(e->Edit1, "abcdefg");
    QTest::mouseClick(e->SbOk, Qt::LeftButton);
    EXPECT_EQ(card.records.size(), 4);
    ASSERT_FALSE(shell.box.shown.isEmpty());
    EXPECT_EQ(shell.box.shown.last().text, "Errori nella stringa: \"-\"!");
    e->Memo1->setPlainText("user\npassword");
    QTest::mouseClick(e->SbOk, Qt::LeftButton);
    ASSERT_EQ(card.records.size(), 5);
    EXPECT_EQ(card.records.last().Field(TypingTexts), "user-password-");
}

TEST_F(Editor, ShortPasswordsAreRefusedWithTheMessage)
{
    TFrmPasw* e = OpenInsert(2);
    QTest::keyClicks(e->Edit1, "abcd");
    QTest::mouseClick(e->SbOk, Qt::LeftButton);
    EXPECT_EQ(card.records.size(), 4);
    ASSERT_EQ(shell.box.shown.size(), 1);
    EXPECT_EQ(shell.box.shown[0].text, "Password almeno con cinque caratteri!");
    // Tab from the password field runs the same accept.
    e->Edit1->clear();
    QTest::keyClicks(e->Edit1, "tabbed1");
    QTest::keyClick(e->Edit1, Qt::Key_Tab);
    EXPECT_EQ(card.records.size(), 5);
    EXPECT_TRUE(e->Edit1->text().isEmpty());
}

TEST_F(Editor, SingleLineFieldsLoseEveryControlCharacter)
{
    TFrmPasw* e = OpenInsert(2);
    e->EdIdent->setText("Mail");
    QTest::keyClicks(e->EdIdent, "\tx");
    EXPECT_EQ(e->EdIdent->text(), "Mailx");
    e->EdUser->setText("me\tyou\r\n"); // set by the program
    // Pasted or dropped text reaches the field through insert(): control characters never
    // arrive, and the caret stays after what was inserted.
    e->EdSito->clear();
    e->EdSito->insert(QString::fromUtf8("a\x01" "b\x1b" "c\x7f" "d\u0085" "e\tf"));
    EXPECT_EQ(e->EdSito->text(), "abcdef");
    EXPECT_EQ(e->EdSito->cursorPosition(), 6);
    QTest::keyClicks(e->Edit1, "secret99");
    QTest::mouseClick(e->SbOk, Qt::LeftButton);
    ASSERT_EQ(card.records.size(), 5);
    EXPECT_EQ(card.records.last().Field(UserName), "meyou");
    EXPECT_EQ(card.records.last().Field(Site), "abcdef");
}

TEST_F(Editor, ModifyWithNothingTouchedLeavesTheCardUnchangedButRestamps)
{
    Open();
    ClickNode(2);
    ClickRow(1);
    now = QDateTime(QDate(2024, 3, 1), QTime(11, 0, 0));
    ws->ModipaswExecute();
    TFrmPasw* e = ws->FrmPasw();
    ASSERT_TRUE(e->isVisible());
    EXPECT_TRUE(e->ModifyMode());
    EXPECT_EQ(e->EdIdent->text(), "B");
    EXPECT_EQ(e->lab_titolo->text(), "Modifica password...");
    // The password is there but masked and not held by the widget; the reveal control shows it.
    EXPECT_EQ(PasswordOf(e->Edit1), "passB22");
    EXPECT_EQ(e->Edit1->text(), QString(7, QLatin1Char(' ')));
    EXPECT_EQ(e->Edit1->echoMode(), QLineEdit::Password);
    QTest::mouseClick(e->SbReveal, Qt::LeftButton);
    EXPECT_EQ(e->Edit1->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(e->Edit1->displayText(), "passB22");
    QTest::mouseClick(e->SbOk, Qt::LeftButton);
    EXPECT_FALSE(session.card.IsModified());
    EXPECT_EQ(card.records.size(), 4);
    EXPECT_EQ(card.records[1].Field(EntryStamp), "01/03/2024 11.00.00");
    EXPECT_EQ(card.records[1].Field(GroupNodeIndex), "2");
    EXPECT_EQ(ws->Lv_pas()->FirstSelectedRow(), 1); // the row selected before
    EXPECT_FALSE(e->ModifyMode());
    EXPECT_EQ(e->Edit1->echoMode(), QLineEdit::Password);


    // A real change marks the card.
    QTest::mouseClick(e->SbClose, Qt::LeftButton);
    ClickRow(0);
    ws->ModipaswExecute();
    QTest::keyClicks(e->EdUser, "x");
    QTest::mouseClick(e->SbOk, Qt::LeftButton);
    EXPECT_TRUE(session.card.IsModified());
    EXPECT_EQ(card.records[0].Field(UserName), "a@userx");

    // With protection unticked the field shows what is typed.
    QTest::mouseClick(e->SbClose, Qt::LeftButton);
    ClickRow(1);
    ws->ModipaswExecute();
    ASSERT_TRUE(e->cb1->isChecked());
    e->cb1->click();
    EXPECT_EQ(e->Edit1->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(e->Edit1->displayText(), "passB22");
    e->cb1->click();
    EXPECT_EQ(e->Edit1->echoMode(), QLineEdit::Password);
    QTest::mouseClick(e->SbClose, Qt::LeftButton);
}

TEST_F(Editor, ValidityDaysAndDateRules)
{
    TFrmPasw* e = OpenInsert(2);
    EXPECT_EQ(e->Eday->text(), "0");
    e->Eday->selectAll(); // the first click into the field selects it whole
    QTest::keyClicks(e->Eday, "30");
    EXPECT_EQ(e->Dp2->date(), QDate(2024, 3, 31));
    QTest::keyClicks(e->Eday, "x"); // not a digit: dropped
    EXPECT_EQ(e->Eday->text(), "30");
    QTest::keyClicks(e->Eday, "123");
    EXPECT_EQ(e->Eday->text(), "3012"); // at most four digits
    e->Eday->setFocus();
    ASSERT_EQ(e->focusWidget(), e->Eday);
    QTest::keyClick(e->Eday, Qt::Key_Tab); // Tab leaves the field
    EXPECT_NE(e->focusWidget(), e->Eday);
    EXPECT_EQ(e->Eday->text(), "3012");


    // An insertion after today becomes today; an expiry before the insertion shows 0 and,
    // locked and changed last, snaps back to the insertion date.
    e->Dp1->setDate(QDate(2024, 5, 1));
    EXPECT_EQ(e->Dp1->date(), QDate(2024, 3, 1));
    e->Cb_lock->setChecked(true);
    e->Dp1->setDate(QDate(2024, 2, 20));
    e->Dp2->setDate(QDate(2024, 3, 1));
    EXPECT_EQ(e->Eday->text(), "10");
    e->Cb_lock->setChecked(false);
    e->Dp2->setDate(QDate(2024, 2, 10));
    EXPECT_EQ(e->Eday->text(), "0");
    EXPECT_EQ(e->Dp2->date(), QDate(2024, 2, 10));
    e->Cb_lock->setChecked(true);
    e->Dp1->setDate(QDate(2024, 2, 25));
    shell.box.shown.clear();
    e->Dp2->setDate(QDate(2024, 2, 24)); // before today: locked to today, and the user is told
    EXPECT_EQ(e->Dp2->date(), QDate(2024, 3, 1));
    EXPECT_EQ(e->Eday->text(), "5");
    ASSERT_EQ(shell.box.shown.size(), 1);
    EXPECT_TRUE(shell.box.shown[0].text.contains("24/02/2024")) << qPrintable(shell.box.shown[0].text);

    QTest::keyClicks(e->Edit1, "dated-pw");
    QTest::mouseClick(e->SbOk, Qt::LeftButton);
    ASSERT_EQ(card.records.size(), 5);
    EXPECT_EQ(card.records.last().Field(EntryStamp).left(10), "25/02/2024");
    EXPECT_EQ(card.records.last().Field(ExpiryStamp).left(10), "01/03/2024");
    EXPECT_EQ(card.records.last().Field(ExpiryFlag), "S");
}

TEST_F(Editor, ATypedExpiryDateIsKept)
{
    TFrmPasw* e = OpenInsert(2);
    e->Cb_lock->setChecked(true);
    ASSERT_EQ(e->Dp2->date(), QDate(2024, 3, 1)); // today
    e->Dp2->setFocus();
    QTest::keyClick(e->Dp2, Qt::Key_Home); // the day, selected
    QTest::keyClick(e->Dp2, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(e->Dp2, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClicks(e->Dp2, "22");
    QTest::keyClick(e->Dp2, Qt::Key_Return);
    EXPECT_EQ(e->Dp2->date(), QDate(2024, 3, 22));
    EXPECT_EQ(e->Eday->text(), "21");
    EXPECT_TRUE(shell.box.shown.isEmpty());
}

TEST_F(Editor, AClickIntoADatePartLetsTheTypedDigitsReplaceIt)
{
    TFrmPasw* e = OpenInsert(2);
    e->Cb_lock->setChecked(true);
    e->Pagina->setCurrentIndex(0);
    ASSERT_EQ(e->Dp2->date(), QDate(2024, 3, 1));
    auto* text = e->Dp2->findChild<QLineEdit*>();
    ASSERT_NE(text, nullptr);
    // One click just before the day (the caret lands in front of "01"), then two digits; the
    // same for the month.
    const QFontMetrics metrics(text->font());
    const QRect inside = text->contentsRect();
    const int left = inside.left() + text->textMargins().left() + 2;
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(left + 1, inside.center().y()));
    QTest::keyClicks(text, "22");
    QTest::mouseClick(text, Qt::LeftButton, {},
                      QPoint(left + metrics.horizontalAdvance(QStringLiteral("22/0")), inside.center().y()));
    QTest::keyClicks(text, "04");
    QTest::keyClick(e->Dp2, Qt::Key_Return);
    EXPECT_EQ(e->Dp2->date(), QDate(2024, 4, 22));
}

TEST_F(Editor, ATypedExpiryBeforeTodayIsRefusedWhenFinishedNotWhileTyping)
{
    now = QDateTime(QDate(2024, 3, 25), QTime(10, 0, 0));
    TFrmPasw* e = OpenInsert(2);
    e->Cb_lock->setChecked(true);
    e->Dp2->setFocus();
    QTest::keyClick(e->Dp2, Qt::Key_Home); // the day, selected
    QTest::keyClick(e->Dp2, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(e->Dp2, Qt::Key_Right, Qt::ShiftModifier);
    // The first digit alone ("2", the 2nd) is before today: nothing is undone while typing.
    QTest::keyClicks(e->Dp2, "2");
    EXPECT_TRUE(shell.box.shown.isEmpty());
    EXPECT_EQ(e->Dp2->date(), QDate(2024, 3, 25));
    QTest::keyClicks(e->Dp2, "2");
    EXPECT_EQ(e->Dp2->text(), "22/03/2024");
    EXPECT_TRUE(shell.box.shown.isEmpty());
    // Finished with Enter: refused with a message naming the date, and today is kept.
    QTest::keyClick(e->Dp2, Qt::Key_Return);
    ASSERT_EQ(shell.box.shown.size(), 1);
    EXPECT_TRUE(shell.box.shown[0].text.contains("22/03/2024")) << qPrintable(shell.box.shown[0].text);
    EXPECT_EQ(e->Dp2->date(), QDate(2024, 3, 25));
    EXPECT_EQ(e->Dp2->text(), "25/03/2024");
    EXPECT_EQ(e->Eday->text(), "0");

    // Unlocked, a past expiry is kept.
    e->Cb_lock->setChecked(false);
    QTest::keyClick(e->Dp2, Qt::Key_Home);
    QTest::keyClick(e->Dp2, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(e->Dp2, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClicks(e->Dp2, "20");
    QTest::keyClick(e->Dp2, Qt::Key_Return);
    EXPECT_EQ(e->Dp2->date(), QDate(2024, 3, 20));
    EXPECT_EQ(shell.box.shown.size(), 1);

    // Locked again, leaving the field finishes a typed date as Enter does.
    e->Cb_lock->setChecked(true);
    QTest::keyClick(e->Dp2, Qt::Key_Home);
    QTest::keyClick(e->Dp2, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(e->Dp2, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClicks(e->Dp2, "21");
    EXPECT_EQ(shell.box.shown.size(), 1);
    QTest::keyClick(e->Dp2, Qt::Key_Tab);
    ASSERT_EQ(shell.box.shown.size(), 2);
    EXPECT_TRUE(shell.box.shown[1].text.contains("21/03/2024")) << qPrintable(shell.box.shown[1].text);
    EXPECT_EQ(e->Dp2->date(), QDate(2024, 3, 25));
}

// A date typed after a click into the field, with or without separators, is the date typed;
// one that names no day of the calendar is refused with a message, and the date stays.
TEST_F(Editor, ADateTypedWholeIsTheDateTyped)
{
    TFrmPasw* e = nullptr;
    QPoint day;
    QLineEdit* text = ExpiryDateText(&e, &day);
    ASSERT_NE(text, nullptr);
    const QDate today(2024, 3, 1);
    struct Case {
        const char* typed;
        QDate date; // invalid: refused
    };
    const Case cases[] = {
        {"15/01/2027", QDate(2027, 1, 15)}, {"15012027", QDate(2027, 1, 15)}, {"15.1.27", QDate(2027, 1, 15)},
        {"1/1/2027", QDate(2027, 1, 1)},    {"5/01/2027", QDate(2027, 1, 5)}, {"29/02/2028", QDate(2028, 2, 29)},
        {"31/02/2027", QDate()},             {"15/01/0120", QDate()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        e->Dp2->setDate(today);
        shell.box.shown.clear();
        QTest::mouseClick(text, Qt::LeftButton, {}, day);
        e->Dp2->setFocus();
        QTest::keyClicks(e->Dp2, c.typed);
        // Leaving the field: with Tab, or the focus going elsewhere.
        if ((&c - cases) % 2 == 0) {
            QTest::keyClick(e->Dp2, Qt::Key_Tab);
        } else {
            QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
            QApplication::sendEvent(e->Dp2, &out);
        }
        if (c.date.isValid()) {
            EXPECT_EQ(e->Dp2->date(), c.date);
            EXPECT_EQ(e->Dp2->text(), c.date.toString(QStringLiteral("dd/MM/yyyy")));
            EXPECT_TRUE(shell.box.shown.isEmpty());
        } else {
            EXPECT_EQ(e->Dp2->date(), today);
            EXPECT_EQ(e->Dp2->text(), QStringLiteral("01/03/2024"));
            ASSERT_EQ(shell.box.shown.size(), 1);
            EXPECT_TRUE(shell.box.shown[0].text.contains(QString::fromLatin1(c.typed).left(5)))
                << qPrintable(shell.box.shown[0].text);
        }
    }
    // Enter finishes it too; a refused one keeps Enter from going on to the window.
    QTest::mouseClick(text, Qt::LeftButton, {}, day);
    QTest::keyClicks(e->Dp2, "3/4/2025");
    QTest::keyClick(e->Dp2, Qt::Key_Return);
    EXPECT_EQ(e->Dp2->date(), QDate(2025, 4, 3));
    EXPECT_EQ(e->Eday->text(), QString::number(QDate(2024, 3, 1).daysTo(QDate(2025, 4, 3))));
}

// Day, month and year typed in order are that date whatever date the field showed: the day is
// not weighed against the month shown (30 while February shows), nor the 29th of February
// against the year shown. The typing starts with a double click on the day or with Home. A
// date that does not exist is refused with the message naming it, and the date shown stays.
TEST_F(Editor, ADateTypedInOrderIsThatDateWhateverTheFieldShowed)
{
    TFrmPasw* e = nullptr;
    QPoint day;
    QLineEdit* text = ExpiryDateText(&e, &day);
    ASSERT_NE(text, nullptr);
    struct Case {
        QDate shown;
        const char* typed;
        QDate date;          // invalid: refused
        const char* refused; // the date the message names
    };
    const Case cases[] = {
        {QDate(2027, 2, 28), "30042027", QDate(2027, 4, 30), nullptr},
        {QDate(2027, 2, 28), "31122027", QDate(2027, 12, 31), nullptr},
        {QDate(2028, 1, 31), "29022028", QDate(2028, 2, 29), nullptr},
        {QDate(2027, 2, 28), "29022028", QDate(2028, 2, 29), nullptr},
        {QDate(2027, 12, 31), "31032028", QDate(2028, 3, 31), nullptr},
        {QDate(2027, 4, 30), "31/05/2027", QDate(2027, 5, 31), nullptr},
        {QDate(2028, 2, 29), "31.1.29", QDate(2029, 1, 31), nullptr},
        {QDate(2028, 2, 29), "532029", QDate(2029, 3, 5), nullptr},
        {QDate(2027, 2, 28), "29022027", QDate(), "29/02/2027"},
        {QDate(2027, 4, 30), "31042027", QDate(), "31/04/2027"},
        {QDate(2028, 2, 29), "30/02/2028", QDate(), "30/02/2028"},
    };
    for (bool home : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(home ? "Home, " : "double click, ") + c.typed + " over "
                         + c.shown.toString(QStringLiteral("dd/MM/yyyy")).toStdString());
            e->Dp2->setDate(c.shown);
            shell.box.shown.clear();
            if (home) {
                e->Dp2->setFocus();
                QTest::keyClick(e->Dp2, Qt::Key_Home);
            } else {
                QTest::mouseDClick(text, Qt::LeftButton, {}, day);
            }
            QTest::keyClicks(e->Dp2, c.typed);
            QTest::keyClick(e->Dp2, Qt::Key_Return);
            const QDate kept = c.date.isValid() ? c.date : c.shown;
            EXPECT_EQ(e->Dp2->date(), kept);
            EXPECT_EQ(e->Dp2->text(), kept.toString(QStringLiteral("dd/MM/yyyy")));
            if (c.date.isValid()) {
                EXPECT_TRUE(shell.box.shown.isEmpty());
            } else {
                ASSERT_EQ(shell.box.shown.size(), 1);
                EXPECT_EQ(shell.box.shown[0].text,
                          FixedTexts::Text(FixedTexts::Id::DateNotValid)
                              .arg(QString::fromLatin1(c.refused), c.shown.toString(QStringLiteral("dd/MM/yyyy"))));
            }
        }
    }
}

TEST_F(Editor, OpensLargeEnoughForItsTabsAndScrollsOnASmallScreen)
{
    TFrmPasw* e = OpenInsert(2);
    QCoreApplication::processEvents();
    // Every tab caption whole, no scroll arrows.
    QTabBar* tabs = e->Pagina->tabBar();
    EXPECT_LE(tabs->tabRect(tabs->count() - 1).right(), tabs->width());
    EXPECT_GE(e->Pagina->width(), tabs->sizeHint().width());
    // Nothing squeezed: each field of the page at least as tall as it needs.
    for (QWidget* w : std::initializer_list<QWidget*>{e->Dp1, e->Dp2, e->Eday, e->EdIdent, e->EdUser, e->Edit1})
        EXPECT_GE(w->height(), w->minimumSizeHint().height()) << qPrintable(w->objectName());
    EXPECT_GE(e->width(), TFrmPasw::kClientSize.width());

    // The window's own size where the screen has room; within a small screen, with scrolling.
    const QSize big = e->FittedSize(QSize(1920, 1200));
    EXPECT_GE(big.width(), TFrmPasw::kClientSize.width());
    EXPECT_GE(big.height(), TFrmPasw::kClientSize.height());
    EXPECT_GE(big.height(), e->Body->widget()->minimumSizeHint().height());
    const QSize small = e->FittedSize(QSize(1280, 468));
    EXPECT_EQ(small.height(), 468);
    EXPECT_GT(small.width(), big.width()); // room for the vertical scroll bar
    EXPECT_EQ(e->FittedSize(QSize(400, 300)), QSize(400, 300));
}

TEST_F(Editor, WwwCompletionAndFirstCapital)
{
    TFrmPasw* e = OpenInsert(2);
    e->Pagina->setCurrentIndex(1);
    e->Cb_suf->setChecked(true);
    QTest::keyClicks(e->EdSito, "w");
    EXPECT_EQ(e->EdSito->text(), "www.");
    EXPECT_EQ(e->EdSito->cursorPosition(), 4);
    QTest::keyClicks(e->EdSito, "bank.example");
    EXPECT_EQ(e->EdSito->text(), "www.bank.example");
    e->Pagina->setCurrentIndex(0);
    QTest::keyClicks(e->EdIdent, "posta");
    EXPECT_EQ(e->EdIdent->text(), "Posta");
    QTest::keyClick(e->EdIdent, Qt::Key_Escape);
    EXPECT_TRUE(e->EdIdent->text().isEmpty());
    EXPECT_TRUE(e->isVisible());
}

TEST_F(Editor, GroupPickerIsBuiltInMemoryAndTurnsTheNextAcceptIntoAnInsert)
{
    Open();
    ClickNode(2);
    ClickRow(0);
    ws->ModipaswExecute();
    TFrmPasw* e = ws->FrmPasw();
    ASSERT_TRUE(e->ModifyMode());
    // The picker opens over the fields: Ok and Chiudi stay where they were, uncovered.
    const QPoint ok = e->SbOk->mapTo(e, QPoint());
    const int pageHeight = e->Body->widget()->height();
    QTest::mouseClick(e->SbGrp, Qt::LeftButton);
    ASSERT_TRUE(e->Tw1->isVisible());
    QCoreApplication::processEvents();
    EXPECT_EQ(e->SbOk->mapTo(e, QPoint()), ok);
    EXPECT_EQ(e->Body->widget()->height(), pageHeight);
    EXPECT_LE(e->Tw1->geometry().bottom(), e->SbOk->y());
    EXPECT_GT(e->Tw1->height(), 3 * e->Tw1->sizeHintForRow(0));
    EXPECT_FALSE(QFileInfo::exists(QDir(shell.dir.path()).filePath("List.tmp")));
    EXPECT_EQ(e->Tw1->SelectedNode(), 2);
    QCoreApplication::processEvents();
    QTreeWidgetItem* item = e->Tw1->ItemOf(6);
    e->Tw1->scrollToItem(item);
    QTest::mouseClick(e->Tw1->viewport(), Qt::LeftButton, {}, e->Tw1->visualItemRect(item).center());
    EXPECT_FALSE(e->Tw1->isVisible());
    EXPECT_FALSE(e->ModifyMode());
    EXPECT_EQ(e->Listgrup->text(), "eMail");
    EXPECT_EQ(ws->Tw2()->SelectedNode(), 6);
    EXPECT_TRUE(e->EdIdent->text().isEmpty());
    QTest::keyClicks(e->EdIdent, "webmail");
    QTest::keyClicks(e->Edit1, "mailpass");
    QTest::mouseClick(e->SbOk, Qt::LeftButton);
    ASSERT_EQ(card.records.size(), 5);
    EXPECT_EQ(card.records.last().Field(GroupNodeIndex), "6");
    EXPECT_EQ(card.records.last().Field(GroupName), "eMail");
    EXPECT_EQ(card.records[0].Field(Identifier), "A"); // the modified entry stays as it was
    EXPECT_EQ(GridIdentifiers(), QStringList{"Webmail"});
}

TEST_F(Editor, OptionsAreReadAtShowAndWrittenAtHide)
{
    TFrmPasw* e = OpenInsert(2);
    EXPECT_TRUE(e->Cb_lock->isChecked());
    EXPECT_EQ(e->Cbx3->currentIndex(), 0);
    EXPECT_EQ(e->Cbx3->currentText(), "Dizionario Italiano");
    e->Cbx3->setCurrentIndex(1);
    e->Cb_lock->setChecked(false);
    QTest::mouseClick(e->SbClose, Qt::LeftButton);
    const QStringList lines = ConfigFile::ReadLines(shell.config.FilePath());
    EXPECT_EQ(lines[2], "NorvPasswordictionaryActive = 1");
    EXPECT_EQ(lines[151], "NorvPasswordLockDate = False");
    ws->InseriscipasExecute();
    EXPECT_EQ(e->Cbx3->currentIndex(), 1);
    EXPECT_FALSE(e->Cb_lock->isChecked());
    // Without dictionaries the substitute word is simply empty.
    EXPECT_TRUE(e->Edparola->text().isEmpty());
    QTest::mouseClick(e->SbParo, Qt::LeftButton);
    EXPECT_TRUE(e->Edparola->text().isEmpty());
}

// Pages of other families (the auto-typing page) sit after the editor's own, made for the
// editor that shows them and captioned by their titles.
TEST_F(Editor, HostsThePagesOfOtherFamiliesAfterItsOwn)
{
    Open();
    TFrmPasw* madeFor = nullptr;
    services->editorPages.push_back([&](TFrmPasw& editor) -> QWidget* {
        madeFor = &editor;
        auto* page = new QLabel(QStringLiteral("pagina"));
        page->setObjectName(QStringLiteral("OtherPage"));
        page->setWindowTitle(QStringLiteral("Altro..."));
        return page;
    });
    ClickNode(2);
    ws->InseriscipasExecute();
    TFrmPasw* e = ws->FrmPasw();
    EXPECT_EQ(madeFor, e);
    ASSERT_EQ(e->Pagina->count(), 5);
    EXPECT_EQ(e->Pagina->widget(4)->objectName(), QStringLiteral("OtherPage"));
    EXPECT_EQ(e->Pagina->tabText(4), QStringLiteral("Altro..."));
    EXPECT_EQ(e->Pagina->widget(4)->parentWidget()->parentWidget(), e->Pagina);
    QTest::mouseClick(e->SbClose, Qt::LeftButton);
}
