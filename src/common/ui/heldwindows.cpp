#include "common/ui/heldwindows.h"

#include "common/ui/keyfocusreturn.h"

#include <QApplication>
#include <QList>
#include <QWidget>

#include <algorithm>

namespace {

// A window the user left open: not main, shown (an iconified window counts as shown), on the
// screen. Menus, tips and windows the window manager does not handle (the tray's icon) are not.
bool Held(const QWidget* w, const QWidget* main)
{
    if (!w || w == main || !w->isWindow() || !w->isVisible() || w->testAttribute(Qt::WA_DontShowOnScreen))
        return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && !w->windowFlags().testFlag(Qt::BypassWindowManagerHint);
}

} // namespace

QList<QWidget*> HeldWindows::Open(const QWidget* main)
{
    QList<QWidget*> open;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (Held(w, main))
            open.append(w);
    }
    return open;
}

bool HeldWindows::ModalIconified(const QWidget* main)
{
    const QList<QWidget*> open = Open(main);
    return std::any_of(open.begin(), open.end(), [](const QWidget* w) { return w->isModal() && w->isMinimized(); });
}

void HeldWindows::BringBack(QWidget* main)
{
    QWidget* front = QApplication::activeModalWidget();
    QList<QWidget*> plain;
    QList<QWidget*> modal;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != front && Held(w, main))
            (w->isModal() ? modal : plain).append(w);
    }
    if (Held(front, main))
        modal.append(front);
    if (main)
        main->raise();
    for (QWidget* w : plain + modal) {
        // Mapped again, the window manager gives it back as it was (a maximised window too).
        if (w->isMinimized())
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        w->raise();
    }
    if (QWidget* keys = KeyFocusReturn::WindowBelow(main)) {
        keys->raise();
        keys->activateWindow();
    }
}
