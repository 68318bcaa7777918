#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

// Takes the windows a program holds open out of sight and out of reach while what they show
// must not be seen or used (a locked card): each gets an opaque sheet over its whole client area
// and takes no keys or clicks until it is uncovered, when the widget that had the keyboard in it
// has it again. A covered window stays open as it was, and can still be closed by its frame.
class WindowCovers {
public:
    WindowCovers() = default;
    ~WindowCovers();
    WindowCovers(const WindowCovers&) = delete;
    WindowCovers& operator=(const WindowCovers&) = delete;

    // Covers every window held open over main (HeldWindows::Open) that is not covered yet.
    void CoverHeld(const QWidget* main);
    // Covers each of the given windows that is not covered yet, in any order: a window opened
    // over another (a dialog whose parent is a dialog) comes back as it was either way.
    void Cover(const QList<QWidget*>& windows);
    // Gives every covered window that is still there back as it was.
    void Uncover();
    bool IsCovered(const QWidget* window) const;

private:
    struct Covered {
        QPointer<QWidget> window;
        QPointer<QWidget> sheet;
        QPointer<QWidget> focus;  // the widget that had the keyboard in the window
        // The window was disabled by itself before (not through a disabled parent window, which
        // disables the windows opened over it too): it stays so.
        bool disabledByItself = false;
    };
    std::vector<Covered> m_covered;
};
