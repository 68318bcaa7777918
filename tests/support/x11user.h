#pragma once
// A test that acts as the user on the real X display: keys and clicks go through XTEST, as a
// user's would, to whichever window the server gives them.

#include "platform/x11display.h"
#include "platform/x11keyinjector.h"
#include "platform/x11inputlog.h"
#include "support/waitfor.h"
#include "support/x11gate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "support/x11scene.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>

// Whether the X server sends the keyboard to w's window now: its input focus is on the window or
// inside it.
inline bool X11HoldsKeyboard(Display* x, const QWidget* w)
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(x, &focus, &revert);
    const auto target = static_cast<Window>(w->window()->winId());
    for (Window at = focus; at != 0 && at != PointerRoot;) {
        if (at == target)
            return true;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(x, at, &root, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        at = parent == root ? 0 : parent;
    }
    return false;
}

// Whether w's window is settled on the screen: the window manager has taken it in (it set the
// window's WM_STATE to normal), the server shows it, and where the server shows it is where Qt
// has it (so a click aimed through Qt's coordinates lands on the widget aimed at).
inline bool X11Settled(Display* x, const QWidget* w)
{
    const QWidget* top = w->window();
    const auto window = static_cast<Window>(top->winId());
    const Atom wmState = XInternAtom(x, "WM_STATE", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    const bool normal = XGetWindowProperty(x, window, wmState, 0, 2, False, wmState, &type, &format, &items, &left,
                                           &data) == Success &&
                        data && format == 32 && items >= 1 && reinterpret_cast<long*>(data)[0] == NormalState;
    if (data)
        XFree(data);
    if (!normal)
        return false;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(x, window, &a) || a.map_state != IsViewable)
        return false;
    int rootX = 0, rootY = 0;
    Window child = 0;
    if (!XTranslateCoordinates(x, window, a.root, 0, 0, &rootX, &rootY, &child))
        return false;
    return QPoint(rootX, rootY) == top->mapToGlobal(QPoint(0, 0)) && QSize(a.width, a.height) == top->size();
}

class X11UserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        NORVELLA_REQUIRE_QT_ON_X11();
        display = X11Display::Open();
        ASSERT_TRUE(display && display->Handle());
        keys = std::make_unique<X11KeyInjector>(display);
        // The program made in this process logs its input to a file of its own; a wait that
        // fails tells what the X server and the program saw.
        inputLog = InProcessInputLog();
        scene = std::make_unique<SceneOnFailure>(this);
    }

    // One key (a keysym), pressed and released.
    void Press(std::uint32_t keysym)
    {
        keys->TypeKeysym(keysym);
        keys->Sync();
    }
    // A key with modifiers held (keysyms of Control_L, Shift_L), as the user presses it.
    void Chord(std::initializer_list<std::uint32_t> modifiers, std::uint32_t key)
    {
        for (std::uint32_t m : modifiers)
            keys->KeyDown(m);
        keys->TypeKeysym(key);
        for (std::uint32_t m : modifiers)
            keys->KeyUp(m);
        keys->Sync();
    }
    // Latin-1 text, a key for each character.
    void Type(const char* text)
    {
        keys->BeginTyping();
        for (const char* c = text; *c; ++c)
            keys->TypeKeysym(static_cast<unsigned char>(*c));
        keys->EndTyping();
        keys->Sync();
    }
    // A click of a mouse button (1 left, 3 right) at a point of the screen.
    void ClickAt(const QPoint& at, unsigned button = 1)
    {
        Display* x = display->Handle();
        XTestFakeMotionEvent(x, -1, at.x(), at.y(), CurrentTime);
        XTestFakeButtonEvent(x, button, True, CurrentTime);
        XTestFakeButtonEvent(x, button, False, CurrentTime);
        XFlush(x);
    }
    // A click of the left button in the middle of w.
    void Click(const QWidget* w) { ClickAt(w->mapToGlobal(w->rect().center())); }
    // Whether the X server sends the keyboard to w's window now (its input focus is on the window
    // or inside it). Qt may call a window active before the window manager has handed it the
    // focus, for instance when a modal window over it closes.
    bool HoldsKeyboard(const QWidget* w) const { return X11HoldsKeyboard(display->Handle(), w); }
    // Whether the window manager has taken w's window in and the server shows it where Qt has it.
    bool Settled(const QWidget* w) const { return X11Settled(display->Handle(), w); }

    // What the X server shows and the end of the program's log of its input, for a failure.
    std::string Scene() const { return X11SceneNow(display->Handle()) + X11InputLogTail(inputLog); }

    std::shared_ptr<X11Display> display;
    std::unique_ptr<X11KeyInjector> keys;
    // The log of the program's input that a failed wait shows: the one of the program made in
    // this process, or the one a test gives its program's process.
    QString inputLog;

private:
    // The file the program made in this process logs its input to (the variable set at the
    // first test, before any program is made; the file goes with the process).
    static QString InProcessInputLog()
    {
        static QTemporaryDir dir;
        static const QString path = [] {
            const QString file = dir.isValid() ? dir.filePath(QStringLiteral("input.log")) : QString();
            if (!file.isEmpty())
                qputenv(X11InputLog::kVariable, QFile::encodeName(file));
            return file;
        }();
        return path;
    }
    // The scene added to a failed wait's message while the test lives.
    class SceneOnFailure {
    public:
        explicit SceneOnFailure(const X11UserTest* test) { WaitForScene() = [test] { return test->Scene(); }; }
        ~SceneOnFailure() { WaitForScene() = nullptr; }
        SceneOnFailure(const SceneOnFailure&) = delete;
        SceneOnFailure& operator=(const SceneOnFailure&) = delete;
    };
    std::unique_ptr<SceneOnFailure> scene;
};
