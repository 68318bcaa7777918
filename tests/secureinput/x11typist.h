#pragma once

#include <QApplication>
#include <QGuiApplication>
#include <QPoint>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

// Puts Qt on the X server itself, not the offscreen platform the test main picks, before the
// application is made.
inline const bool kQtOnX = [] {
    if (!qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}();

// True when Qt runs on an X server; otherwise the test is skipped (or fails when the test
// command asked for the X11 tests).
inline bool QtOnX(std::string* why)
{
    if (kQtOnX && QGuiApplication::platformName() == QLatin1String("xcb"))
        return true;
    *why = "no X display; run through scripts/test";
    return false;
}

#define NORVELLA_REQUIRE_X()                                                                   \
    do {                                                                                       \
        std::string why_;                                                                      \
        if (!QtOnX(&why_)) {                                                                   \
            if (qEnvironmentVariable("NORVELLA_X11_TESTS") == QLatin1String("1"))              \
                FAIL() << "NORVELLA_X11_TESTS=1 but Qt is not on an X display";                \
            GTEST_SKIP() << why_;                                                              \
        }                                                                                      \
    } while (false)

// The user at the keyboard: keys through XTEST on a connection of its own, from a thread of its
// own, msPerKey apart (pressed for half of it), so they reach the server while the program is
// still busy with the keys before them. Capitals and shifted signs are typed with Shift. The
// program's events are handled meanwhile; returns once every key has been sent.
void TypeAsUser(const QString& text, int msPerKey);
// The same with no pause between keys while the program is held: its events are not handled
// until every key has reached the X server, so they all wait in its queue, as behind a long
// handler on a loaded machine.
void TypeAsUserWhileBusy(const QString& text);

// A press and release of one key, given by its X keysym (XK_Escape, XK_Return...), through XTEST
// on a connection of its own; the program's events are handled until it has handled the key's
// release (and so its press).
void PressKeyAsUser(unsigned long keysym);

// A press and release of the left mouse button at a point of the screen, through XTEST.
void ClickAsUser(const QPoint& global);

class QWidget;
// Whether the X server sends the keyboard to window now (its input focus is on the window or
// inside it) and the window manager has made it its active window. Qt reports a window active
// from the focus events it has read; a window manager that lags behind can still hand the focus
// to a window it showed earlier (the main window behind a dialog just opened) after that.
bool ServerFocusIn(const QWidget* window);
// Where the X server has the window's top left corner now, in screen coordinates. The window
// manager may still move a window after it is shown and active; Qt learns its place later.
QPoint ServerPlace(const QWidget* window);
