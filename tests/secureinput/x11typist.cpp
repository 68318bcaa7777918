#include "x11typist.h"

#include "support/waitfor.h"

#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Notes when the application has handled the release of one key code.
class ReleaseWatch : public QObject {
public:
    explicit ReleaseWatch(unsigned code) : code_(code) { qApp->installEventFilter(this); }
    ~ReleaseWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(e)->nativeScanCode() == code_)
            released = true;
        return QObject::eventFilter(watched, e);
    }
    bool released = false;

private:
    unsigned code_;
};

} // namespace

// The X headers define Bool, Status and None: they come after every Qt header.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// Types text through XTEST on a connection of its own, msPerKey apart (pressed for half of it);
// returns once the server has every key.
void SendUserKeys(const QString& text, int msPerKey)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return;
    const KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
    const auto half = std::chrono::microseconds(msPerKey * 500);
    for (QChar c : text) {
        const KeySym sym = c == QLatin1Char(' ') ? XK_space : KeySym(c.unicode());
        const KeyCode code = XKeysymToKeycode(d, sym);
        if (!code)
            continue;
        const bool shifted = XkbKeycodeToKeysym(d, code, 0, 0) != sym;
        if (shifted)
            XTestFakeKeyEvent(d, shift, True, CurrentTime);
        XTestFakeKeyEvent(d, code, True, CurrentTime);
        XFlush(d);
        std::this_thread::sleep_for(half); // the typist's own pacing: the key held down
        XTestFakeKeyEvent(d, code, False, CurrentTime);
        if (shifted)
            XTestFakeKeyEvent(d, shift, False, CurrentTime);
        XFlush(d);
        std::this_thread::sleep_for(half); // the typist's own pacing: the gap to the next key
    }
    XSync(d, False);
    XCloseDisplay(d);
}

} // namespace

// The user at the keyboard: keys through XTEST on a connection of its own, from a thread of its
// own, msPerKey apart (pressed for half of it), so they reach the server while the program is
// still busy with the keys before them. Capitals and shifted signs are typed with Shift. The
// program's events are handled meanwhile; returns once every key has been sent.
void TypeAsUser(const QString& text, int msPerKey)
{
    std::atomic<bool> done{false};
    std::thread typist([&] {
        SendUserKeys(text, msPerKey);
        done = true;
    });
    EXPECT_TRUE(WaitFor([&] { return done.load(); }, "the typist sending every key"));
    typist.join();
}

void TypeAsUserWhileBusy(const QString& text)
{
    SendUserKeys(text, 0);
}

void PressKeyAsUser(unsigned long keysym)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return;
    const KeyCode code = XKeysymToKeycode(d, static_cast<KeySym>(keysym));
    if (!code) {
        XCloseDisplay(d);
        return;
    }
    ReleaseWatch watch(code);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
    // The press comes before the release: once the release has been handled, so has the press.
    EXPECT_TRUE(WaitFor([&] { return watch.released; }, "the program handling the key the user pressed"));
}

// A press and release of the left mouse button at a point of the screen, through XTEST.
void ClickAsUser(const QPoint& global)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return;
    XTestFakeMotionEvent(d, -1, global.x(), global.y(), CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
}

bool ServerFocusIn(const QWidget* window)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    // The window manager names the window it made active on the root (where it does): until it
    // names this one, it may still hand the focus to a window it was showing before.
    const Atom activeAtom = XInternAtom(d, "_NET_ACTIVE_WINDOW", True);
    if (activeAtom != 0) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, DefaultRootWindow(d), activeAtom, 0, 1, False, XA_WINDOW, &type, &format, &count,
                               &after, &data) == Success && data) {
            const bool named = type == XA_WINDOW && format == 32 && count == 1;
            const Window active = named ? *reinterpret_cast<Window*>(data) : 0;
            XFree(data);
            if (named && active != static_cast<Window>(window->winId())) {
                XCloseDisplay(d);
                return false;
            }
        }
    }
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    const auto target = static_cast<Window>(window->winId());
    bool inside = false;
    // The focus window or one of its ancestors is the window.
    for (Window at = focus; at != 0 && at != PointerRoot && !inside;) {
        if (at == target) {
            inside = true;
            break;
        }
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(d, at, &root, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        at = parent == root ? 0 : parent;
    }
    XCloseDisplay(d);
    return inside;
}

QPoint ServerPlace(const QWidget* window)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return {};
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(d, static_cast<Window>(window->winId()), DefaultRootWindow(d), 0, 0, &x, &y, &child);
    XCloseDisplay(d);
    return {x, y};
}
