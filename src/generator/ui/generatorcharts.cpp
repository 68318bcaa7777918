/*
 * Paints the generator's class charts and the rating bar by hand. GeneratorChart fills a white,
 * framed area and hands the inner rectangle to the subclass's PaintValues. ClassPresenceChart
 * draws one bar for each class whose value is positive. ClassCountChart draws a pie beside a
 * legend of Label(i) texts. SetValues stores the values and shows the chart, and Clear zeroes them
 * and hides it. GradientBar repaints only when its colour really changes.
 */
#include "generator/ui/generatorcharts.h"

#include <QPainter>

#include <algorithm>
#include <numeric>

namespace {

// One colour per class in class order, as 0xRRGGBB. ClassColour reads them through Clamped, so an
// out-of-range index takes the nearest end.
constexpr QRgb kClassColours[GeneratorChart::kClasses] = {0x0000FF, 0xFFFF00, 0xFF0000, 0x00FF00, 0xA6CAF0};
constexpr const char* kClassNames[GeneratorChart::kClasses] = {"Num ", "Min ", "Mai ", "Spe ", "Ascii "};
constexpr int kMargin = 4;
const QColor kInk(32, 32, 32);

// Keeps any index within 0..kClasses-1, so ClassColour, ClassName and Label never read outside the
// five-entry tables. For example, index 7 gives 4 and index -1 gives 0.
int Clamped(int index)
{
    return std::clamp(index, 0, GeneratorChart::kClasses - 1);
}

} // namespace

// --- GeneratorChart

GeneratorChart::GeneratorChart(const char* name, QWidget* parent) : QWidget(parent)
{
    setObjectName(QString::fromLatin1(name));
    setMinimumWidth(160);
    setFixedHeight(110);
    hide(); // until the first analysis
}

QColor GeneratorChart::ClassColour(int index)
{
    return QColor::fromRgb(kClassColours[Clamped(index)]);
}

void GeneratorChart::SetValues(const Values& values)
{
    values_ = values;
    show();
    update();
}

void GeneratorChart::Clear()
{
    values_ = {};
    hide();
}

int GeneratorChart::LegendWidth() const
{
    const QFontMetrics metrics(font());
    int widest = 0;
    for (int i = 0; i < kClasses; ++i)
        widest = std::max(widest, metrics.horizontalAdvance(Label(i)));
    // The widest label, plus one line height for the half-line colour box and the gap after it,
    // plus a margin on each side.
    return widest + metrics.height() + 2 * kMargin;
}

void GeneratorChart::PaintLegend(QPainter& p, const QRect& area)
{
    const QFontMetrics metrics(font());
    const int line = metrics.height();
    // Centres the five lines vertically. An area too short for them starts at its top instead of
    // above it.
    int y = area.top() + std::max(0, (area.height() - kClasses * line) / 2);
    p.setFont(font());
    for (int i = 0; i < kClasses; ++i, y += line) {
        // A square half a line high, set a quarter line down, so it sits centred in its line.
        const QRect box(area.left() + kMargin, y + line / 4, line / 2, line / 2);
        p.setPen(kInk);
        p.setBrush(ClassColour(i));
        p.drawRect(box);
        p.drawText(QRect(box.right() + kMargin, y, area.right() - box.right() - kMargin, line),
                   Qt::AlignLeft | Qt::AlignVCenter, Label(i));
    }
}

void GeneratorChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect area = rect();
    p.fillRect(area, Qt::white);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(area.adjusted(0, 0, -1, -1));
    PaintValues(p, area.adjusted(kMargin, kMargin, -kMargin, -kMargin));
}

// --- ClassPresenceChart

ClassPresenceChart::ClassPresenceChart(QWidget* parent) : GeneratorChart("Chart1", parent) {}

void ClassPresenceChart::SetPresence(const std::array<bool, kClasses>& present)
{
    Values values{};
    // true becomes 1 and false 0, so PaintValues draws a bar only for a present class.
    std::transform(present.begin(), present.end(), values.begin(), [](bool on) { return on ? 1 : 0; });
    SetValues(values);
}

QString ClassPresenceChart::Label(int index) const
{
    return QString::number(Clamped(index) + 1);
}

void ClassPresenceChart::PaintValues(QPainter& p, const QRect& plot)
{
    const int labelHeight = QFontMetrics(font()).height();
    // The bottom line height is kept free for the class digits under the bars.
    const QRect bars = plot.adjusted(0, 0, 0, -labelHeight);
    // Grid lines at 0, 0.5 and 1.
    p.setPen(QPen(palette().color(QPalette::Midlight), 1));
    for (int i = 0; i <= 2; ++i) {
        // With i = 0 the line lies on bars.bottom(). With i = 2 it lies on bars.top(), since
        // bottom is top + height - 1. With i = 1 it lies halfway between.
        const int y = bars.bottom() - (bars.height() - 1) * i / 2;
        p.drawLine(bars.left(), y, bars.right(), y);
    }
    const int slot = bars.width() / kClasses;
    // Each bar takes six tenths of its slot, but at least 4 pixels, and is centred in it. A
    // 200-pixel plot gives slots of 40 and bars of 24, 8 pixels in from each side.
    const int barWidth = std::max(4, slot * 6 / 10);
    for (int i = 0; i < kClasses; ++i) {
        const int x = bars.left() + i * slot + (slot - barWidth) / 2;
        if (values_[static_cast<std::size_t>(i)] > 0) {
            p.setPen(kInk);
            p.setBrush(ClassColour(i));
            // A present class always fills the full height. The adjusted rectangle keeps the
            // outline's right and bottom edges inside the bar area.
            p.drawRect(QRect(x, bars.top(), barWidth, bars.height()).adjusted(0, 0, -1, -1));
        }
        p.setPen(kInk);
        // Each digit label is drawn under its slot, present or not, so all five classes are always
        // named.
        p.drawText(QRect(bars.left() + i * slot, bars.bottom() + 1, slot, labelHeight), Qt::AlignCenter, Label(i));
    }
}

// --- ClassCountChart

ClassCountChart::ClassCountChart(QWidget* parent) : GeneratorChart("Chart2", parent) {}

QString ClassCountChart::ClassName(int index)
{
    return QString::fromLatin1(kClassNames[Clamped(index)]);
}

QString ClassCountChart::Label(int index) const
{
    return ClassName(index) + QString::number(values_[static_cast<std::size_t>(Clamped(index))]);
}

void ClassCountChart::PaintValues(QPainter& p, const QRect& plot)
{
    // The legend takes at most half the plot, so the pie keeps some room beside it.
    const int legend = std::min(LegendWidth(), plot.width() / 2);
    PaintLegend(p, QRect(plot.right() - legend, plot.top(), legend, plot.height()));
    const int side = std::min(plot.width() - legend - kMargin, plot.height());
    // With fewer than 8 pixels for the pie, only the legend is drawn.
    if (side < 8)
        return;
    const QRect pie(plot.left() + (plot.width() - legend - side) / 2, plot.top() + (plot.height() - side) / 2, side, side);
    const int total = std::accumulate(values_.begin(), values_.end(), 0);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 1));
    // With no characters counted, an empty circle is drawn instead of slices, which also avoids
    // dividing by a zero total.
    if (total <= 0) {
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(pie);
        return;
    }
    // Slices clockwise from twelve o'clock, in class order; angles in sixteenths of a degree.
    int start = 90 * 16;
    int done = 0;
    for (int i = 0; i < kClasses; ++i) {
        const int value = values_[static_cast<std::size_t>(i)];
        // A class with no characters gets no slice, and the next slice starts where the last one
        // ended.
        if (value <= 0)
            continue;
        done += value;
        // Each end angle comes from the running total, not from adding slice spans, so rounding
        // never builds up and the last end is exactly one full turn from the start. With counts 3
        // and 1 (total 4), the ends are 1440 - 4320 = -2880 and 1440 - 5760 = -4320. The negative
        // spans go clockwise.
        const int end = 90 * 16 - done * 360 * 16 / total;
        p.setBrush(ClassColour(i));
        p.drawPie(pie, start, end - start);
        start = end;
    }
}

GradientBar::GradientBar(QWidget* parent) : QFrame(parent) {}

void GradientBar::SetColour(std::uint32_t rgb)
{
    // Only the low 24 bits are read, so any high byte of rgb is ignored and the colour is opaque.
    const QColor colour = QColor::fromRgb(static_cast<QRgb>(rgb & 0xFFFFFFu));
    // An unchanged colour causes no repaint.
    if (colour == colour_)
        return;
    colour_ = colour;
    update();
}

void GradientBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient shade(rect().topLeft(), rect().topRight());
    shade.setColorAt(0, colour_);
    // This grey equals colour_'s initial value, so a bar that was never given a colour paints flat
    // grey.
    shade.setColorAt(1, QColor(0x80, 0x80, 0x80));
    p.fillRect(rect(), shade);
}
