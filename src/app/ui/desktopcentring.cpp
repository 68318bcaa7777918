#include "app/ui/desktopcentring.h"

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
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QSize size = window->frameGeometry().size().expandedTo(window->size());
    window->move(screen->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
}

bool DesktopCentring::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && !event->spontaneous() && watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        if (window->isWindow())
            Centre(window);
    }
    return QObject::eventFilter(watched, event);
}
