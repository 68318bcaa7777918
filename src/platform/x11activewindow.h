#pragma once

// True when the window manager names another program's window as the active one
// (_NET_ACTIVE_WINDOW on the root of Qt's own X connection). Off X11, or without a window
// manager that says, nothing can be told and the answer is no.
bool X11OtherProgramActive();

// True when the X server sends the keyboard to one of the program's own windows (its input focus
// is on one of them or inside it). Off X11 the answer is yes: nothing says otherwise.
bool X11KeyboardOnProgram();
