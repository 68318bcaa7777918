#pragma once

class QWindow;

// Asks the X window manager to keep window, mapped, above the other windows or no longer
// (_NET_WM_STATE_ABOVE added or removed). Qt's flag asks it only when the window is mapped;
// changing the flag afterwards makes Qt map the window anew. Off X11, or for a window not yet
// created, it does nothing.
void X11KeepAbove(QWindow* window, bool above);
