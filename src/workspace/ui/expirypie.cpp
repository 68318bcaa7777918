#include "workspace/ui/expirypie.h"

#include <QPainter>

namespace {

// The class colours (0x00FF00, 0x00FFFF, 0x0000FF and 0xF0CAA6 as Windows writes them, BGR).
const QColor kColours[4] = {QColor(0x00, 0xFF, 0x00), QColor(0xFF, 0xFF, 0x00), QColor(0xFF, 0x00, 0x00),
                            QColor(0xA6, 0xCA, 0xF0)};

} // namespace

ExpiryPie::ExpiryPie(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Chart2"));
    setFixedSize(64, 64);
    hide();
}

void ExpiryPie::UpdateExpiryPie(const ExpiryCounts& counts)
{
    counts_ = counts;
    setVisible(counts.Total() > 0);
    update();
}

void ExpiryPie::paintEvent(QPaintEvent*)
{
    const int total = counts_.Total();
    if (total <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette().color(QPalette::Mid), 1));
    const QRectF disc = QRectF(rect()).adjusted(2, 2, -2, -2);
    int start = 90 * 16; // from twelve o'clock, clockwise
    int done = 0;
    for (ExpiryClass c : ExpiryCount::kClasses) {
        const int n = counts_.Of(c);
        if (n <= 0)
            continue;
        done += n;
        // Each slice ends where the running total puts it, so the slices close the circle.
        const int end = 90 * 16 - static_cast<int>(static_cast<long long>(done) * 360 * 16 / total);
        p.setBrush(kColours[static_cast<int>(c)]);
        p.drawPie(disc, start, end - start);
        start = end;
    }
}
