// Pastes into the program's multi-line text fields on a real X server, with real keys and a real
// middle click through XTEST: with the clipboard and the primary selection owned by nobody (the
// program's own timed clearing, the copying program gone, nothing copied) nothing is pasted and
// the program goes on; with text on them the text is pasted.
#include "integrationfixture.h"

#include "app/ui/autotypelauncher.h"
#include "app/ui/windowlaunchers.h"
#include "autotype/autotypeengine.h"
#include "autotype/ui/tfrmautocompo.h"
#include "support/waitfor.h"
#include "support/x11desktop.h"
#include "support/x11user.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <X11/Xatom.h>
#include <X11/keysym.h>

// Xlib's names of its event types hide Qt's.
#undef KeyPress
#undef KeyRelease

#include <algorithm>
#include <functional>
#include <string>

namespace {

const QString kKey = QStringLiteral("chiave-da-incollare");
const QString kBefore = QStringLiteral("ciao");

enum class Way { CtrlV, ShiftInsert, MiddleClick };
struct WayOfPasting {
    const char* name;
    Way way;
};
const WayOfPasting kWays[] = {
    {"Ctrl+V", Way::CtrlV},
    {"Shift+Insert", Way::ShiftInsert},
    {"a middle click", Way::MiddleClick},
};

class PasteX11 : public X11UserTest {
protected:
    void SetUp() override
    {
        X11UserTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        f = std::make_unique<ProgramUi>();
        TFrmMain& main = f->Main();
        MakeSavedCard(*f, f->CardPath(), kKey, {QStringLiteral("segreto-11"), QStringLiteral("segreto-22")});
        main.RefreshCardViews();
        // The clipboard cleared a second after a copy.
        SettingsSnapshot changed = main.Settings();
        changed.Lab_clip = true;
        changed.Lab_nmclip1 = 1;
        main.UseSettings(changed);
        f->app->Launchers().AutoType().Player()->SetCharacterDelay(2);
    }
    void TearDown() override { f.reset(); }

    Window Owner(const char* selection) const
    {
        Display* x = display->Handle();
        return XGetSelectionOwner(x, XInternAtom(x, selection, False));
    }
    bool Ownerless() const { return Owner("CLIPBOARD") == 0 && Owner("PRIMARY") == 0; }
    // Both selections given up, as the server has them when nobody ever copied.
    void NobodyOwns()
    {
        Display* x = display->Handle();
        XSetSelectionOwner(x, XInternAtom(x, "CLIPBOARD", False), 0, CurrentTime);
        XSetSelectionOwner(x, XA_PRIMARY, 0, CurrentTime);
        XSync(x, False);
    }
    // Another program takes both selections and ends.
    void OwnerEnds()
    {
        Display* other = XOpenDisplay(nullptr);
        ASSERT_NE(other, nullptr);
        const Window w = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(other, XInternAtom(other, "CLIPBOARD", False), w, CurrentTime);
        XSetSelectionOwner(other, XA_PRIMARY, w, CurrentTime);
        XSync(other, False);
        ASSERT_EQ(Owner("CLIPBOARD"), w);
        ASSERT_EQ(Owner("PRIMARY"), w);
        XCloseDisplay(other);
        ASSERT_TRUE(WaitFor([&] { return Ownerless(); }, "the selections without an owner once their owner ended"));
    }
    // The user copies an entry's password with Ctrl+Q and the program clears the clipboard
    // after its countdown; the primary selection is nobody's.
    void ProgramClears()
    {
        TFrmMain& main = f->Main();
        ASSERT_TRUE(Up(&main));
        ClickNode(main, 1);
        ClickRow(main, 1);
        Chord({XK_Control_L}, XK_q);
        ASSERT_TRUE(WaitFor([&] { return main.Timer(2)->IsActive(); }, "the countdown after Ctrl+Q"));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("segreto-22"));
        // The countdown's seconds, as the test's timers have them.
        for (int second = 0; second < 10 && main.Timer(2)->IsActive(); ++second)
            Ticker(main, 2).Tick();
        ASSERT_FALSE(main.Timer(2)->IsActive()) << "the countdown ended";
        Display* x = display->Handle();
        XSetSelectionOwner(x, XA_PRIMARY, 0, CurrentTime);
        XSync(x, False);
        EXPECT_TRUE(WaitFor([&] { return Ownerless(); }, "the clipboard without an owner after the program cleared it"))
            << "the clipboard is owned by " << Owner("CLIPBOARD");
    }
    // The window in front with the keyboard, as the user's click on it puts it (where the window
    // manager put it is not asked: one that shows a window at full screen may leave Qt with an
    // older size; a click is aimed through the server, ServerPoint): asked again
    // while another window of the program takes the keyboard back (the end of an auto-typing run
    // hands it to the window that started the run).
    ::testing::AssertionResult Up(QWidget* w)
    {
        QElapsedTimer asked;
        const auto ask = [&] {
            w->raise();
            w->activateWindow();
            asked.start();
        };
        ask();
        ::testing::AssertionResult up = WaitFor(
            [&] {
                if (w->isVisible() && w->isActiveWindow() && HoldsKeyboard(w))
                    return true;
                if (!w->isActiveWindow() && asked.elapsed() > 1000)
                    ask();
                return false;
            },
            "the window up, active and with the keyboard");
        if (!up)
            return up << " (" << w->metaObject()->className() << " " << w->objectName().toStdString()
                      << (w->isVisible() ? " shown" : " hidden")
                      << (HoldsKeyboard(w) ? ", with the X keyboard; " : ", without the X keyboard; ") << Seen() << "; "
                      << Placed(w) << ")";
        return up;
    }

    // Where the server and Qt have w's window, for a wait that failed.
    std::string Placed(const QWidget* w) const
    {
        Display* x = display->Handle();
        const auto window = static_cast<Window>(w->window()->winId());
        XWindowAttributes a{};
        int atX = 0, atY = 0;
        Window child = 0;
        if (!XGetWindowAttributes(x, window, &a) || !XTranslateCoordinates(x, window, a.root, 0, 0, &atX, &atY, &child))
            return "the server does not know the window";
        const QPoint qt = w->window()->mapToGlobal(QPoint(0, 0));
        return "the server has the window at " + std::to_string(atX) + "," + std::to_string(atY) + " " + std::to_string(a.width) + "x"
               + std::to_string(a.height) + ", Qt at " + std::to_string(qt.x()) + "," + std::to_string(qt.y()) + " "
               + std::to_string(w->window()->width()) + "x" + std::to_string(w->window()->height());
    }

    // A point of widget, on the screen as the server has the widget's window.
    QPoint ServerPoint(const QWidget* widget, const QPoint& p) const
    {
        Display* x = display->Handle();
        const QPoint inWindow = widget->mapTo(widget->window(), p);
        int atX = 0, atY = 0;
        Window child = 0;
        XTranslateCoordinates(x, static_cast<Window>(widget->window()->winId()), DefaultRootWindow(x), inWindow.x(), inWindow.y(),
                              &atX, &atY, &child);
        return {atX, atY};
    }

    // The window of the root on top at a point of the screen (a frame, under the window manager).
    Window TopAt(const QPoint& at) const
    {
        Display* x = display->Handle();
        const Window root = DefaultRootWindow(x);
        Window child = 0;
        int atX = 0, atY = 0;
        XTranslateCoordinates(x, root, root, at.x(), at.y(), &atX, &atY, &child);
        return child;
    }
    bool OnTopAt(const QWidget* w, const QPoint& at) const
    {
        const Window top = TopAt(at);
        return top != 0 && top == X11TopOf(display->Handle(), w->window()->winId());
    }

    // Where the program has the keyboard, for a wait that failed.
    static std::string Seen()
    {
        const QWidget* focus = QApplication::focusWidget();
        const QWidget* active = QApplication::activeWindow();
        const QWidget* modal = QApplication::activeModalWidget();
        auto name = [](const QWidget* w) {
            return w ? std::string(w->metaObject()->className()) + " " + w->objectName().toStdString() : std::string("none");
        };
        return "focus: " + name(focus) + ", active window: " + name(active) + ", modal: " + name(modal);
    }

    // Each way of pasting into field, which holds kBefore with the caret at its end: what the
    // field holds then is kBefore, pasted and an "x" typed after the paste (the key comes after
    // the paste's events, so it tells that they were handled). The middle click lands past the
    // end of the field's one line, where it leaves the caret.
    void PasteEachWay(QPlainTextEdit* field, const QString& pasted, const QString& selectionPasted)
    {
        for (const WayOfPasting& w : kWays) {
            SCOPED_TRACE(w.name);
            field->setPlainText(kBefore);
            ASSERT_TRUE(Up(field->window()));
            // The caret at the end, put there without a click: two clicks in a row would be a
            // double click, which selects the word and so takes the primary selection.
            field->setFocus();
            field->moveCursor(QTextCursor::End);
            ASSERT_TRUE(WaitFor([&] { return field->hasFocus() && HoldsKeyboard(field); }, "the field with the keyboard"))
                << Seen();
            switch (w.way) {
            case Way::CtrlV:
                Chord({XK_Control_L}, XK_v);
                break;
            case Way::ShiftInsert:
                Chord({XK_Shift_L}, XK_Insert);
                break;
            case Way::MiddleClick: {
                // Below the field's one line, where the field's window is on top (a window the
                // window manager shows at full screen lies under the recipe window's middle).
                QWidget* area = field->viewport();
                const int below = field->fontMetrics().height() * 2;
                const QPoint tries[] = {area->rect().center(), {area->width() / 2, std::max(below, area->height() / 8)}};
                QPoint at;
                ASSERT_TRUE(WaitFor(
                    [&] {
                        for (const QPoint& p : tries) {
                            at = ServerPoint(area, p);
                            if (OnTopAt(field, at))
                                return true;
                        }
                        return false;
                    },
                    "the field's window on top where the click goes"))
                    << "the window there is " << TopAt(at) << ", the field's " << X11TopOf(display->Handle(), field->window()->winId());
                ClickAt(at, 2);
                break;
            }
            }
            Type("x");
            const QString expected = kBefore + (w.way == Way::MiddleClick ? selectionPasted : pasted) + QStringLiteral("x");
            EXPECT_TRUE(WaitFor([&] { return field->toPlainText() == expected; }, "the key typed after the paste"))
                << "the field holds \"" << field->toPlainText().toStdString() << "\", expected \""
                << expected.toStdString() << "\"; " << Seen();
        }
    }

    // Every multi-line field the user can type into, each way of pasting into it: the recipe
    // window's texts and its demonstration's text window (opened with Shift+F5), the entry
    // editor's texts (opened with Ctrl+L). ready() is asked before each field: false when the
    // clipboard does not hold what the case needs.
    void PasteIntoEveryField(const QString& pasted, const QString& selectionPasted,
                             const std::function<bool()>& ready)
    {
        TFrmMain& main = f->Main();
        ASSERT_TRUE(Up(&main));
        ClickNode(main, 1);
        int fields = 0;
        {
            ModalWatcher watcher([&](QWidget* modal) {
                auto* recipe = qobject_cast<TFrmAutocompo*>(modal);
                ASSERT_NE(recipe, nullptr) << modal->metaObject()->className();
                ASSERT_TRUE(ready());
                // A click on the texts then only places the caret (with the option on, it adds a
                // step for the line clicked to the recipe and moves there).
                recipe->Cb_stringa->setChecked(false);
                {
                    SCOPED_TRACE("the recipe window's texts");
                    PasteEachWay(recipe->Memo1, pasted, selectionPasted);
                    ++fields;
                }
                recipe->demoCharacterDelayMs = 0;
                recipe->sb_wordpClick();
                ASSERT_NE(recipe->DemoText(), nullptr);
                // Its last keys come back through the X server after the run.
                const QString typed = TFrmAutocompo::DemoLines().join(QLatin1Char('\n')) + QLatin1Char('\n')
                                      + QLatin1String(TFrmAutocompo::kDemoUser) + QStringLiteral("    ")
                                      + QLatin1String(TFrmAutocompo::kDemoPassword);
                ASSERT_TRUE(WaitFor([&] { return !recipe->DemonstrationRunning() && recipe->DemoText()->toPlainText() == typed; },
                                    "the demonstration's end, every key of it typed"))
                    << "the demonstration's window holds \"" << recipe->DemoText()->toPlainText().toStdString() << "\"";
                ASSERT_TRUE(ready());
                {
                    SCOPED_TRACE("the demonstration's text window");
                    PasteEachWay(recipe->DemoText(), pasted, selectionPasted);
                    ++fields;
                }
            });
            Chord({XK_Shift_L}, XK_F5);
            ASSERT_TRUE(WaitFor([&] { return watcher.count == 1 && !QApplication::activeModalWidget(); },
                                "the recipe window opened with Shift+F5 and closed"));
        }
        {
            ModalWatcher watcher([&](QWidget* modal) {
                auto* editor = qobject_cast<TFrmPasw*>(modal);
                ASSERT_NE(editor, nullptr) << modal->metaObject()->className();
                ASSERT_TRUE(ready());
                editor->Pagina->setCurrentIndex(1);
                editor->Cb_stringa->setChecked(false);
                SCOPED_TRACE("the entry editor's texts");
                PasteEachWay(editor->Memo1, pasted, selectionPasted);
                ++fields;
            });
            ASSERT_TRUE(Up(&main));
            Chord({XK_Control_L}, XK_l);
            ASSERT_TRUE(WaitFor([&] { return watcher.count == 1 && !QApplication::activeModalWidget(); },
                                "the entry editor opened with Ctrl+L and closed"));
        }
        EXPECT_EQ(fields, 3);
    }

    std::unique_ptr<ProgramUi> f;
};

// With nothing to paste, whatever made the selections ownerless, no way of pasting changes a
// field or ends the program.
TEST_F(PasteX11, NothingToPasteLeavesEveryMultiLineFieldAsItWas)
{
    struct State {
        const char* name;
        std::function<void()> make;
    };
    const State states[] = {
        {"after the program's own clearing of the clipboard", [this] { ProgramClears(); }},
        {"after the copying program ended", [this] { OwnerEnds(); }},
        {"with nothing ever copied", [this] { NobodyOwns(); }},
    };
    for (const State& s : states) {
        SCOPED_TRACE(s.name);
        ASSERT_NO_FATAL_FAILURE(s.make());
        ASSERT_NO_FATAL_FAILURE(PasteIntoEveryField(QString(), QString(), [this] {
            if (Ownerless())
                return true;
            ADD_FAILURE() << "the clipboard is owned by " << Owner("CLIPBOARD") << ", the selection by " << Owner("PRIMARY");
            return false;
        }));
    }
}

// Text on the clipboard and in the primary selection is pasted as before.
TEST_F(PasteX11, TextOnTheClipboardOrTheSelectionIsPasted)
{
    // Put back before each field: the protected password field the demonstration types into
    // empties the clipboard and the selection, as it does for every key typed into it.
    ASSERT_NO_FATAL_FAILURE(PasteIntoEveryField(QStringLiteral(" dagli appunti"), QStringLiteral(" dalla selezione"), [] {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(QStringLiteral(" dagli appunti"), QClipboard::Clipboard);
        clipboard->setText(QStringLiteral(" dalla selezione"), QClipboard::Selection);
        return true;
    }));
}

} // namespace
