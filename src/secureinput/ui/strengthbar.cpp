/*
 * Paints a widget-wide horizontal gradient from a settable start colour on the left to the fixed
 * grey kEndColor on the right; setting an unchanged colour skips the repaint.
 */
#include "secureinput/ui/strengthbar.h"

#include <QLinearGradient>
#include <QPainter>

StrengthBar::StrengthBar(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StrengthBar::SetStartColor(const QColor& color)
{
    if (color == m_start)
        return;
    m_start = color;
    update();
}

void StrengthBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(rect().topLeft(), rect().topRight());
    g.setColorAt(0, m_start);
    g.setColorAt(1, QColor(kEndColor));
    p.fillRect(rect(), g);
}
