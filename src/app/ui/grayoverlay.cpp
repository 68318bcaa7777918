/*
 * Covers its target with a tinted child sheet: Gray fits it to the target's rectangle, then shows
 * and raises it; the filter on the target refits it on resizes while grayed; Ungray hides it.
 */
#include "app/ui/grayoverlay.h"

#include <QEvent>
#include <QPainter>

GrayOverlay::GrayOverlay(QWidget* target, const QColor& tint, const QString& name)
    : QWidget(target), m_tint(tint)
{
    setObjectName(name);
    // Kept off so that the shown sheet takes the clicks meant for the widgets beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
    target->installEventFilter(this);
}

void GrayOverlay::Gray()
{
    m_active = true;
    setGeometry(parentWidget()->rect());
    show();
    raise();
    update();
}

void GrayOverlay::Ungray()
{
    m_active = false;
    hide();
}

bool GrayOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && m_active)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void GrayOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_tint);
}
