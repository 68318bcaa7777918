/*
 * Centres each top-level window passed to Keep on its screen every time the program shows it.
 */
#include "app/ui/desktopcentring.h"

#include "common/ui/screenfit.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

void DesktopCentring::Keep(QWidget* window)
{
    if (window)
        window->installEventFilter(this);
}

void DesktopCentring::Centre(QWidget* window)
{
    ScreenFit::Centre(window);
}

bool DesktopCentring::eventFilter(QObject* watched, QEvent* event)
{
    // Only shows made by the program are centred, and only for a widget that is a window. The
    // event is passed on either way.
    if (event->type() == QEvent::Show && !event->spontaneous() && watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        if (window->isWindow())
            Centre(window);
    }
    return QObject::eventFilter(watched, event);
}
