/*
 * Paints the two main-window charts by hand. SafetyChart stays hidden until SetBars gives it three
 * on/off values, then draws each one as a filled, outlined bar in its own colour, with its state
 * text and a name shrunk to fit its slot. ActivityChart keeps a title set by ShowLastReencryption
 * and two equal-length sample lists that each Tick refills with random values in 0 to 99. Painting
 * draws the wrapped title, a grid in quarters and the two lines.
 */
#include "app/ui/panelcharts.h"

#include "crypto/randomsource.h"
#include "foundation/fixedtexts.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kBars = 3;

// The light green the safety charts are drawn on.
QColor ChartGreen() { return QColor(128, 255, 128); }

// A font no larger than `font` in which every text fits `width`. Text grows about in step with
// the point size, so the search starts at the proportional size: each size tried loads a font.
QFont FittingFont(QFont font, const QStringList& texts, int width)
{
    const auto widest = [&texts](const QFont& f) {
        const QFontMetrics metrics(f);
        int most = 0;
        for (const QString& text : texts)
            most = std::max(most, metrics.horizontalAdvance(text));
        return most;
    };
    const int most = widest(font);
    // A font set in pixels reports no point size and is returned unchanged, as is one that already
    // fits.
    if (most <= width || font.pointSizeF() <= 0)
        return font;
    // Example: a 10 pt font whose widest text is 150 px, fitted to 100 px, gives 10*100/150 =
    // 6.67, doubled, floored and halved to 6.5 pt. The start is clamped to at most half a point
    // below the size that failed and to at least 5.5 pt. Each miss steps down 0.5, and the loop
    // stops at 5.5 pt even if the text still does not fit.
    qreal size = std::floor(font.pointSizeF() * std::max(width, 0) / most * 2) / 2;
    for (size = std::clamp(size, 5.5, std::max(5.5, font.pointSizeF() - 0.5)); size > 5; size -= 0.5) {
        font.setPointSizeF(size);
        if (widest(font) <= width)
            break;
    }
    return font;
}

} // namespace

// --- SafetyChart

SafetyChart::SafetyChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Chart1"));
    setToolTip(FixedTexts::Text(FixedTexts::Id::SafetyChartHint));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    hide(); // until the first refresh
}

void SafetyChart::SetBars(bool antiKeylogger, bool antiBruteForce, bool protectedTyping)
{
    // Any true becomes 1, and the list always holds three values.
    bars_ = {antiKeylogger ? 1 : 0, antiBruteForce ? 1 : 0, protectedTyping ? 1 : 0};
    show();
    update();
}

QColor SafetyChart::BarColour(int bar) const
{
    switch (bar) {
    case 0:
        return QColor(0, 0, 255);
    case 1:
        return palette().color(QPalette::Button); // the desktop's menu-bar colour
    default:
        return palette().color(QPalette::ToolTipBase);
    }
}

QString SafetyChart::BarName(int bar)
{
    static const char* const names[kBars] = {"AKL", "ABFA", "UMBRIX"};
    // An out-of-range index takes the nearest end name, so BarName(5) is "UMBRIX".
    return QString::fromLatin1(names[std::clamp(bar, 0, kBars - 1)]);
}

QSize SafetyChart::sizeHint() const { return QSize(120, 90); }

void SafetyChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect area = rect();
    p.fillRect(area, ChartGreen());
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(area.adjusted(0, 0, -1, -1));

    // With a chart 120 px wide, each slot is (120-4)/3 = 38 px, holding a bar 26 px wide centred
    // with 6 px on each side; names are fitted to 36 px and state texts to 30 px.
    const int slot = (area.width() - 4) / kBars;
    const QStringList names{BarName(0), BarName(1), BarName(2)};
    const QFont nameFont = FittingFont(font(), names, slot - 2);
    const QString yes = FixedTexts::Text(FixedTexts::Id::SafetyBarOn);
    const QString no = FixedTexts::Text(FixedTexts::Id::SafetyBarOff);
    const QFont stateFont = FittingFont(font(), {yes, no}, slot - 8);
    const int nameHeight = QFontMetrics(nameFont).height();
    const int top = 4;
    // The names take a line under the wells, and each well keeps a height of at least 4 px even in
    // a very short chart.
    const int bottom = area.height() - nameHeight - 3;
    const QColor ink(32, 32, 32);
    for (int i = 0; i < kBars; ++i) {
        const int barWidth = std::max(6, slot * 7 / 10);
        const int x = 2 + i * slot + (slot - barWidth) / 2;
        const QRect well(x, top, barWidth, std::max(4, bottom - top));
        // The well shows where a bar would stand even when it is 0.
        p.setPen(QPen(ink, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(well.adjusted(0, 0, -1, -1));
        // QList::value returns 0 for a missing index, so such a bar reads as off.
        const bool on = bars_.value(i) != 0;
        if (on) {
            p.setPen(QPen(ink, 1));
            p.setBrush(BarColour(i));
            p.drawRect(well.adjusted(0, 0, -1, -1));
        }
        // "sì"/"no" in a colour that reads on the bar (or on the green when there is none).
        const QColor under = on ? BarColour(i) : ChartGreen();
        // qGray weighs red, green and blue 11:16:5, so the blue bar gives about 39 and takes white
        // text, while the green background gives about 191 and takes the dark ink.
        p.setPen(qGray(under.rgb()) < 128 ? Qt::white : ink);
        p.setFont(stateFont);
        p.drawText(well, Qt::AlignHCenter | Qt::AlignBottom, on ? yes : no);
        p.setPen(ink);
        p.setFont(nameFont);
        p.drawText(QRect(2 + i * slot, bottom + 1, slot, nameHeight), Qt::AlignCenter, names.at(i));
    }
}

// --- ActivityChart

ActivityChart::ActivityChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Chart3"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

void ActivityChart::ShowLastReencryption(const QTime& time)
{
    title_ = time.isValid() ? QStringLiteral(" Norvella encryption archive: ") + time.toString(QStringLiteral("hh.mm.ss"))
                            : QString();
    update();
}

void ActivityChart::Tick(int reencryptions)
{
    // Negative counts give no samples, and counts above kMaxSamples are cut to it.
    const int count = std::clamp(reencryptions, 0, kMaxSamples);
    // Decoration only: one fill of the random source gives every sample of both lines.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * 2);
    if (!bytes.empty())
        RandomSource::System().Fill(bytes.data(), bytes.size());
    yellow_.resize(count);
    red_.resize(count);
    for (int i = 0; i < count; ++i) {
        // The first count bytes feed the yellow line and the next count feed the red one; modulo
        // 100 keeps every sample in 0 to 99, the scale paintEvent plots.
        yellow_[i] = bytes[static_cast<std::size_t>(i)] % 100;
        red_[i] = bytes[static_cast<std::size_t>(count + i)] % 100;
    }
    update();
}

QSize ActivityChart::sizeHint() const { return QSize(180, 120); }

QSize ActivityChart::minimumSizeHint() const { return QSize(60, 40); }

void ActivityChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect area = rect();
    p.fillRect(area, palette().color(QPalette::Base));
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(area.adjusted(0, 0, -1, -1));

    // The title wraps inside the panel's width instead of being cut.
    QFont titleFont = font();
    titleFont.setPointSizeF(std::max(6.0, titleFont.pointSizeF() * 0.85));
    p.setFont(titleFont);
    p.setPen(palette().color(QPalette::Text));
    const QRect textArea = area.adjusted(4, 2, -4, 0);
    // A blank title gets a zero-height rect, so the plot starts just under the top edge.
    const QRect titleRect =
        title_.trimmed().isEmpty()
            ? QRect(textArea.topLeft(), QSize(textArea.width(), 0))
            : p.boundingRect(textArea, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, title_.trimmed());
    p.drawText(titleRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, title_.trimmed());

    const QRect plot = area.adjusted(4, titleRect.height() + 6, -4, -4);
    // A panel too short for a plot shows the title only.
    if (plot.height() < 8)
        return;
    p.fillRect(plot, palette().color(QPalette::Base));
    p.setPen(QPen(palette().color(QPalette::Midlight), 1));
    p.drawRect(plot.adjusted(0, 0, -1, -1));
    for (int i = 1; i < 4; ++i)
        p.drawLine(plot.left(), plot.top() + plot.height() * i / 4, plot.right(), plot.top() + plot.height() * i / 4);
    // A line needs two points, and the step divides by the number of samples minus one.
    if (yellow_.size() < 2)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    auto line = [&](const QList<int>& samples, const QColor& colour) {
        QPainterPath path;
        const qreal step = qreal(plot.width() - 1) / qreal(samples.size() - 1);
        for (int i = 0; i < samples.size(); ++i) {
            // Sample 0 sits on the bottom edge and 99 on the top: in a plot 100 px high, 99 maps
            // to bottom minus 99, which is the top.
            const QPointF point(plot.left() + i * step, plot.bottom() - samples.at(i) * (plot.height() - 1) / 99.0);
            if (i == 0)
                path.moveTo(point);
            else
                path.lineTo(point);
        }
        p.strokePath(path, QPen(colour, 1));
    };
    // Yellow and red, the yellow darkened enough to read on a light background.
    line(yellow_, isEnabled() ? QColor(210, 170, 0) : palette().color(QPalette::Mid));
    line(red_, isEnabled() ? QColor(220, 30, 30) : palette().color(QPalette::Mid));
}
