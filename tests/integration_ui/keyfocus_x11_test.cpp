// The keyboard after a window closes, on a real X server with its window manager (the display the
// test script starts): whatever window the main window opened, once it closes the main window takes
// the keys again, without a click. The keys go through XTEST, as a user's would.
#include "integrationfixture.h"

#include "support/waitfor.h"
#include "support/x11user.h"

#include <QClipboard>
#include <QDialog>
#include <QPushButton>

namespace {

constexpr std::uint32_t kControl = 0xFFE3;
constexpr std::uint32_t kShift = 0xFFE1;
constexpr std::uint32_t kEscape = 0xFF1B;
constexpr std::uint32_t kF2 = 0xFFBF;
constexpr std::uint32_t kF3 = 0xFFC0;
constexpr std::uint32_t kF7 = 0xFFC4;

const QString kKey = QStringLiteral("Chiave-di-prova-7");
const QString kPassword = QStringLiteral("segreto-22");
const QString kBefore = QStringLiteral("testo di prima");

class KeyFocusX11 : public X11UserTest {
protected:
    // A saved card with two entries, the second one's row selected; the main window active with
    // the keyboard in its grid.
    void OpenCardWithSelectedEntry(ProgramUi& f)
    {
        TFrmMain& main = f.Main();
        MakeSavedCard(f, f.CardPath(), kKey, {QStringLiteral("segreto-11"), kPassword});
        main.RefreshCardViews();
        ASSERT_TRUE(WaitFor([&] { return Settled(&main); }, "the main window taken in by the window manager"));
        main.activateWindow();
        ASSERT_TRUE(WaitFor([&] { return main.isActiveWindow() && HoldsKeyboard(&main); },
                            "the main window holding the X keyboard focus"));
        ClickNode(main, 1);
        ClickRow(main, 1);
        main.Workspace().Lv_pas()->setFocus();
    }

    // Ctrl+Q copies the selected entry's password: true when it reached the clipboard.
    bool CopyWithKeys(TFrmMain* main)
    {
        // The countdown of an earlier copy has run out.
        main->StopClipboardCountdown();
        QGuiApplication::clipboard()->setText(kBefore);
        Chord({kControl}, 'q');
        return QTest::qWaitFor([] { return QGuiApplication::clipboard()->text() == kPassword; }, kLongWaitMs);
    }

};

// The entry editor opened with Ctrl+M and closed with "Chiudi", round after round, shown straight
// or through the backdrop of the anti-keylogger mode: each time Ctrl+Q then copies. (Esc in the
// editor empties the identifier field that has the keyboard, so it does not close the editor.)
TEST_F(KeyFocusX11, AfterTheEntryEditorClosesTheMainWindowTakesTheKeys)
{
    const struct {
        const char* name;
        bool backdrop;
    } cases[] = {
        {"straight", false},
        {"through the backdrop", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramUi f;
        TFrmMain& main = f.Main();
        OpenCardWithSelectedEntry(f);
        {
            SettingsSnapshot akl = main.Settings();
            akl.lab_akl = c.backdrop;
            main.UseSettings(akl);
        }
        TFrmPasw* editor = main.Workspace().FrmPasw();
        ModalWatcher watcher([&](QWidget* modal) {
            if (modal != editor) {
                // Closed, so that the test fails instead of waiting for ever under it.
                ADD_FAILURE() << "another modal window: " << modal->metaObject()->className() << " "
                              << modal->objectName().toStdString() << " '" << modal->windowTitle().toStdString() << "'";
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                else
                    modal->close();
                return;
            }
            // The click goes where Qt has the button, the server's focus with the editor.
            EXPECT_TRUE(WaitFor([&] { return modal->isActiveWindow() && HoldsKeyboard(modal) && Settled(modal); },
                                "the editor active, settled where Qt has it and holding the X keyboard focus"));
            Click(editor->SbClose);
            if (!QTest::qWaitFor([&] { return !editor->isVisible(); }, kLongWaitMs)) {
                ADD_FAILURE() << "the editor did not close; active window: "
                              << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none");
                editor->reject();
            }
        }, false);
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE(round);
            Chord({kControl}, 'm');
            ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.count == round && !editor->isVisible(); }, 10000));
            // The window manager hands the focus on, to the main window without a click.
            ASSERT_TRUE(WaitFor([&] { return main.isActiveWindow() && HoldsKeyboard(&main); },
                                "the main window holding the X keyboard focus after the editor closed"));
            ASSERT_TRUE(CopyWithKeys(&main)) << "the keys after the editor closed went nowhere";
        }
    }
}

// Every other window that the main window's keys open, closed with Esc: the main window takes
// the keys again.
TEST_F(KeyFocusX11, AfterAnyWindowClosesTheMainWindowTakesTheKeys)
{
    const struct {
        const char* name;
        std::initializer_list<std::uint32_t> modifiers;
        std::uint32_t key;
    } windows[] = {
        {"group dialog (Ctrl+H)", {kControl}, 'h'},
        {"card summary (Ctrl+F2)", {kControl}, kF2},
        {"card security, made on demand (Ctrl+F3)", {kControl}, kF3},
        {"language window (Shift+F2)", {kShift}, kF2},
        {"generator, made on demand (Shift+F3)", {kShift}, kF3},
        {"options, made on demand (Shift+F7)", {kShift}, kF7},
        {"about box, made on demand (F7)", {}, kF7},
    };
    ProgramUi f;
    TFrmMain& main = f.Main();
    OpenCardWithSelectedEntry(f);
    ModalWatcher watcher([&](QWidget* modal) {
        // Not an assertion: a window left open here would hold the test for ever.
        EXPECT_TRUE(WaitFor([&] { return modal->isActiveWindow() && HoldsKeyboard(modal); },
                            "the window active and holding the X keyboard focus"));
        Chord({}, kEscape);
        if (!QTest::qWaitFor([&] { return !modal->isVisible(); }, kLongWaitMs)) {
            ADD_FAILURE() << modal->objectName().toStdString() << " did not close";
            modal->close();
        }
    }, false);
    for (int round = 1; round <= 2; ++round) {
        for (const auto& w : windows) {
            SCOPED_TRACE(w.name);
            const int opened = watcher.count;
            Chord(w.modifiers, w.key);
            ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.count == opened + 1 && !QApplication::activeModalWidget(); }, 10000))
                << "opened " << watcher.count - opened;
            ASSERT_TRUE(WaitFor([&] { return main.isActiveWindow() && HoldsKeyboard(&main); },
                                "the main window holding the X keyboard focus after the window closed"));
            ASSERT_TRUE(CopyWithKeys(&main)) << "the keys after the window closed went nowhere (round " << round << ")";
        }
    }
}

} // namespace
