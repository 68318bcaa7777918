#include "x11typist.h" // first: puts Qt on the X server before the application is made

#include "countinginjector.h"
#include "platform/x11decoychannel.h"
#include "platform/x11display.h"
#include "platform/x11keyinjector.h"
#include "secureinput/ui/akltextedit.h"
#include "secureinput/ui/taklledit.h"
#include "support/waitfor.h"
#include "workspace/ui/tfrmpasw.h"
#include "workspace_ui/workspaceuifixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

// The X headers define Bool, Status and None: they come after every Qt header.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

// Xlib's names of its event types hide Qt's.
#undef KeyPress
#undef KeyRelease

namespace {

// The server's repeat interval of the tests (25 repeats a second).
constexpr unsigned kIntervalMs = 40;
// The presses (the first and the repeats) the field gets before the user lets the key up: at the
// default delay, about a second and a half of holding.
constexpr int kPresses = 25;

// The presses of one key that reach a widget (the repeats with them, and never a decoy: the decoy
// channel drops those before Qt makes events of them), the server's times of the first press and
// of the last release, and whether the release of a marker key typed after it has reached the
// widget (events come in the order the server makes them: the key's own release came before).
class PressCounter : public QObject {
public:
    PressCounter(QWidget* field, quint32 keycode, quint32 marker) : field_(field), keycode_(keycode), marker_(marker)
    {
        qApp->installEventFilter(this);
    }
    ~PressCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if ((e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) && watched == field_) {
            const auto* key = static_cast<QKeyEvent*>(e);
            if (key->nativeScanCode() == keycode_) {
                if (e->type() == QEvent::KeyPress) {
                    if (presses++ == 0)
                        firstPress = key->timestamp();
                } else {
                    release = key->timestamp();
                }
            } else if (key->nativeScanCode() == marker_ && e->type() == QEvent::KeyRelease) {
                markerSeen = true;
            }
        }
        return QObject::eventFilter(watched, e);
    }
    int presses = 0;
    quint64 firstPress = 0;
    quint64 release = 0;
    bool markerSeen = false;

private:
    QWidget* field_;
    quint32 keycode_;
    quint32 marker_;
};

// The X server's auto-repeat on, with a delay and the tests' interval, put back as it was.
class ServerRepeat {
public:
    ServerRepeat() : x_(XOpenDisplay(nullptr))
    {
        if (!x_)
            return;
        XKeyboardState state{};
        XGetKeyboardControl(x_, &state);
        wasOn_ = state.global_auto_repeat == AutoRepeatModeOn;
        XkbGetAutoRepeatRate(x_, XkbUseCoreKbd, &delay_, &interval_);
        XAutoRepeatOn(x_);
        XSync(x_, False);
    }
    ~ServerRepeat()
    {
        if (!x_)
            return;
        XkbSetAutoRepeatRate(x_, XkbUseCoreKbd, delay_, interval_);
        if (!wasOn_)
            XAutoRepeatOff(x_);
        XCloseDisplay(x_);
    }
    bool Set(unsigned delayMs)
    {
        const bool set = x_ && XkbSetAutoRepeatRate(x_, XkbUseCoreKbd, delayMs, kIntervalMs);
        if (x_)
            XSync(x_, False);
        return set;
    }
    Display* X() const { return x_; }

private:
    Display* x_;
    bool wasOn_ = true;
    unsigned delay_ = 660;
    unsigned interval_ = 40;
};

struct Field {
    const char* name;
    std::function<QLineEdit*(TFrmPasw*)> widget;
    std::function<int(TFrmPasw*)> length;
    std::function<void(TFrmPasw*)> clear;
};

class HeldLetter : public WorkspaceUi {
protected:
    void SetUp() override
    {
        NORVELLA_REQUIRE_X();
        ASSERT_TRUE(decoys.Problem().isEmpty()) << qPrintable(decoys.Problem());
        ASSERT_NE(repeat.X(), nullptr);
    }

    // The user holds the letter a down in the field until kPresses of it have reached the field,
    // then lets it up. Returns the characters the field got, once the release has been handled
    // and every decoy has come back; most: the presses the server's repeat makes at the most in
    // the time the key was down, by the server's own clock (a loaded server repeats late, never
    // early).
    int Hold(TFrmPasw* editor, const Field& field, unsigned delayMs, double* most)
    {
        QLineEdit* w = field.widget(editor);
        field.clear(editor);
        EXPECT_TRUE(WaitFor([&] {
            w->setFocus();
            return ServerFocusIn(editor) && w->hasFocus();
        }, "the editor holding the X keyboard focus with the field focused"));
        X11DecoyChannel* channel = X11DecoyChannel::Instance();
        EXPECT_TRUE(WaitFor([&] { return !channel || channel->Pending() == 0; }, "the decoys of the focus back"));
        Display* x = repeat.X();
        const KeyCode a = XKeysymToKeycode(x, XK_a);
        // A tap of Shift after the key: it types nothing and sends no decoy.
        const KeyCode marker = XKeysymToKeycode(x, XK_Shift_L);
        PressCounter counter(w, a, marker);
        const int decoysBefore = decoys.typed;
        XTestFakeKeyEvent(x, a, True, CurrentTime);
        XSync(x, False);
        // A decoy pressed after the key would end the server's repeats of it: they never come.
        EXPECT_TRUE(WaitFor([&] { return counter.presses >= kPresses; }, "the held key's repeats in the field"))
            << counter.presses << " presses reached the field";
        EXPECT_EQ(decoys.typed, decoysBefore) << "decoys went out while the key was down";
        XTestFakeKeyEvent(x, a, False, CurrentTime);
        XTestFakeKeyEvent(x, marker, True, CurrentTime);
        XTestFakeKeyEvent(x, marker, False, CurrentTime);
        XSync(x, False);
        const bool released = WaitFor([&] { return counter.markerSeen && (!channel || channel->Pending() == 0); },
                                      "the release of the held key handled and every decoy back");
        EXPECT_TRUE(released) << counter.presses << " presses reached the field";
        if (!released)
            return -1;
        if (counter.release < counter.firstPress) {
            ADD_FAILURE() << "the key's release never reached the field; " << counter.presses << " presses did";
            return -1;
        }
        const double down = static_cast<double>(counter.release - counter.firstPress);
        *most = down < delayMs ? 1.0 : 2.0 + std::floor((down - delayMs) / kIntervalMs);
        const int got = field.length(editor);
        EXPECT_EQ(got, counter.presses) << "every press that reached the field types one character";
        return got;
    }

    CountingInjector decoys{X11Display::Open()};
    ServerRepeat repeat;
};

} // namespace

// A letter held down in each field of the entry editor repeats as the server's rate gives, with
// the decoys on as with them off, at a short, a middle and the server's default repeat delay:
// every repeat lands.
TEST_F(HeldLetter, RepeatsInEveryFieldOfTheEditorWithTheDecoysOn)
{
    Open();
    shellServices->keyInjector = &decoys;
    bool decoysOn = true;
    shellServices->antiKeylogger = [&decoysOn] { return decoysOn; };
    const Field fields[] = {
        {"identifier", [](TFrmPasw* e) { return e->EdIdent; }, [](TFrmPasw* e) { return static_cast<int>(e->EdIdent->text().size()); },
         [](TFrmPasw* e) { e->EdIdent->clear(); }},
        {"user name", [](TFrmPasw* e) { return e->EdUser; }, [](TFrmPasw* e) { return static_cast<int>(e->EdUser->text().size()); },
         [](TFrmPasw* e) { e->EdUser->clear(); }},
        {"password", [](TFrmPasw* e) { return e->Edit1; }, [](TFrmPasw* e) { return e->Edit1->PasswordLength(); },
         [](TFrmPasw* e) { e->Edit1->Wipe(); }},
    };
    for (const unsigned delayMs : {300u, 500u, 660u}) {
        ASSERT_TRUE(repeat.Set(delayMs));
        for (const Field& field : fields) {
            for (const bool on : {true, false}) {
                SCOPED_TRACE(QStringLiteral("%1 ms, %2, decoys %3").arg(delayMs).arg(QLatin1String(field.name))
                                 .arg(on ? QStringLiteral("on") : QStringLiteral("off")).toStdString());
                decoysOn = on;
                ClickNode(2);
                ws->InseriscipasExecute();
                TFrmPasw* editor = ws->FrmPasw();
                ASSERT_TRUE(editor->isVisible());
                ASSERT_EQ(editor->EdUser->AntiKeyloggerActive(), on);
                ASSERT_EQ(editor->Edit1->AntiKeyloggerActive(), on);
                double most = 0;
                const int got = Hold(editor, field, delayMs, &most);
                editor->hide();
                ASSERT_GE(got, 0);
                // Every repeat up to the user's release, with the decoys on as off (the release
                // comes once kPresses have landed, later on a loaded machine).
                EXPECT_GE(got, kPresses);
                EXPECT_LE(got, most + 1) << got << " characters where the repeat gives " << most << " at the most";
            }
        }
    }
}
