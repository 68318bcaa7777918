#pragma once

#include <functional>

class QObject;
class QWidget;

// Gives the keyboard back when a window closes. Where the keyboard goes when a window goes away
// is the window manager's choice, and some leave it nowhere: the program's remaining windows
// would then ignore every key until clicked. When the window that held the keyboard hides, the
// window below it is activated again: the modal window still open, else the window that owns
// the one that closed (a window never shown on the screen, such as the backdrop, is passed over
// for its owner).
namespace KeyFocusReturn {

// Watches every window of the application from now on (the filter lives as long as owner).
// keyboardElsewhere, when given, tells that another program has the keyboard: a program chosen
// right after a close (by the user, or by auto-typing) is not a keyboard left nowhere, and the
// window below does not ask for it again.
void GuardEveryWindow(QObject* owner, std::function<bool()> keyboardElsewhere = {});

// The window that takes the keyboard after a window of owner (null: a window of its own) has
// hidden: the modal window open now, else owner; null when neither is on the screen.
QWidget* WindowBelow(QWidget* owner);

} // namespace KeyFocusReturn
