#pragma once

class QMenu;

// Writes to the log of the program's input (when it is on) what a tray menu meets while it is
// open: its showing and hiding (with the calls that hid it), the keys (named, never their
// characters), clicks, closes and deactivations that may end it.
namespace TrayMenuLog {
void Watch(QMenu* menu);
}
