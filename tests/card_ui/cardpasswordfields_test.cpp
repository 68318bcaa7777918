#include "cardui_fixture.h"

#include "app/dictionaryfile.h"
#include "crypto/cryptoerror.h"
#include "crypto/randomsource.h"
#include "foundation/cp1252codec.h"
#include "secureinput/strengthmeter.h"
#include "secureinput/ui/passwordtoolkit.h"
#include "secureinput/ui/strengthbar.h"
#include "secureinput/ui/strengthmeterwidget.h"
#include "secureinput/ui/taklledit.h"
#include "secureinput/ui/virtualgridpage.h"
#include "support/cleartextprobe.h"
#include "support/manualtimer.h"
#include "support/protectedfieldtext.h"
#include "support/recordingkeyinjector.h"
#include "support/testrandomsources.h"
#include "support/waitfor.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>

namespace {

// How a key goes into a protected field: keys, clicks on the character grids, or the first
// half by keys and the rest by clicks.
enum class Way { Typed, Grid, Mixed };

const char* Name(Way w)
{
    return w == Way::Typed ? "typed" : w == Way::Grid ? "grid" : "mixed";
}

void ClickCell(VirtualGridPage* grids, QChar c)
{
    int row = 0, col = 0;
    QTableWidget* grid = grids->FindCell(QString(c), &row, &col);
    ASSERT_NE(grid, nullptr) << QString(c).toStdString();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, col)).center());
}

void Enter(TAklEdit* field, VirtualGridPage* grids, QTabWidget* pages, const QString& key, Way way)
{
    // The grids write into the field that last had the focus, which a window gets only once it
    // is active (late on a loaded machine, where the focus can still miss the field right after
    // the window reports itself active): ask until the field has it.
    QWidget* window = field->window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const qsizetype split = way == Way::Typed ? key.size() : way == Way::Grid ? 0 : key.size() / 2;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (!field->hasFocus()) {
            window->activateWindow();
            field->setFocus();
        }
        return field->hasFocus();
    }));
    QTest::keyClicks(field, key.left(split));
    if (split == key.size())
        return;
    pages->setCurrentWidget(grids); // showing the page lays the grids out afresh
    field->setFocus();
    field->end(false);
    for (QChar c : key.mid(split))
        ClickCell(grids, c);
    pages->setCurrentIndex(0);
}

void FillSalvaWith(QWidget* m, const QString& key, Way way)
{
    auto* d = qobject_cast<TFrmSalva*>(m);
    ASSERT_NE(d, nullptr);
    Enter(d->Edit1(), d->Grids(), d->PageControl1(), key, way);
    Enter(d->Edit3(), d->Grids(), d->PageControl1(), key, way);
    QTest::mouseClick(d->SbOk(), Qt::LeftButton);
}

void FillApriWith(QWidget* m, const QString& key, Way way)
{
    auto* d = qobject_cast<TFrmApri*>(m);
    ASSERT_NE(d, nullptr);
    Enter(d->Edit1(), d->Grids(), d->PageControl1(), key, way);
    QTest::mouseClick(d->SbOk(), Qt::LeftButton);
}

// A source that fails, as a broken system generator would.
} // namespace

// Every host dialog takes the key by keys, by the grids and by both, with protected typing on
// and off: new card, open, change of key, unlock.
TEST(CardPasswordFields, TheKeyGoesInByKeysGridsOrBothInEveryCardDialog)
{
    for (bool protectedTyping : {true, false}) {
        for (Way way : {Way::Typed, Way::Grid, Way::Mixed}) {
            SCOPED_TRACE(std::string(Name(way)) + (protectedTyping ? " protected" : " plain"));
            CardUi f;
            const char* value = protectedTyping ? "True" : "False";
            f.config.SetLine(94, QStringLiteral("NorvSaveUmbrixAlgorithmActive = ") + QString::fromLatin1(value));
            f.config.SetLine(11, QStringLiteral("NorvOpenUmbrixAlgorithmActive = ") + QString::fromLatin1(value));
            f.config.Save();
            const QString path = f.CardPath();
            const QString first = QStringLiteral("Kz7qW2mpR");
            const QString second = QStringLiteral("bN4xTq8v");

            f.commands.NuovaschedaExecute();
            AddEntry(f.session, QStringLiteral("segreto-uno"));
            f.answers << path;
            ASSERT_EQ(WhileModal([&](QWidget* m) { FillSalvaWith(m, first, way); }, [&] { f.commands.SalvschedaExecute(); }), 1);
            ASSERT_TRUE(QFile::exists(path));
            f.commands.ChiudischedaExecute();

            f.answers << path;
            WhileModal([&](QWidget* m) { FillApriWith(m, first, way); }, [&] { f.commands.AprischedaExecute(); });
            EXPECT_TRUE(f.TakeMessages().isEmpty());
            ASSERT_EQ(f.Card().records.size(), 1);

            WhileModal([&](QWidget* m) { FillSalvaWith(m, second, way); }, [&] { ChangeMasterKey(f); });
            f.commands.SalvschedaExecute();
            f.commands.BloccoscheExecute();
            ASSERT_TRUE(f.session.IsLocked());
            WhileModal([&](QWidget* m) { FillApriWith(m, second, way); }, [&] { f.commands.BloccoscheExecute(); });
            EXPECT_FALSE(f.session.IsLocked());
            f.commands.ChiudischedaExecute();

            OpenWithKey(f, path, first);
            EXPECT_EQ(f.TakeMessages(), QStringList({QStringLiteral("La password non corrisponde!")}));
            OpenWithKey(f, path, second);
            EXPECT_TRUE(f.TakeMessages().isEmpty());
            ASSERT_EQ(f.Card().records.size(), 1);
            EXPECT_EQ(ClearPassword(f.session, 0), QStringLiteral("segreto-uno"));
        }
    }
}

// After a distinctive key has been typed, nothing of either dialog shows it in clear.
TEST(CardPasswordFields, ATypedKeyIsHeldNowhereInClear)
{
    CardUi f;
    const QString secret = QStringLiteral("Qv7Lm2pXzR");
    f.commands.NuovaschedaExecute();
    WhileModal([&](QWidget* m) {
        auto* d = static_cast<TFrmSalva*>(m);
        Type(d->Edit1(), secret);
        Type(d->Edit3(), secret);
        EXPECT_EQ(PasswordOf(d->Edit1()), secret);
        EXPECT_EQ(PlacesHoldingInClear(d, secret), QStringList());
        EXPECT_FALSE(d->Edit1()->isUndoAvailable());
        d->reject();
    }, [&] { f.services.showNewCardDialog(0); });
    MakeSavedCard(f, f.CardPath(), secret, {});
    f.commands.ChiudischedaExecute();
    f.answers << f.CardPath();
    WhileModal([&](QWidget* m) {
        auto* d = static_cast<TFrmApri*>(m);
        Type(d->Edit1(), secret);
        EXPECT_EQ(PlacesHoldingInClear(d, secret), QStringList());
        EXPECT_EQ(d->Pb1()->text(), QStringLiteral("10 CHR 80 Bit Key"));
        QTest::mouseClick(d->SbOk(), Qt::LeftButton);
        // The key left the field with the submission.
        EXPECT_EQ(d->Edit1()->PasswordLength(), 0);
    }, [&] { f.commands.AprischedaExecute(); });
    EXPECT_EQ(f.CardSt().Lab_path, f.CardPath());
}

// Typing into the confirmation changes nothing while the key field is empty; once there is a
// key, the confirmation takes keys.
TEST(CardPasswordFields, TheConfirmationTakesNoTypingBeforeTheKey)
{
    CardUi f;
    f.commands.NuovaschedaExecute();
    WhileModal([&](QWidget* m) {
        auto* d = static_cast<TFrmSalva*>(m);
        Type(d->Edit3(), QStringLiteral("prima"));
        QTest::keyClick(d->Edit3(), Qt::Key_Backspace);
        EXPECT_EQ(d->Edit3()->PasswordLength(), 0);
        Type(d->Edit1(), QStringLiteral("chiave-7"));
        Type(d->Edit3(), QStringLiteral("chiave-7"));
        EXPECT_EQ(PasswordOf(d->Edit3()), QStringLiteral("chiave-7"));
        d->reject();
    }, [&] { f.services.showNewCardDialog(0); });
}

// The new-card dialog rates the key at every change; a dictionary word is "FACILE".
TEST(CardPasswordFields, TheMeterRatesTheKeyAndADictionaryWordIsEasy)
{
    CardUi f;
    const QString dictionary = DictionaryFile::PathOf(f.Folder(), 0, QLatin1Char('c'));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(dictionary).path()));
    ASSERT_TRUE(DictionaryFile::Save(dictionary, {"cane", "cZ7#kQ2!wP9x&Rm%Hy$Jv", "corda"}));
    WhileModal([&](QWidget* m) {
        auto* d = static_cast<TFrmSalva*>(m);
        Type(d->Edit1(), QStringLiteral("cZ7#kQ2!wP9x&Rm%Hy$Jv"));
        const StrengthRating expected = StrengthMeter::EvaluateStrength(u"cZ7#kQ2!wP9x&Rm%Hy$Jv");
        EXPECT_EQ(d->Toolkit().Rating().Total, expected.Total);
        EXPECT_EQ(d->Meter()->Pan0()->text(), expected.ClassWord);
        EXPECT_EQ(d->Meter()->Pan1()->text(), expected.BitsText);
        EXPECT_EQ(d->PanChr()->text(), QStringLiteral("21"));
        EXPECT_NE(expected.ClassWord, QStringLiteral("FACILE"));

        d->Cbx3()->setCurrentIndex(0);
        QTest::mouseClick(d->Sbuno(), Qt::LeftButton);
        EXPECT_EQ(d->Toolkit().Rating().Total, 1);
        EXPECT_EQ(d->Meter()->Pan0()->text(), QStringLiteral("FACILE"));
        EXPECT_EQ(d->Meter()->PnlDizio()->text(), QStringLiteral("warning!")); // protected typing hides the word
        // The next change rates the key afresh.
        QTest::keyClick(d->Edit1(), Qt::Key_X);
        EXPECT_EQ(d->Toolkit().Rating().Total, StrengthMeter::EvaluateStrength(u"cZ7#kQ2!wP9x&Rm%Hy$Jvx").Total);
        EXPECT_TRUE(d->Meter()->PnlDizio()->text().isEmpty());
        // The other dictionaries are missing: checking all of them says so once and goes on.
        QTest::keyClick(d->Edit1(), Qt::Key_Backspace);
        QTest::mouseClick(d->Sbtutti(), Qt::LeftButton);
        EXPECT_EQ(d->Meter()->Pan0()->text(), QStringLiteral("FACILE"));
        d->reject();
    }, [&] { f.services.showNewCardDialog(0); });
    EXPECT_TRUE(f.TakeMessages().isEmpty()); // the Italian file answered first
}

// The first character shows the meter's bar; nothing below it moves, so the next click on a
// grid lands on the cell the user aimed at.
TEST(CardPasswordFields, TheGridsStayPutWhenTheMeterAppears)
{
    CardUi f;
    WhileModal([&](QWidget* m) {
        auto* d = static_cast<TFrmSalva*>(m);
        d->PageControl1()->setCurrentWidget(d->Grids());
        QTableWidget* numbers = d->Grids()->Grid(GridLayout::Digits);
        ASSERT_TRUE(WaitFor([&] { return numbers->isVisible(); }, "the digits grid shown"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPoint before = numbers->mapTo(d, QPoint(0, 0));
        d->Edit1()->setFocus();
        int row = 0, col = 0;
        QTableWidget* grid = d->Grids()->FindCell(QStringLiteral("7"), &row, &col);
        ASSERT_NE(grid, nullptr);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, col)).center());
        EXPECT_EQ(PasswordOf(d->Edit1()), QStringLiteral("7"));
        // Once the bar shows and the layouts its showing asked for are done, the grid is where it was.
        ASSERT_TRUE(WaitFor([&] { return d->Meter()->Bar()->isVisible(); },
                            "the meter's bar after the first character"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_EQ(numbers->mapTo(d, QPoint(0, 0)), before);
        d->reject();
    }, [&] { f.services.showNewCardDialog(0); });
}

namespace {

// Reads a key file with the dialog's button and lets its fill run to the end, a tick at a time.
void ReadKeyFileFully(TFrmApri* d)
{
    ManualTimer* timer = nullptr;
    d->Toolkit().makeFillTimer = [&timer](std::function<void()> step) {
        auto made = std::make_unique<ManualTimer>(std::move(step));
        timer = made.get();
        return made;
    };
    QTest::mouseClick(d->SbApri(), Qt::LeftButton);
    for (int i = 0; i <= TAklEdit::kMaxLength && d->Toolkit().Filling(); ++i)
        timer->Tick();
    EXPECT_FALSE(d->Toolkit().Filling());
    d->Toolkit().makeFillTimer = nullptr;
}

} // namespace

// The key file written from the new-card dialog puts the key back into the open dialog; the
// same file moved elsewhere is refused with a clear message and the field is left alone.
TEST(CardPasswordFields, KeyFileRoundTripAndAMovedFileRefused)
{
    CardUi f;
    const QString key = QStringLiteral("Chiave-Da-File9");
    const QString keyPath = f.Folder() + QStringLiteral("chiave.srd");
    f.commands.NuovaschedaExecute();
    AddEntry(f.session, QStringLiteral("dentro"));
    f.answers << keyPath << f.CardPath();
    WhileModal([&](QWidget* m) {
        auto* d = static_cast<TFrmSalva*>(m);
        EXPECT_TRUE(d->SbSalva()->isEnabled());
        EXPECT_TRUE(d->SbSalva()->toolTip().contains(QStringLiteral("cartella")));
        Type(d->Edit1(), key);
        Type(d->Edit3(), key);
        QTest::mouseClick(d->SbSalva(), Qt::LeftButton);
        QTest::mouseClick(d->SbOk(), Qt::LeftButton);
    }, [&] { f.commands.SalvschedaExecute(); });
    ASSERT_TRUE(QFile::exists(keyPath));
    EXPECT_EQ(QFile::permissions(keyPath) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_FALSE(f.ReadFile(QStringLiteral("chiave.srd")).contains(key.toLatin1()));
    f.commands.ChiudischedaExecute();

    ASSERT_TRUE(QDir().mkpath(f.Folder() + QStringLiteral("altrove")));
    const QString moved = f.Folder() + QStringLiteral("altrove/chiave.srd");
    ASSERT_TRUE(QFile::copy(keyPath, moved));
    f.answers << f.CardPath() << moved << keyPath;
    WhileModal([&](QWidget* m) {
        auto* d = static_cast<TFrmApri*>(m);
        Type(d->Edit1(), QStringLiteral("abc"));
        d->Cb3()->setChecked(false);
        QTest::mouseClick(d->SbApri(), Qt::LeftButton);
        const QStringList refused = f.TakeMessages();
        ASSERT_EQ(refused.size(), 1);
        EXPECT_TRUE(refused[0].startsWith(QStringLiteral("Norvella non accetta il file!")));
        EXPECT_TRUE(refused[0].contains(QStringLiteral("spostato")));
        EXPECT_EQ(PasswordOf(d->Edit1()), QStringLiteral("abc"));
        EXPECT_TRUE(d->Cb1()->isEnabled());

        ReadKeyFileFully(d);
        EXPECT_EQ(PasswordOf(d->Edit1()), key);
        EXPECT_EQ(d->Edit1()->cursorPosition(), key.size());
        QTest::mouseClick(d->SbOk(), Qt::LeftButton);
    }, [&] { f.commands.AprischedaExecute(); });
    EXPECT_TRUE(f.TakeMessages().isEmpty());
    ASSERT_EQ(f.Card().records.size(), 1);

    // "Password parziale": a short key file is appended to what is typed.
    f.commands.ChiudischedaExecute();
    const QString tail = f.Folder() + QStringLiteral("coda.srd");
    f.answers << tail << f.CardPath();
    WhileModal([&](QWidget* m) {
        auto* d = static_cast<TFrmSalva*>(m);
        Type(d->Edit1(), QStringLiteral("xyzFile9"));
        d->Edit1()->setSelection(3, 5);
        d->Cb3()->setChecked(true);
        QTest::mouseClick(d->SbSalva(), Qt::LeftButton); // only the selected "File9"
        d->reject();
    }, [&] { f.services.showNewCardDialog(0); });
    f.answers.clear();
    f.answers << f.CardPath() << tail;
    WhileModal([&](QWidget* m) {
        auto* d = static_cast<TFrmApri*>(m);
        Type(d->Edit1(), QStringLiteral("Chiave-Da-"));
        d->Cb3()->setChecked(true);
        ReadKeyFileFully(d);
        EXPECT_EQ(PasswordOf(d->Edit1()), key);
        QTest::mouseClick(d->SbOk(), Qt::LeftButton);
    }, [&] { f.commands.AprischedaExecute(); });
    EXPECT_TRUE(f.TakeMessages().isEmpty());
    EXPECT_EQ(f.Card().records.size(), 1);
}

// A Tab typed while a key still goes in a character at a time (the confirmation fill of the
// new-card dialog, a key read from a key file into the open dialog) submits the whole key once
// it is in, not the part typed so far.
TEST(CardPasswordFields, ATabTypedWhileTheKeyGoesInSubmitsTheWholeKey)
{
    CardUi f;
    const QString key = QStringLiteral("Chiave-Lunga-7");
    const QString keyPath = f.Folder() + QStringLiteral("chiave.srd");
    ManualTimer* fill = nullptr;
    auto manualFill = [&fill](PasswordToolkit& kit) {
        kit.makeFillTimer = [&fill](std::function<void()> step) {
            auto made = std::make_unique<ManualTimer>(std::move(step));
            fill = made.get();
            return made;
        };
    };
    // Two characters in, Tab from the field that has the focus, then the rest.
    auto tabMidway = [&fill](QWidget* dialog, PasswordToolkit& kit) {
        ASSERT_TRUE(kit.Filling());
        fill->Tick();
        fill->Tick();
        // The Tab reaches the stop only as a focus change inside the active window; on a loaded
        // machine the window can still lose the activation it reported (asked for again here).
        ASSERT_TRUE(WaitFor([dialog] {
            if (!dialog->isActiveWindow())
                dialog->activateWindow();
            return dialog->isActiveWindow();
        }, "the dialog active again before the Tab"));
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
        QCoreApplication::sendPostedEvents();
        for (int i = 0; i <= TAklEdit::kMaxLength && kit.Filling(); ++i)
            fill->Tick();
        QCoreApplication::sendPostedEvents();
    };

    // The dialog active, startFill's events (which begin a fill), then the Tab midway.
    bool closed = false;
    auto walk = [&](QWidget* dialog, PasswordToolkit& kit, const std::function<void()>& startFill) {
        manualFill(kit);
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        startFill();
        tabMidway(dialog, kit);
        closed = !dialog->isVisible();
        kit.makeFillTimer = nullptr;
    };

    f.commands.NuovaschedaExecute();
    AddEntry(f.session, QStringLiteral("dentro"));
    f.answers << keyPath << f.CardPath();
    WhileModal([&](QWidget* m) {
        auto* d = static_cast<TFrmSalva*>(m);
        walk(m, d->Toolkit(), [&] {
            Type(d->Edit1(), key);
            QTest::mouseClick(d->SbSalva(), Qt::LeftButton);
            QTest::keyClick(d->Edit1(), Qt::Key_Tab);
            QTest::mouseClick(d->SbVer(), Qt::LeftButton);
        });
    }, [&] { f.commands.SalvschedaExecute(); });
    EXPECT_EQ(f.TakeMessages(), QStringList());
    EXPECT_TRUE(closed);
    ASSERT_TRUE(QFile::exists(f.CardPath()));
    f.commands.ChiudischedaExecute();

    f.answers << f.CardPath() << keyPath;
    closed = false;
    WhileModal([&](QWidget* m) {
        auto* d = static_cast<TFrmApri*>(m);
        walk(m, d->Toolkit(), [&] {
            d->Cb3()->setChecked(false);
            QTest::mouseClick(d->SbApri(), Qt::LeftButton);
        });
    }, [&] { f.commands.AprischedaExecute(); });
    EXPECT_EQ(f.TakeMessages(), QStringList());
    EXPECT_TRUE(closed);
    EXPECT_EQ(f.Card().records.size(), 1);
}

// The generator hands its password to both key fields together, or to neither.
TEST(CardPasswordFields, TheGeneratorFillsBothKeyFieldsOrNone)
{
    CardUi f;
    struct Case {
        QString generated;
        bool taken;
    };
    const Case cases[] = {
        {QStringLiteral("Gen3rata!\u00e8x"), true},           // "è" is in Windows-1252
        {QString(41, QLatin1Char('a')), false},              // longer than a field
        {QStringLiteral("con\u0142"), false},                // a character the card cannot hold
    };
    for (const Case& c : cases) {
        GeneratorCaller caller = GeneratorCaller::MainWindow;
        bool answer = !c.taken;
        f.services.openGenerator = [&](GeneratorCaller who, const PasswordTaker& take) {
            caller = who;
            const QByteArray utf8 = c.generated.toUtf8();
            GeneratedPassword g;
            g.utf8.assign(utf8.begin(), utf8.end());
            answer = take(g);
        };
        WhileModal([&](QWidget* m) {
            auto* d = static_cast<TFrmSalva*>(m);
            Type(d->Edit1(), QStringLiteral("prima"));
            QTest::mouseClick(d->Sbvorl(), Qt::LeftButton);
            EXPECT_EQ(caller, GeneratorCaller::NewCardDialog);
            EXPECT_EQ(answer, c.taken);
            const SecureBytes held = d->Edit1()->Password();
            const QString clear = Cp1252Codec::Decode(QByteArray(reinterpret_cast<const char*>(held.data()), static_cast<qsizetype>(held.size())));
            EXPECT_EQ(clear, c.taken ? c.generated : QStringLiteral("prima"));
            EXPECT_EQ(d->Edit3()->PasswordLength(), c.taken ? c.generated.size() : 0);
            if (c.taken) {
                EXPECT_EQ(d->Edit3()->Password(), d->Edit1()->Password());
            }
            d->reject();
        }, [&] { f.services.showNewCardDialog(0); });
    }
    // Without a generator the button leaves the key fields as they are.
    f.services.openGenerator = nullptr;
    WhileModal([&](QWidget* m) {
        auto* d = static_cast<TFrmSalva*>(m);
        Type(d->Edit1(), QStringLiteral("prima"));
        QTest::mouseClick(d->Sbvorl(), Qt::LeftButton);
        EXPECT_EQ(d->Edit1()->PasswordLength(), 5);
        EXPECT_EQ(d->Edit3()->PasswordLength(), 0);
        d->reject();
    }, [&] { f.services.showNewCardDialog(0); });
}

// Decoys: with a key injector the slider works; without one it is greyed with a note, and the
// key is still typed.
TEST(CardPasswordFields, TheSliderIsGreyedWithANoteWhereKeysCannotBeSent)
{
    CardUi f;
    f.settings.lab_akl = true;
    MakeSavedCard(f, f.CardPath(), QStringLiteral("chiave-akl"), {});
    f.commands.ChiudischedaExecute();
    f.answers << f.CardPath();
    WhileModal([&](QWidget* m) {
        auto* d = static_cast<TFrmApri*>(m);
        EXPECT_FALSE(d->TrackBar1()->isEnabled());
        EXPECT_TRUE(d->TrackBar1()->toolTip().startsWith(QStringLiteral("Tasti di disturbo non disponibili")));
        FillApri(m, QStringLiteral("chiave-akl"));
    }, [&] { f.commands.AprischedaExecute(); });
    EXPECT_TRUE(f.TakeMessages().isEmpty());
    EXPECT_EQ(f.CardSt().Lab_path, f.CardPath());

    RecordingKeyInjector keys;
    f.services.shell.keyInjector = &keys;
    WhileModal([&](QWidget* m) {
        auto* d = static_cast<TFrmSalva*>(m);
        EXPECT_TRUE(d->TrackBar1()->isEnabled());
        EXPECT_TRUE(d->TrackBar1()->toolTip().isEmpty());
        EXPECT_TRUE(d->Edit1()->AntiKeyloggerActive());
        d->reject();
    }, [&] { f.services.showNewCardDialog(0); });
}

// A field that no longer decrypts empties both key fields and says "Umbrix rileva errori!".
TEST(CardPasswordFields, ACipherFailureEmptiesBothFieldsAndSaysSo)
{
    CardUi f;
    WhileModal([&](QWidget* m) {
        auto* d = static_cast<TFrmSalva*>(m);
        Type(d->Edit1(), QStringLiteral("chiave-rotta"));
        Type(d->Edit3(), QStringLiteral("chiave-rott"));
        // The system's random source fails while the next character is encrypted.
        FailingRandomSource failing;
        d->Edit3()->SetRandomSource(failing);
        QTest::keyClicks(d->Edit3(), QStringLiteral("a"));
        d->Edit3()->SetRandomSource(RandomSource::System());
        QTest::mouseClick(d->SbOk(), Qt::LeftButton);
        EXPECT_EQ(d->Edit1()->PasswordLength(), 0);
        EXPECT_EQ(d->Edit3()->PasswordLength(), 0);
        EXPECT_TRUE(d->isVisible());
        d->reject();
    }, [&] { f.services.showNewCardDialog(0); });
    // The failure is told once; Ok then finds nothing to accept and asks for the key.
    EXPECT_EQ(f.TakeMessages(), QStringList({QStringLiteral("Umbrix rileva errori!"), QStringLiteral("Digitare la password!")}));
}
