#include "support/protectedfieldtext.h"
#include "workspaceuifixture.h"

#include "app/dictionaryfile.h"
#include "app/tmodulo1.h"
#include "card/keyfile.h"
#include "crypto/tdcp_blockcipher.h"
#include "crypto/tlbrijndael.h"
#include "foundation/cp1252codec.h"
#include "secureinput/strengthmeter.h"
#include "secureinput/ui/akltextedit.h"
#include "secureinput/ui/passwordtoolkit.h"
#include "secureinput/ui/strengthbar.h"
#include "secureinput/ui/strengthmeterwidget.h"
#include "secureinput/ui/taklledit.h"
#include "secureinput/ui/virtualgridpage.h"
#include "support/cleartextprobe.h"
#include "support/waitfor.h"
#include "workspace/ui/tfrmpasw.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

namespace {


class EditorPassword : public WorkspaceUi {
protected:
    TFrmPasw* OpenInsert()
    {
        Open();
        ClickNode(2);
        ws->InseriscipasExecute();
        TFrmPasw* e = ws->FrmPasw();
        EXPECT_TRUE(e->isVisible());
        return e;
    }
    void ClickCell(TFrmPasw* e, QChar c)
    {
        int row = 0, col = 0;
        QTableWidget* grid = e->TabSheet4->FindCell(QString(c), &row, &col);
        ASSERT_NE(grid, nullptr) << QString(c).toStdString();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, col)).center());
    }
};

} // namespace

// The password goes in by keys, by the virtual-character page (tab 4) or by both, with
// protected typing on and off, and the entry stores exactly it.
TEST_F(EditorPassword, TypedGridAndMixedPasswordsAreStored)
{
    struct Case {
        const char* name;
        QString typed;
        QString clicked;
    };
    const Case cases[] = {
        {"typed", QStringLiteral("Tz8kLp3q"), QString()},
        {"grid", QString(), QStringLiteral("Tz8kLp3q")},
        {"mixed", QStringLiteral("Tz8k"), QStringLiteral("Lp3q")},
    };
    TFrmPasw* e = OpenInsert();
    for (bool protectedTyping : {true, false}) {
        if (e->cb1->isChecked() != protectedTyping)
            e->cb1->click();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (protectedTyping ? " protected" : " plain"));
            e->Edit1->setFocus();
            QTest::keyClicks(e->Edit1, c.typed);
            if (!c.clicked.isEmpty()) {
                e->Pagina->setCurrentWidget(e->TabSheet4);
                e->Edit1->setFocus();
                e->Edit1->end(false);
                for (QChar ch : c.clicked)
                    ClickCell(e, ch);
            }
            EXPECT_EQ(PasswordOf(e->Edit1), QStringLiteral("Tz8kLp3q"));
            const qsizetype before = card.records.size();
            QTest::mouseClick(e->SbOk, Qt::LeftButton);
            ASSERT_EQ(card.records.size(), before + 1);
            EXPECT_EQ(session.Decrypt(card.records.last().Field(Password)), "Tz8kLp3q");
            EXPECT_EQ(e->Edit1->PasswordLength(), 0);
        }
    }
}

// The reverse button turns round the selected characters only, or the whole password when
// nothing is selected, in protected and in plain display. The button is pressed as the user
// presses it, through the application, in the active window: wherever the press sends the
// keyboard, the selection is still the one the reversal works on.
TEST_F(EditorPassword, TheReverseButtonTurnsRoundTheSelectionOrTheWhole)
{
    TFrmPasw* e = OpenInsert();
    // The editor is the active window, not only a tool window of the active one: the focus
    // moves within it as a click sends it.
    e->activateWindow();
    ASSERT_TRUE(WaitFor([e] { return QApplication::activeWindow() == e; }, "the editor active"));
    for (bool protectedTyping : {true, false}) {
        SCOPED_TRACE(protectedTyping ? "protected" : "plain");
        if (e->cb1->isChecked() != protectedTyping)
            e->cb1->click();
        e->Edit1->setFocus();
        ASSERT_TRUE(e->Edit1->hasFocus());
        QTest::keyClicks(e->Edit1, QStringLiteral("abcde"));
        QTest::keyClick(e->Edit1, Qt::Key_End);
        QTest::keyClick(e->Edit1, Qt::Key_Left);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(e->Edit1, Qt::Key_Left, Qt::ShiftModifier);
        ASSERT_EQ(e->Edit1->selectionLength(), 3);
        QTest::mouseClick(e->SbCont, Qt::LeftButton);
        EXPECT_EQ(PasswordOf(e->Edit1), QStringLiteral("adcbe"));
        EXPECT_EQ(e->Edit1->text().size(), 5);
        // Nothing selected: the whole password.
        e->Edit1->setFocus();
        e->Edit1->end(false);
        QTest::mouseClick(e->SbCont, Qt::LeftButton);
        EXPECT_EQ(PasswordOf(e->Edit1), QStringLiteral("ebcda"));
        QTest::keyClick(e->Edit1, Qt::Key_Escape); // empties the field for the other display
        ASSERT_EQ(e->Edit1->PasswordLength(), 0);
    }
}

// After a distinctive password has been typed, nothing of the editor shows it in clear; the
// record gets the meter's rating.
TEST_F(EditorPassword, NothingInClearAndTheMeterRatingIsStored)
{
    TFrmPasw* e = OpenInsert();
    ASSERT_TRUE(e->cb1->isChecked());
    const QString secret = QStringLiteral("Wq4#Nd7zHs");
    e->Edit1->setFocus();
    QTest::keyClicks(e->Edit1, secret);
    EXPECT_EQ(PlacesHoldingInClear(e, secret), QStringList());
    EXPECT_FALSE(e->Edit1->isUndoAvailable());
    const StrengthRating expected = StrengthMeter::EvaluateStrength(secret);
    EXPECT_EQ(e->Meter->Pan0()->text(), expected.ClassWord);
    EXPECT_EQ(e->Meter->Pan1()->text(), expected.BitsText);
    EXPECT_EQ(e->Pan2->text(), QStringLiteral("10"));
    QTest::mouseClick(e->SbOk, Qt::LeftButton);
    const EntryRecord& r = card.records.last();
    EXPECT_EQ(r.Field(StrengthValue), QString::number(expected.Total));
    EXPECT_EQ(r.Field(StrengthClass), expected.ClassWord);
    EXPECT_EQ(r.Field(StrengthPerChar), expected.PerChar);
}

// A dictionary word is "FACILE" with total 1 until the password changes, and is stored so.
TEST_F(EditorPassword, ADictionaryWordIsStoredAsEasy)
{
    const QString file = DictionaryFile::PathOf(shell.dir.path(), 1, QLatin1Char('P'));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    ASSERT_TRUE(DictionaryFile::Save(file, {"Parliament", "Pz9!Kw3#Lq7$Mv"}));
    TFrmPasw* e = OpenInsert();
    e->Edit1->setFocus();
    QTest::keyClicks(e->Edit1, QStringLiteral("Pz9!Kw3#Lq7$Mv"));
    EXPECT_NE(e->Meter->Pan0()->text(), QStringLiteral("FACILE"));
    QTest::mouseClick(e->Sbtutti, Qt::LeftButton); // Italian missing: told once, English found
    EXPECT_EQ(e->Meter->Pan0()->text(), QStringLiteral("FACILE"));
    EXPECT_EQ(e->Toolkit().Rating().Total, 1);
    ASSERT_EQ(shell.box.shown.size(), 1);
    EXPECT_TRUE(shell.box.shown[0].text.startsWith(QStringLiteral("Il dizionario")));
    QTest::mouseClick(e->SbOk, Qt::LeftButton);
    EXPECT_EQ(card.records.last().Field(StrengthValue), "1");
    EXPECT_EQ(card.records.last().Field(StrengthClass), "FACILE");
}

// The key-file button writes the password; the file gives it back through the headless reader.
TEST_F(EditorPassword, KeyFileButtonWritesThePassword)
{
    QStringList answers{QDir(shell.dir.path()).filePath(QStringLiteral("voce.srd"))};
    TFrmPasw* e = OpenInsert();
    services->shell.chooseFile = [&](QWidget*, const FileRequest& r) {
        EXPECT_TRUE(r.save);
        EXPECT_EQ(r.defaultSuffix, QStringLiteral("srd"));
        return answers.isEmpty() ? QString() : answers.takeFirst();
    };
    e->hide();
    e->show(); // the services as they are now
    e->Edit1->setFocus();
    QTest::keyClicks(e->Edit1, QStringLiteral("voce-segreta1"));
    QTest::mouseClick(e->SbSalva, Qt::LeftButton);
    const QString path = QDir(shell.dir.path()).filePath(QStringLiteral("voce.srd"));
    ASSERT_TRUE(QFile::exists(path));
    TLbRijndael lbrd{cmCBC, ks256};
    TDCP_rijndael rijndael1;
    KeyFile reader(lbrd, rijndael1, AsBytes(std::string_view(TModulo1::kDefaultFileSecret)));
    SecureBytes key;
    ASSERT_EQ(reader.ReadKeyFile(path, key), KeyFileResult::Ok);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(key.data()), static_cast<qsizetype>(key.size())), "voce-segreta1");
}

// The generator's password goes into the password field (asked as the entry editor) or not at all.
TEST_F(EditorPassword, TheGeneratorFillsThePasswordOrLeavesIt)
{
    TFrmPasw* e = OpenInsert();
    GeneratorCaller caller = GeneratorCaller::MainWindow;
    QString generated;
    bool answer = false;
    services->openGenerator = [&](GeneratorCaller who, const PasswordTaker& take) {
        caller = who;
        const QByteArray utf8 = generated.toUtf8();
        GeneratedPassword g;
        g.utf8.assign(utf8.begin(), utf8.end());
        answer = take(g);
    };
    e->hide();
    e->show();
    e->Edit1->setFocus();
    QTest::keyClicks(e->Edit1, QStringLiteral("vecchia"));
    generated = QStringLiteral("Nuova-\u00e0-41");
    QTest::mouseClick(e->Sbvorl, Qt::LeftButton);
    EXPECT_EQ(caller, GeneratorCaller::EntryEditor);
    EXPECT_TRUE(answer);
    EXPECT_EQ(PasswordOf(e->Edit1), generated);
    generated = QStringLiteral("\u20ac\u0142");
    QTest::mouseClick(e->Sbvorl, Qt::LeftButton);
    EXPECT_FALSE(answer);
    EXPECT_EQ(PasswordOf(e->Edit1), QStringLiteral("Nuova-\u00e0-41"));
}

// A generated password is rated by the editor's own meter, its total capped as a typed one's,
// with 8 x its length in bits (its "h" and "H" count once for a typed password); the entry
// stores that rating. A key typed afterwards rates the password as typed.
TEST_F(EditorPassword, AGeneratedPasswordIsRatedByTheEditorsMeter)
{
    TFrmPasw* e = OpenInsert();
    const QString generated = QStringLiteral("aB3$eF6&hJ9(kM2)pQ5!sT8?vW1+yZ4-cD7*gH0=");
    services->openGenerator = [&](GeneratorCaller, const PasswordTaker& take) {
        const QByteArray utf8 = generated.toUtf8();
        GeneratedPassword g;
        g.utf8.assign(utf8.begin(), utf8.end());
        g.length = static_cast<int>(generated.size());
        EXPECT_TRUE(take(g));
    };
    // The generator button is enabled as the editor shows.
    e->hide();
    e->show();
    for (bool typeAfter : {false, true}) {
        SCOPED_TRACE(typeAfter ? "typed after" : "as generated");
        QTest::mouseClick(e->Sbvorl, Qt::LeftButton);
        QString stored = generated;
        if (typeAfter) {
            QTest::keyClick(e->Edit1, Qt::Key_Backspace);
            stored.chop(1);
        }
        const StrengthRating own = StrengthMeter::EvaluateStrength(stored);
        EXPECT_EQ(e->Meter->Pan0()->text(), typeAfter ? own.ClassWord : QStringLiteral("DIFFICILE"));
        EXPECT_EQ(e->Meter->Pan1()->text(), typeAfter ? own.BitsText : QStringLiteral("320 Bit Key"));
        EXPECT_EQ(e->Meter->Bar()->StartColor(), QColor(0, 255, 0));
        QTest::mouseClick(e->SbOk, Qt::LeftButton);
        const EntryRecord& r = card.records.last();
        EXPECT_EQ(session.Decrypt(r.Field(Password)), stored.toLatin1());
        EXPECT_EQ(r.Field(StrengthValue), typeAfter ? QString::number(own.Total) : QStringLiteral("97"));
        EXPECT_EQ(r.Field(StrengthClass), typeAfter ? own.ClassWord : QStringLiteral("DIFFICILE"));
        EXPECT_EQ(r.Field(StrengthPerChar), typeAfter ? own.PerChar : QStringLiteral("02.43"));
    }
}

// The user name is an anti-keylogger field like the password: both follow the option as the
// editor shows.
TEST_F(EditorPassword, TheUserNameFollowsTheAntiKeyloggerOption)
{
    TFrmPasw* e = OpenInsert();
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        shellServices->antiKeylogger = [on] { return on; };
        e->hide();
        e->show();
        EXPECT_EQ(e->EdUser->AntiKeyloggerActive(), on);
        EXPECT_EQ(e->Edit1->AntiKeyloggerActive(), on);
    }
}
