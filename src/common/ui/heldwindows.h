#pragma once

#include <QList>

class QWidget;

// The windows a program holds open, brought back together. A desktop's window manager may
// iconify a program's dialogs with its main window and give back only the main window: a modal
// window left iconified would keep the main window from taking keys or clicks.
namespace HeldWindows {

// Puts back on the screen every window of the application that is shown or iconified, besides
// main (which the caller restores): each iconified one is restored in the state it had, all are
// raised over main with the modal ones last, and the window in front (the modal window open now,
// else main) is raised and activated, so that it takes the keys.
void BringBack(QWidget* main);

// Every window of the application that is shown or iconified, besides main: the windows the
// program holds open over it (menus, tips, the tray's icon and windows never on the screen aside).
QList<QWidget*> Open(const QWidget* main);

// Whether a modal window held open over main, one the program waits on, is iconified (a
// desktop's window manager may offer to minimise a dialog or a question box by itself).
bool ModalIconified(const QWidget* main);

} // namespace HeldWindows
