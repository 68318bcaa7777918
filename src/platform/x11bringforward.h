#pragma once

class QWindow;

// Brings window (a mapped window of the program) in front of every other window, the windows
// kept above the others included, and gives it the keyboard: the window manager is asked to keep
// it above the others (_NET_WM_STATE_ABOVE) and to activate it as the user's own choice would
// (_NET_ACTIVE_WINDOW from a source that stands for the user, with the server's time of now), and
// the window is raised. For a question that a request from outside waits for: managers that
// prevent focus stealing leave a program's window where it is and the keyboard where it was
// when the program asks as a program, and a question under another program's window kept above
// the others is never seen. Off X11, or for a window not created, it does nothing.
void X11BringForward(QWindow* window);
