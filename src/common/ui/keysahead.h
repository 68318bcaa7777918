#pragma once

class QObject;

// Keys typed right after a command that opens a window go into that window. The window system
// sends them to the window the keyboard is on, which is still the one the command was typed in
// until the new window has the keyboard; that window is blocked by then and would drop them.
// So when a modal window opens for typing (a dialog, not a message box), the keys already on
// their way to the window it will block are taken, and go to the new window, in order, once it
// has the keyboard (or after a second), before the keys the window system sends it from then on. A message box takes none of this: keys typed ahead of
// a box do nothing there (HeldKeys).
namespace KeysAhead {

// Watches every window of the application from now on (the filter lives as long as owner).
void GuardEveryWindow(QObject* owner);

} // namespace KeysAhead
