#include "app/clipboardguard.h"
#include "app/shellservices.h"
#include "crypto/randomsource.h"
#include "generator/generatortables.h"
#include "services/generatorhook.h"
#include "generator/ui/generatorcharts.h"
#include "generator/ui/generatorservices.h"
#include "generator/ui/tfrmgenera.h"
#include "secureinput/strengthmeter.h"
#include "secureinput/ui/taklledit.h"
#include "common/ui/screenfit.h"
#include "workspace/ui/qtclipboardaccess.h"
#include "workspace/workspacefixture.h"
#include "support/manualtimer.h"
#include "support/memoryclipboard.h"
#include "support/realmessagebox.h"
#include "support/recordingsiteopener.h"
#include "support/testrandomsources.h"
#include "support/waitfor.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QApplication>
#include <QFileDialog>
#include <QComboBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

class GeneratorWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        shellServices = std::make_unique<ShellServices>(shell.config, shell.language, shell.messages, shell.box,
                                                        shell.sounds, clipboard, sites, shell.dir.path());
        shellServices->random = &random;
        services = std::make_unique<GeneratorServices>(*shellServices);
        services->handBack = [this](const GeneratedPassword& p) {
            handedBack = QString::fromUtf8(reinterpret_cast<const char*>(p.utf8.data()),
                                           static_cast<qsizetype>(p.utf8.size()));
            ++handBacks;
        };
    }
    void Open(GeneratorCaller caller = GeneratorCaller::MainWindow)
    {
        services->caller = caller;
        window = std::make_unique<TFrmGenera>(*services);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Ticks exactly the classes of code.
    void Tick(int code)
    {
        for (int d = 1; d <= 5; ++d)
            if (window->cb[d - 1]->isChecked() != GeneratorTables::CodeHasClass(code, d))
                QTest::mouseClick(window->cb[d - 1], Qt::LeftButton, {}, QPoint(5, 5));
    }
    void Click(QToolButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    void SetSpin(QSpinBox* spin, int value)
    {
        spin->selectAll();
        QTest::keyClicks(spin, QString::number(value));
        QTest::keyClick(spin, Qt::Key_Tab);
    }
    void SelectRow(QTreeWidget* list, int row)
    {
        QTreeWidgetItem* item = list->topLevelItem(row);
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }

    ShellFixture shell;
    MemoryClipboard clipboard;
    RecordingSiteOpener sites;
    SeededRandomSource random{77};
    std::unique_ptr<ShellServices> shellServices;
    std::unique_ptr<GeneratorServices> services;
    std::unique_ptr<TFrmGenera> window;
    QString handedBack;
    int handBacks = 0;
};

} // namespace

TEST_F(GeneratorWindow, ClassBoxesSetCodeLengthLimitAndSuggestion)
{
    Open();
    Tick(2);
    SetSpin(window->Spn_Max, 25);
    Tick(1);
    EXPECT_EQ(window->Led1->text(), QStringLiteral("1 Max Chr = 10"));
    EXPECT_EQ(window->Spn_Max->value(), 10);
    EXPECT_FALSE(window->Cb_dizio->isEnabled());
    Tick(0);
    for (int d : {5, 1, 3})
        QTest::mouseClick(window->cb[d - 1], Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(window->Lab_Cb(), QStringLiteral("135"));
    EXPECT_EQ(window->Led1->text(), QStringLiteral("135 Max Chr = 40"));
    EXPECT_TRUE(window->Cb_dizio->isEnabled());
    EXPECT_EQ(window->cb[0]->text(), QStringLiteral("Numeri"));
    EXPECT_EQ(window->SbGen->toolTip(), QStringLiteral("Avvia"));
}

TEST_F(GeneratorWindow, RunFillsTheListAndTheCustomField)
{
    Open();
    Tick(24);
    SetSpin(window->Spn_Max, 12);
    SetSpin(window->Spinum, 3);
    // Before any generation the custom field takes no typing.
    QTest::keyClicks(window->Edit2, QStringLiteral("abc"));
    EXPECT_TRUE(window->Edit2->text().isEmpty());
    Click(window->SbGen);
    EXPECT_TRUE(window->cb7->isChecked());
    ASSERT_EQ(window->Lw1->topLevelItemCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(window->Lw1->topLevelItem(i)->text(1), QStringLiteral("24"));
        EXPECT_EQ(window->Lw1->topLevelItem(i)->text(2), QStringLiteral("12"));
    }
    EXPECT_EQ(window->Lab_vorl->text(), QStringLiteral("3"));
    EXPECT_EQ(window->Edit1->text().size(), 12);
    EXPECT_EQ(window->Edit2->text(), window->Edit1->text());
    EXPECT_EQ(window->Lab_spia->text(), QStringLiteral(" Fatto: Vorlex ha elaborato: 3 Password"));
    EXPECT_EQ(window->pan_num[0]->text(), QStringLiteral("3"));
    EXPECT_TRUE(window->panels[0]->isEnabled());
    // Right after the run the custom rating is the generated password's.
    EXPECT_EQ(window->Lab_totper->text(), QString::number(std::min(window->Figures().Rating.Total, 97)));
    EXPECT_EQ(window->Pan1->text(), QStringLiteral("96 Bit Key"));

    // Typing in the custom field rates the custom text; reversal turns it round.
    window->Edit2->setFocus();
    window->Edit2->selectAll();
    QTest::keyClicks(window->Edit2, QStringLiteral("abc123"));
    EXPECT_EQ(window->Pan_par->text(), QStringLiteral("48 Bit Key"));
    EXPECT_EQ(window->Lab_totper->text(),
              QString::number(StrengthMeter::EvaluateStrength(QStringLiteral("abc123")).Total));
    Click(window->Sbcont);
    EXPECT_EQ(window->Edit2->text(), QStringLiteral("321cba"));
    Click(window->SbInser);
    EXPECT_EQ(window->Lw2->topLevelItemCount(), 1);

    // A length change clears the result but keeps the lists.
    SetSpin(window->Spn_Max, 11);
    EXPECT_TRUE(window->Edit1->text().isEmpty());
    EXPECT_EQ(window->Lw1->topLevelItemCount(), 3);

    // Deleting a row and clearing the list are questions (answered Cancel: nothing goes).
    shell.box.answer = MessageBoxHost::Answer::Cancel;
    for (QTreeWidget* list : {window->Lw1, window->Lw2})
        list->topLevelItem(0)->setSelected(true);
    window->SbdelClick();
    window->SbPulClick();
    ASSERT_EQ(shell.box.shown.size(), 2);
    for (const auto& asked : shell.box.shown)
        EXPECT_EQ(asked.type, MessageBoxHost::Type::Question);
    EXPECT_EQ(window->Lw1->topLevelItemCount(), 3);
    EXPECT_EQ(window->Lw2->topLevelItemCount(), 1);

    // Answered OK on the program's real box, the selected row of the personal list goes, and
    // the generated list is cleared.
    RealMessageBoxes real(shell.box);
    shell.box.answer = MessageBoxHost::Answer::Ok;
    window->PageControl1->setCurrentIndex(1);
    Click(window->Sbdel);
    EXPECT_EQ(window->Lw2->topLevelItemCount(), 0);
    window->PageControl1->setCurrentIndex(0);
    Click(window->SbPul);
    EXPECT_EQ(window->Lw1->topLevelItemCount(), 0);
    EXPECT_EQ(shell.box.shown.size(), 4);
}

// The reverse button turns round the selected part of the custom password, selected by keys or
// by the mouse, or the whole of it. The button is pressed as the user presses it, through the
// application, in the active window, or reached with Tab and pressed with Space.
TEST_F(GeneratorWindow, TheReverseButtonTurnsRoundTheSelectionOrTheWhole)
{
    Open();
    window->activateWindow();
    ASSERT_TRUE(WaitFor([this] { return QApplication::activeWindow() == window.get(); }, "the generator active"));
    Tick(24);
    SetSpin(window->Spn_Max, 12);
    SetSpin(window->Spinum, 1);
    Click(window->SbGen);
    TAklEdit* custom = window->Edit2;
    const auto type = [custom] {
        custom->setFocus();
        custom->selectAll();
        QTest::keyClicks(custom, QStringLiteral("abc123"));
    };
    const auto selectByKeys = [custom] { // End, Left twice, Shift+Left three times: "bc1"
        QTest::keyClick(custom, Qt::Key_End);
        for (int i = 0; i < 2; ++i)
            QTest::keyClick(custom, Qt::Key_Left);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(custom, Qt::Key_Left, Qt::ShiftModifier);
    };
    // The middle of the room where a click puts the caret at `position`.
    const auto at = [custom](int position) {
        const int y = custom->height() / 2;
        int first = -1, last = -1;
        for (int x = 0; x < custom->width(); ++x) {
            if (custom->cursorPositionAt(QPoint(x, y)) == position) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        return QPoint((first + last) / 2, y);
    };
    struct Case {
        const char* how;
        std::function<void()> select;
        std::function<void()> press;
        QString selected;
        QString reversed;
    };
    const Case cases[] = {
        {"keys, click", selectByKeys, [this] { Click(window->Sbcont); }, QStringLiteral("bc1"), QStringLiteral("a1cb23")},
        {"mouse, click",
         [custom, at] {
             QTest::mousePress(custom, Qt::LeftButton, {}, at(1));
             QTest::mouseMove(custom, at(4));
             QTest::mouseRelease(custom, Qt::LeftButton, {}, at(4));
         },
         [this] { Click(window->Sbcont); }, QStringLiteral("bc1"), QStringLiteral("a1cb23")},
        {"keys, Tab and Space", selectByKeys,
         [this] {
             for (int i = 0; i < 40 && QApplication::focusWidget() != window->Sbcont; ++i)
                 QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
             ASSERT_EQ(QApplication::focusWidget(), window->Sbcont);
             QTest::keyClick(window->Sbcont, Qt::Key_Space);
         },
         QStringLiteral("bc1"), QStringLiteral("a1cb23")},
        {"nothing selected", [] {}, [this] { Click(window->Sbcont); }, QString(), QStringLiteral("321cba")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        type();
        c.select();
        ASSERT_EQ(custom->selectedText(), c.selected);
        c.press();
        EXPECT_EQ(custom->text(), c.reversed);
        EXPECT_EQ(window->Pan_chr->text(), QStringLiteral("6"));
    }
}

// A run of many passwords is shown once: the list is filled in one step and the window painted
// once for the run, not once a password; the rating bars are coloured without style sheets.
TEST_F(GeneratorWindow, ARunOfManyPasswordsIsShownOnce)
{
    Open();
    Tick(12345);
    SetSpin(window->Spn_Max, 40);
    SetSpin(window->Spinum, 40);
    if (!window->Cb_Chart->isChecked())
        QTest::mouseClick(window->Cb_Chart, Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::processEvents();
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } painted;
    window->Chart2->installEventFilter(&painted);
    int inserts = 0;
    QObject::connect(window->Lw1->model(), &QAbstractItemModel::rowsInserted, window.get(), [&] { ++inserts; });

    Click(window->SbGen);
    EXPECT_EQ(painted.paints, 0) << "the run itself paints nothing";
    QApplication::processEvents();
    EXPECT_EQ(window->Lw1->topLevelItemCount(), 40);
    EXPECT_EQ(inserts, 1);
    EXPECT_EQ(painted.paints, 1);
    EXPECT_EQ(window->pan_num[0]->text(), QStringLiteral("40"));
    EXPECT_EQ(window->Edit2->text(), window->Edit1->text());
    EXPECT_EQ(window->Lw1->topLevelItem(39)->text(0), window->Edit1->text());
    for (GradientBar* bar : {window->JvGradient2, window->JvGradient3})
        EXPECT_TRUE(bar->styleSheet().isEmpty());
    EXPECT_EQ(window->JvGradient2->Colour(), QColor::fromRgb(window->Figures().Rating.BarColor));
}

// The charts keep their room while hidden, beside the lists: the page is as tall before a run
// as with both charts shown, and fits a 1280x1024 screen under a window manager's frame.
TEST_F(GeneratorWindow, ChartsAppearWithoutGrowingThePage)
{
    Open();
    Tick(24);
    if (!window->Cb_Chart->isChecked())
        QTest::mouseClick(window->Cb_Chart, Qt::LeftButton, {}, QPoint(5, 5));
    QWidget* page = window->findChild<QScrollArea*>(QStringLiteral("Body"))->widget();
    const int before = page->sizeHint().height();
    Click(window->SbGen);
    QApplication::processEvents();
    ASSERT_TRUE(window->Chart1->isVisible());
    ASSERT_TRUE(window->Chart2->isVisible());
    EXPECT_EQ(page->sizeHint().height(), before);
    EXPECT_LE(before, 1024 - ScreenFit::kFrameAllowance.height());
}

// The custom field is a protected field whose keystroke protection follows the main window's
// anti-keylogger option.
TEST_F(GeneratorWindow, CustomFieldFollowsTheAntiKeyloggerOption)
{
    for (const bool akl : {true, false}) {
        shellServices->antiKeylogger = [akl] { return akl; };
        Open();
        EXPECT_EQ(window->Edit2->AntiKeyloggerActive(), akl);
        EXPECT_FALSE(window->Edit2->ProtectedDisplay());
    }
}

TEST_F(GeneratorWindow, NoClassAsksForOne)
{
    Open();
    Tick(0);
    Click(window->SbGen);
    ASSERT_EQ(shell.box.shown.size(), 1);
    EXPECT_EQ(shell.box.shown[0].text, QStringLiteral("Selezionare gli insiemi!"));
    EXPECT_TRUE(window->Edit1->text().isEmpty());
}

// A run whose passwords cannot be made (a source stuck on one value) and whose dictionary is
// missing says so once and gives every panel back.
TEST_F(GeneratorWindow, FailedRunGivesTheWindowBack)
{
    struct Stuck : RandomSource {
        void Fill(std::uint8_t* out, std::size_t count) override { std::fill(out, out + count, std::uint8_t{0}); }
    } stuck;
    shellServices->random = &stuck;
    Open();
    Tick(24);
    window->Cb_dizio->setChecked(true);
    SetSpin(window->Spinum, 3);
    Click(window->SbGen);
    ASSERT_EQ(shell.box.shown.size(), 1);
    EXPECT_TRUE(window->Edit1->text().isEmpty());
    EXPECT_TRUE(window->Lab_utildiz->text().isEmpty());
    for (QWidget* panel : window->panels)
        EXPECT_TRUE(panel->isEnabled());
    EXPECT_TRUE(window->PageControl1->isEnabled());
}

TEST_F(GeneratorWindow, OkHandsBackTheChosenPassword)
{
    Open(GeneratorCaller::EntryEditor);
    Tick(123);
    Click(window->SbOk);
    EXPECT_EQ(shell.box.shown.size(), 1); // "Generare la password!"
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(handBacks, 0);

    SetSpin(window->Spinum, 2);
    Click(window->SbGen);
    ASSERT_EQ(window->Lw1->topLevelItemCount(), 2);
    window->Edit2->setFocus();
    window->Edit2->selectAll();
    QTest::keyClicks(window->Edit2, QStringLiteral("personale1"));
    Click(window->SbInser);
    SelectRow(window->Lw1, 0);
    window->PageControl1->setCurrentIndex(1);
    SelectRow(window->Lw2, 0);
    Click(window->SbOk);
    EXPECT_EQ(handBacks, 1);
    EXPECT_EQ(handedBack, QStringLiteral("personale1"));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(services->caller, GeneratorCaller::MainWindow);

    // From the main window Ok only closes.
    Open(GeneratorCaller::MainWindow);
    Click(window->SbOk);
    EXPECT_EQ(handBacks, 1);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(GeneratorWindow, CopiesAreSecretAndCleared)
{
    Open();
    Tick(12);
    Click(window->SbGen);
    Click(window->Sbclip);
    EXPECT_EQ(clipboard.text, window->Edit1->text());
    EXPECT_TRUE(clipboard.secret);
    EXPECT_TRUE(window->Clipboard().Running());
    Click(window->Sbpulclip);
    EXPECT_TRUE(clipboard.text.isEmpty());
    EXPECT_FALSE(window->Clipboard().Running());

    // Ctrl+C in the custom field copies its selection as a secret and starts the countdown.
    window->Edit2->setFocus();
    window->Edit2->selectAll();
    QTest::keyClick(window->Edit2, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard.text, window->Edit2->text());
    EXPECT_TRUE(clipboard.secret);
    EXPECT_TRUE(window->Clipboard().Running());
    // A part of it: only the selected characters.
    window->Edit2->setSelection(2, 3);
    QTest::keyClick(window->Edit2, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard.text, window->Edit1->text().mid(2, 3));
    // Ctrl+V pastes nothing and empties the clipboard.
    const QString before = window->Edit2->text();
    QTest::keyClick(window->Edit2, Qt::Key_End);
    QTest::keyClick(window->Edit2, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(window->Edit2->text(), before);
    EXPECT_TRUE(clipboard.text.isEmpty());
    EXPECT_FALSE(window->Clipboard().Running());
}

// Clicking into the custom field after copying the generated password with the copy button
// leaves the password on the desktop clipboard while the countdown runs.
TEST_F(GeneratorWindow, EnteringTheCustomFieldKeepsACopiedPassword)
{
    QtClipboardAccess desktop;
    shellServices = std::make_unique<ShellServices>(shell.config, shell.language, shell.messages, shell.box,
                                                    shell.sounds, desktop, sites, shell.dir.path());
    services = std::make_unique<GeneratorServices>(*shellServices);
    Open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    Tick(12);
    Click(window->SbGen);
    Click(window->Sbclip);
    const QString copied = QGuiApplication::clipboard()->text();
    ASSERT_FALSE(copied.isEmpty());
    ASSERT_EQ(copied, window->Edit1->text());
    QTest::mouseClick(window->Edit2, Qt::LeftButton);
    ASSERT_TRUE(window->Edit2->hasFocus());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), copied);
    EXPECT_TRUE(window->Clipboard().Running());
    window.reset();
    desktop.Clear();
}

// A window closed while its copy counts down hands it to the program's guard, which clears the
// clipboard when the countdown would have ended, and only while it still holds the copy; without
// a guard the copy is cleared at close. The password never stays behind.
TEST_F(GeneratorWindow, ClosingDuringTheCountdownLeavesTheRestToTheGuard)
{
    ManualTimer guardTimer;
    ClipboardGuard guard(clipboard, guardTimer, shell.sounds, shell.language);
    ManualTimer* handedOver = nullptr;
    guard.makeTimer = [&](std::function<void()> onTick) -> std::unique_ptr<CountdownTimer> {
        auto made = std::make_unique<ManualTimer>(std::move(onTick));
        handedOver = made.get();
        return made;
    };
    struct Case {
        const char* name;
        bool withGuard;
        bool otherCopies;
    };
    const Case cases[] = {{"cleared at close", false, false},
                          {"finished by the guard", true, false},
                          {"replaced before the end", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shellServices->clipboardGuard = c.withGuard ? &guard : nullptr;
        Open();
        Tick(12);
        Click(window->SbGen);
        Click(window->Sbclip);
        ASSERT_TRUE(window->Clipboard().Running());
        const QString copied = clipboard.text;
        window->close();
        EXPECT_FALSE(window->Clipboard().Running());
        if (!c.withGuard) {
            EXPECT_FALSE(clipboard.hasText);
            continue;
        }
        ASSERT_NE(handedOver, nullptr);
        EXPECT_TRUE(handedOver->active);
        EXPECT_EQ(clipboard.text, copied);
        EXPECT_TRUE(guard.HoldsOwnValue());
        if (c.otherCopies)
            clipboard.OtherCopies(QStringLiteral("altro"));
        for (int i = 0; i < services->clipboardSeconds + 1; ++i)
            handedOver->Tick();
        EXPECT_FALSE(handedOver->active);
        EXPECT_EQ(clipboard.text, c.otherCopies ? QStringLiteral("altro") : QString());
    }
}

TEST_F(GeneratorWindow, SavedListIsPrivateAndGoesToFileEncryption)
{
    QString note, opened;
    const QString path = QDir(shell.dir.path()).filePath(QStringLiteral("Lista.vdt"));
    QString answer = path;
    services->askSavePath = [&](QWidget*, const QString&, const QString& n) {
        note = n;
        return answer;
    };
    services->openFileEncryption = [&](const QString& p) { opened = p; };
    Open();
    Tick(2);
    SetSpin(window->Spinum, 2);
    window->cb8->setChecked(true);
    Click(window->SbGen);
    Click(window->SbSalva);
    EXPECT_TRUE(note.contains(QStringLiteral("non è cifrato")));
    EXPECT_EQ(opened, path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), (window->Lw1->topLevelItem(0)->text(0) + QStringLiteral("\r\n")
                            + window->Lw1->topLevelItem(1)->text(0) + QStringLiteral("\r\n")).toLatin1());
    EXPECT_EQ(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    opened.clear();
    answer.clear(); // cancelled
    Click(window->SbSalva);
    EXPECT_TRUE(opened.isEmpty());
}

// Once shown, the window holds its whole page wherever the screen leaves it room: no scroll bar
// hides the charts or the list buttons, and the right edge is not cut.
TEST_F(GeneratorWindow, TheShownWindowHoldsItsWholePageWhereTheScreenAllows)
{
    Open();
    auto* body = window->findChild<QScrollArea*>(QStringLiteral("Body"));
    ASSERT_NE(body, nullptr);
    const QSize room = window->screen()->availableGeometry().size() - ScreenFit::kFrameAllowance;
    QWidget* page = body->widget();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const bool wide = body->viewport()->width() >= page->minimumSizeHint().width() || window->width() >= room.width();
        const bool tall = body->viewport()->height() >= page->sizeHint().height() || window->height() >= room.height();
        return wide && tall;
    }, 1000)) << window->width() << "x" << window->height() << " page " << page->sizeHint().width() << "x"
              << page->sizeHint().height() << " room " << room.width() << "x" << room.height();
}

// The program's own save dialog for the list: its "Cerca in" row keeps its width, and the
// warning that the file is not encrypted is shown on a row of its own.
TEST_F(GeneratorWindow, TheListSaveDialogShowsItsFieldsWholeAndTheWarning)
{
    Open();
    Tick(2);
    SetSpin(window->Spinum, 2);
    Click(window->SbGen);
    ASSERT_GT(window->Lw1->topLevelItemCount(), 0);
    bool seen = false;
    QTimer::singleShot(0, window.get(), [&] {
        ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); }));
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* lookIn = dialog->findChild<QComboBox*>(QStringLiteral("lookInCombo"));
        auto* note = dialog->findChild<QLabel*>(QStringLiteral("listNote"));
        if (lookIn && note) {
            seen = true;
            // The dialog lays itself out over a few event-loop turns (slowly on a busy machine).
            EXPECT_TRUE(QTest::qWaitFor([&] { return lookIn->width() >= lookIn->minimumSizeHint().width() + 40; }, 5000))
                << lookIn->width() << " for a hint of " << lookIn->minimumSizeHint().width();
            EXPECT_TRUE(note->isVisible());
            EXPECT_TRUE(note->text().contains(QStringLiteral("non è cifrato")));
        }
        dialog->reject();
    });
    Click(window->SbSalva);
    EXPECT_TRUE(seen);
}

TEST_F(GeneratorWindow, SettingsAreReadWhenShownAndWrittenWhenHidden)
{
    shell.config.LoadListConf();
    shell.config.SetLine(3, QStringLiteral("NorvvorlexNumericalValues = False"));
    shell.config.SetLine(4, QStringLiteral("NorvvorlexMinusculeValues = True"));
    shell.config.SetLine(9, QStringLiteral("NorvvorlexCharactersNumber = 35"));
    shell.config.SetLine(143, QStringLiteral("NorvVorlexDictionaryUse = True"));
    shell.config.SetLine(142, QStringLiteral("NorvVorlexDictionaryActive = 1"));
    ASSERT_TRUE(shell.config.Save());
    Open(GeneratorCaller::FileEncryption);
    EXPECT_FALSE(window->Chart1->isVisible());
    EXPECT_EQ(window->Lab_Cb(), QStringLiteral("2"));
    EXPECT_EQ(window->Spn_Max->value(), 26);
    EXPECT_TRUE(window->Cb_dizio->isChecked());
    EXPECT_FALSE(window->cb8->isEnabled());
    Tick(1);
    EXPECT_FALSE(window->Cb_dizio->isChecked());
    Click(window->SbClose);
    const QStringList lines = ConfigFile::ReadLines(shell.config.FilePath());
    EXPECT_EQ(lines.at(3), QStringLiteral("NorvvorlexNumericalValues = True"));
    EXPECT_EQ(lines.at(9), QStringLiteral("NorvvorlexCharactersNumber = 10"));
    EXPECT_EQ(lines.at(142), QStringLiteral("NorvVorlexDictionaryActive = 1"));
}

namespace {

// Whether the widget, painted, shows this colour somewhere.
bool Shows(QWidget* widget, QRgb colour)
{
    const QImage image = widget->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                return true;
    return false;
}

} // namespace

// The bar chart shows which ticked classes the last password holds, the pie how many characters
// of each; the pie only while "Visualizza grafico" is ticked.
TEST_F(GeneratorWindow, ChartsShowTheLastPasswordsClasses)
{
    Open();
    Tick(124);
    SetSpin(window->Spn_Max, 30);
    if (!window->Cb_Chart->isChecked())
        QTest::mouseClick(window->Cb_Chart, Qt::LeftButton, {}, QPoint(5, 5));
    Click(window->SbGen);
    const QString password = window->Edit1->text();
    ASSERT_EQ(password.size(), 30);
    // Every character of the password, counted in its class.
    GeneratorChart::Values counts{};
    for (std::size_t k = 0; k < counts.size(); ++k)
        counts[k] = static_cast<int>(std::count_if(password.begin(), password.end(), [k](QChar c) {
            return GeneratorTables::ClassSets()[k].contains(c);
        }));
    ASSERT_EQ(counts[0] + counts[1] + counts[3], 30);
    ASSERT_TRUE(window->Chart1->isVisible());
    ASSERT_TRUE(window->Chart2->isVisible());
    EXPECT_EQ(window->Chart2->CurrentValues(), counts);
    const GeneratorChart::Values present{counts[0] > 0, counts[1] > 0, 0, counts[3] > 0, 0};
    EXPECT_EQ(window->Chart1->CurrentValues(), present);
    EXPECT_EQ(window->Chart2->Label(1), QStringLiteral("Min ") + QString::number(counts[1]));
    EXPECT_EQ(window->Chart2->Label(2), QStringLiteral("Mai 0"));
    // Painted in the class colours: the bars and slices of the classes present, none of the others.
    EXPECT_TRUE(Shows(window->Chart1, 0xFFFF00));
    EXPECT_FALSE(Shows(window->Chart1, 0xFF0000));
    EXPECT_TRUE(Shows(window->Chart2, 0x00FF00));
    EXPECT_EQ(window->Chart1->toolTip(), QStringLiteral("|Valori totali di ogni singolo gruppo comprendente l'insieme"));

    // Unticking the box hides the pie; the next run fills only the bars.
    QTest::mouseClick(window->Cb_Chart, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(window->Chart2->isVisible());
    Click(window->SbGen);
    EXPECT_TRUE(window->Chart1->isVisible());
    EXPECT_FALSE(window->Chart2->isVisible());
    // A new length clears the result and hides the charts.
    SetSpin(window->Spn_Max, 12);
    EXPECT_FALSE(window->Chart1->isVisible());
}

// The character zoom shows what the user points at in the generated password: a run leaves it
// empty (also after a zoom set on the last password), a click or a key in the field shows the
// character before the caret, the first one with the caret at the start.
TEST_F(GeneratorWindow, CharacterZoomFollowsTheUsersClicksNotTheRun)
{
    Open();
    Tick(24);
    SetSpin(window->Spn_Max, 12);
    for (int run = 1; run <= 2; ++run) {
        Click(window->SbGen);
        EXPECT_TRUE(window->Lab_Car->text().isEmpty()) << "run " << run << ": " << window->Lab_Car->text().toStdString();
        const QString password = window->Edit1->text();
        ASSERT_EQ(password.size(), 12);
        QTest::mouseClick(window->Edit1, Qt::LeftButton, {}, window->Edit1->rect().center());
        const int caret = window->Edit1->cursorPosition();
        ASSERT_GT(caret, 0);
        EXPECT_EQ(window->Lab_Car->text(), QString(password[caret - 1]));
        QTest::keyClick(window->Edit1, Qt::Key_Home);
        EXPECT_EQ(window->Lab_Car->text(), QString(password[0]));
        QTest::keyClick(window->Edit1, Qt::Key_End);
        QTest::keyClick(window->Edit1, Qt::Key_Left);
        EXPECT_EQ(window->Lab_Car->text(), QString(password[10]));
    }
}

// At the window's first size every column of both lists (the password, INS and CHR) lies inside
// the list's viewport.
TEST_F(GeneratorWindow, EveryListColumnIsInViewAtTheFirstSize)
{
    Open();
    QApplication::processEvents(); // the window takes its first size once shown
    for (QTreeWidget* list : {window->Lw1, window->Lw2}) {
        window->PageControl1->setCurrentWidget(list);
        QApplication::processEvents();
        const QHeaderView* header = list->header();
        for (int column = 0; column < 3; ++column) {
            EXPECT_GT(header->sectionSize(column), 0) << list->objectName().toStdString() << " column " << column;
            EXPECT_LE(header->sectionViewportPosition(column) + header->sectionSize(column), list->viewport()->width())
                << list->objectName().toStdString() << " column " << column << " of a list "
                << list->viewport()->width() << " wide";
        }
    }
}

// The list's cells as a user sees them: INS and CHR centred in their columns, a password wider
// than its column cut inside it (nothing of it drawn over INS).
TEST_F(GeneratorWindow, ListCellsAreCentredAndCutInsideTheirColumn)
{
    Open();
    Tick(12345);
    SetSpin(window->Spn_Max, 40);
    window->cb7->setChecked(true); // the run goes into the list
    Click(window->SbGen);
    QApplication::processEvents();
    QTreeWidget* list = window->Lw1;
    ASSERT_EQ(list->topLevelItemCount(), 1);
    QTreeWidgetItem* row = list->topLevelItem(0);
    row->setText(0, QString(120, QLatin1Char('W'))); // far wider than the password column
    QApplication::processEvents();
    const QRect rowRect = list->visualItemRect(row);
    const QImage shot = list->viewport()->grab().toImage();
    const QHeaderView* header = list->header();
    // The columns of dark (text) pixels within x range [from, to) of the row.
    const auto inked = [&](int from, int to) {
        std::vector<int> xs;
        for (int x = std::max(0, from); x < std::min(to, shot.width()); ++x)
            for (int y = rowRect.top(); y <= rowRect.bottom(); ++y)
                if (qGray(shot.pixel(x, y)) < 110) {
                    xs.push_back(x);
                    break;
                }
        return xs;
    };
    for (int column : {1, 2}) {
        const int left = header->sectionViewportPosition(column);
        const int width = header->sectionSize(column);
        const std::vector<int> xs = inked(left, left + width);
        ASSERT_FALSE(xs.empty()) << "column " << column << " shows its text";
        const int inkCentre = (xs.front() + xs.back()) / 2;
        EXPECT_NEAR(inkCentre, left + width / 2, 3) << "column " << column << " is centred";
    }
    const int passwordEnd = header->sectionViewportPosition(0) + header->sectionSize(0);
    const std::vector<int> password = inked(0, passwordEnd);
    ASSERT_FALSE(password.empty());
    EXPECT_LT(password.back(), passwordEnd - 1) << "the password is cut inside its own column";
    const std::vector<int> codes = inked(passwordEnd, header->sectionViewportPosition(1) + header->sectionSize(1));
    ASSERT_FALSE(codes.empty());
    EXPECT_GT(codes.front(), passwordEnd + 3) << "nothing of the password is drawn over INS";
}
