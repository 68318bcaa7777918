#pragma once

#include <QMargins>
#include <QSize>

class QObject;
class QScrollArea;
class QWidget;

// A window whose whole content sits on one page inside a scroll area: on a screen too small for
// the window the page scrolls instead of squeezing its fields, and the window never grows past
// the screen when its content grows.
class ScreenFit {
public:
    // Puts a scroll area filling window and returns it; its widget is the page to lay out. The
    // field that takes the focus scrolls into view.
    static QScrollArea* Wrap(QWidget* window);
    // The window's preferred size or the least the page needs (every field whole), whichever is
    // larger, but never more than available; a page cut in one direction gets a scroll bar
    // across the other.
    static QSize Fitted(const QScrollArea* body, const QSize& preferred, const QSize& available);
    // Sizes the window after its show has filled it, before it is mapped, and centres it on its
    // screen, leaving room for the window manager's frame.
    static void Fit(QWidget* window, QScrollArea* body, const QSize& preferred, int minimumHeight);
    // After the show: grows the window by what its page still lacks in view, as far as the
    // screen allows, and keeps it on the screen.
    static void Grow(QWidget* window, QScrollArea* body);

    // A size asked for the window (from the configuration, say) cut down to the free area of its
    // screen less the window manager's frame, never below the window's least size.
    static QSize Within(QWidget* window, const QSize& wanted);

    static constexpr QSize kFrameAllowance{8, 32};

    // The frame the window manager puts around window: the one it has, or, while it has none
    // yet, kFrameAllowance with the title bar on top (without a window manager the window is
    // then a little lower than it could be, never off the screen).
    static QMargins Frame(const QWidget* window);
    // No larger than its screen's free area with the frame, and wholly on that area, title bar
    // included: where the program put it, or, for a window of another one, over the middle of
    // that one. Where a window without a parent goes is left to the window manager.
    static void KeepOnScreen(QWidget* window);
    // In the middle of its screen's free area, frame included, and wholly on it.
    static void Centre(QWidget* window);
    // From now on every window of the program is kept on the screen when it is shown (the
    // guard is a child of owner).
    static void GuardEveryWindow(QObject* owner);
};
