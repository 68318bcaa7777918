#pragma once

class QObject;
class QWindow;

// A window whose caption the program leaves empty shows an empty caption. The platform puts the
// program's name in place of an empty title (on X11), so each time such a window is shown or
// its title is set again, clear (the platform's own way to empty the caption; X11ClearCaption)
// is called on it after the platform has written its title.
namespace EmptyCaption {

// Watches every window of the application from now on (the filter lives as long as owner).
void GuardEveryWindow(QObject* owner, void (*clear)(QWindow* window));

} // namespace EmptyCaption
