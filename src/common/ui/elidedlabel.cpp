/*
 * Paints the label's text itself, cut with an ellipsis to the contents area less the margin.
 * setText and resizeEvent recompute whether the text overflows, and set the whole text as tooltip
 * only then. minimumSizeHint lets layouts shrink the label down to about one letter plus the
 * ellipsis.
 */
#include "common/ui/elidedlabel.h"

#include <QPainter>
#include <QStyle>

void ElidedLabel::setText(const QString& text)
{
    QLabel::setText(text);
    UpdateToolTip();
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QSize full = QLabel::minimumSizeHint();
    const int margins = contentsMargins().left() + contentsMargins().right() + 2 * margin();
    // The width is the smaller of the full text's hint and "M…" plus the margins, so a short text
    // never asks for more than it needs.
    return {std::min(full.width(), fontMetrics().horizontalAdvance(QStringLiteral("M…")) + margins), full.height()};
}

bool ElidedLabel::Elided() const
{
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width() - 2 * margin();
}

void ElidedLabel::paintEvent(QPaintEvent* event)
{
    // QFrame's paint draws only the frame and skips QLabel's own text drawing, so the text is not
    // drawn twice.
    QFrame::paintEvent(event); // the frame; the text is drawn here
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown, foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    UpdateToolTip();
}

void ElidedLabel::UpdateToolTip()
{
    setToolTip(Elided() ? text() : QString());
}
