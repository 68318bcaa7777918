/*
 * Draws the slices as a pie centred in the widget below an optional title line, with each positive
 * slice's label (or its value, when the label is empty) set just outside the middle of its slice.
 * Slices with a zero or negative value count as nothing and are skipped. Angles come from a
 * running total, so the drawn slices together always close the circle. With no positive value,
 * only the pie's outline is drawn.
 */
#include "common/ui/piechart.h"

#include <QPainter>
#include <QtMath>

#include <numeric>

PieChart::PieChart(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(120, 120);
}

void PieChart::SetTitle(const QString& title)
{
    title_ = title;
    update();
}

void PieChart::SetSlices(std::vector<Slice> slices)
{
    slices_ = std::move(slices);
    update();
}

void PieChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRect area = rect().adjusted(4, 4, -4, -4);
    if (!title_.isEmpty()) {
        const int h = fontMetrics().height();
        p.drawText(QRect(area.left(), area.top(), area.width(), h), Qt::AlignCenter, title_);
        area.setTop(area.top() + h + 2);
    }
    // Two line heights are kept free around the pie for the labels outside it; below 8 pixels only
    // the title is drawn.
    const int side = std::min(area.width(), area.height()) - 2 * fontMetrics().height();
    if (side < 8)
        return;
    const QRectF pie(area.left() + (area.width() - side) / 2.0, area.top() + (area.height() - side) / 2.0, side, side);
    const int total = std::accumulate(slices_.begin(), slices_.end(), 0,
                                      [](int sum, const Slice& s) { return sum + std::max(0, s.value); });
    p.setPen(QPen(palette().color(QPalette::Mid), 1));
    if (total <= 0) {
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(pie);
        return;
    }
    // Angles in sixteenths of a degree; each slice ends where the running total puts it.
    int start = 90 * 16;
    int done = 0;
    for (const Slice& s : slices_) {
        if (s.value <= 0)
            continue;
        done += s.value;
        // With values 1 and 3 (total 4), the first slice ends at 1440−1440=0, which is three
        // o'clock, and the second at −4320, back at twelve. The spans are negative, so the drawing
        // runs clockwise, and the long long keeps done×5760 from overflowing.
        const int end = 90 * 16 - static_cast<int>(static_cast<long long>(done) * 360 * 16 / total);
        p.setBrush(s.colour);
        p.drawPie(pie, start, end - start);
        // The value beside the middle of its slice.
        const double middle = qDegreesToRadians((start + end) / 32.0);
        const QPointF centre = pie.center();
        const double radius = side / 2.0 + fontMetrics().height() * 0.7;
        const QPointF at(centre.x() + radius * std::cos(middle), centre.y() - radius * std::sin(middle));
        const QString text = s.label.isEmpty() ? QString::number(s.value) : s.label;
        const QRectF box(at.x() - 30, at.y() - fontMetrics().height() / 2.0, 60, fontMetrics().height());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(box, Qt::AlignCenter, text);
        p.setPen(QPen(palette().color(QPalette::Mid), 1));
        start = end;
    }
}
