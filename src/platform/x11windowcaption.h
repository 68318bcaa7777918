#pragma once

class QWindow;

// Gives window an empty caption on the X server (_NET_WM_NAME and WM_NAME, both empty), on Qt's
// own X connection. Qt writes the program's name in place of an empty title; a window whose
// caption is empty must show none. Off X11, or for a window not yet created, it does nothing.
void X11ClearCaption(QWindow* window);
