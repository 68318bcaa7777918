#include "x11typist.h"

#include <QTest>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <thread>

// The X headers define Bool, Status and None: they come after every Qt header.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

// The user at the keyboard: keys through XTEST on a connection of its own, from a thread of its
// own, msPerKey apart (pressed for half of it), so they reach the server while the program is
// still busy with the keys before them. Capitals and shifted signs are typed with Shift. The
// program's events are handled meanwhile; returns once every key has been sent.
void TypeAsUser(const QString& text, int msPerKey)
{
    std::atomic<bool> done{false};
    std::thread typist([&] {
        if (Display* d = XOpenDisplay(nullptr)) {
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
                std::this_thread::sleep_for(half);
                XTestFakeKeyEvent(d, code, False, CurrentTime);
                if (shifted)
                    XTestFakeKeyEvent(d, shift, False, CurrentTime);
                XFlush(d);
                std::this_thread::sleep_for(half);
            }
            XSync(d, False);
            XCloseDisplay(d);
        }
        done = true;
    });
    while (!done)
        QTest::qWait(1);
    typist.join();
}

void PressKeyAsUser(unsigned long keysym)
{
    if (Display* d = XOpenDisplay(nullptr)) {
        if (const KeyCode code = XKeysymToKeycode(d, static_cast<KeySym>(keysym))) {
            XTestFakeKeyEvent(d, code, True, CurrentTime);
            XTestFakeKeyEvent(d, code, False, CurrentTime);
        }
        XSync(d, False);
        XCloseDisplay(d);
    }
    QTest::qWait(100);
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
