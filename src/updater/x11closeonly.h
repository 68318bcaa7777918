#pragma once

class QWindow;

// Asks the X window manager to offer window only its close box (and moving it), before the
// window is mapped: its type list (_NET_WM_WINDOW_TYPE) becomes a torn-off menu's, then a
// dialog's, then a normal window's. Qt's Motif hints already leave out minimise and maximise, but
// some managers (openbox) take those two from the window's type alone: there a normal or dialog
// window always gets minimise, a menu never gets either. A manager without menus takes the
// dialog, which it shows at the window's own size (matchbox stretches a normal window over the
// whole screen). Off X11, or for a window not yet created, it does nothing.
void X11OfferOnlyClose(QWindow* window);
