/*
 * Paints each cell by hand: the selection or the model's background brush, then the icon, then one
 * line of text placed by the model's horizontal alignment, and an optional focus frame. sizeHint
 * measures the same parts. Text widths and prepared layouts are kept per font in hashes that are
 * emptied whole when the font changes or they reach kCachedWidths entries; secret columns bypass
 * both. The line height is asked of the style once per font.
 */
#include "common/ui/plaincelldelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStaticText>

#include <algorithm>

PlainCellDelegate::PlainCellDelegate(Options options, QObject* parent)
    : QStyledItemDelegate(parent), options_(std::move(options))
{
}

void PlainCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect cell = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    // The active colours are used only while the view's window is active; otherwise the inactive
    // selection colours are used.
    const QPalette::ColorGroup group = option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    if (selected) {
        painter->fillRect(cell, option.palette.brush(group, QPalette::Highlight));
    } else {
        const QVariant background = index.data(Qt::BackgroundRole);
        if (background.canConvert<QBrush>())
            painter->fillRect(cell, qvariant_cast<QBrush>(background));
    }
    int x = cell.left() + kMargin;
    const QVariant decoration = index.data(Qt::DecorationRole);
    if (decoration.canConvert<QIcon>()) {
        const QSize size = option.decorationSize;
        qvariant_cast<QIcon>(decoration).paint(painter,
                                               QRect(QPoint(x, cell.top() + (cell.height() - size.height()) / 2), size));
        x += size.width() + kMargin;
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    // right() is inclusive, hence the +1: a cell at 0 with width 100 has right 99, and with the
    // text starting at 4 the room is 99−4−4+1=92.
    const int room = cell.right() - kMargin - x + 1;
    if (!text.isEmpty() && room > 0) {
        const QVariant aligned = index.data(Qt::TextAlignmentRole);
        // Only the horizontal part of the model's alignment is kept; the text is always centred
        // vertically.
        const Qt::Alignment horizontal =
            aligned.isValid() ? Qt::Alignment(aligned.toInt()) & Qt::AlignHorizontal_Mask : Qt::AlignLeft;
        painter->setFont(option.font);
        painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect area(x, cell.top(), room, cell.height());
        // A line that fits is drawn from a layout, made once and measured from it: kept for the
        // next paint, or made anew each time for a secret column's text.
        const auto drawLine = [&](const QStaticText& line) {
            const QSizeF size = line.size();
            const Qt::Alignment visual = QStyle::visualAlignment(option.direction, horizontal);
            qreal left = area.left();
            if (visual & Qt::AlignHCenter)
                left += (room - size.width()) / 2;
            else if (visual & Qt::AlignRight)
                left += room - size.width();
            painter->drawStaticText(QPointF(left, area.top() + (area.height() - size.height()) / 2), line);
        };
        // Text with a line break is never drawn from a layout; it goes to drawText, which puts it
        // on one line.
        const bool oneLine = !text.contains(u'\n') && !text.contains(u'\r');
        // A secret column's layout is local and is dropped after this paint, so its text never
        // lands in a kept hash.
        if (options_.secretColumns.contains(index.column()) && oneLine) {
            QStaticText line(text);
            line.setTextFormat(Qt::PlainText);
            line.prepare(painter->transform(), option.font);
            if (line.size().width() <= room)
                drawLine(line);
            else
                painter->drawText(area, horizontal | Qt::AlignVCenter | Qt::TextSingleLine,
                                  option.fontMetrics.elidedText(text, Qt::ElideRight, room));
        } else if (oneLine && TextWidth(option, index, text) <= room) {
            drawLine(Line(option, text, painter->transform()));
        } else {
            painter->drawText(area, horizontal | Qt::AlignVCenter | Qt::TextSingleLine,
                              TextWidth(option, index, text) <= room
                                  ? text
                                  : option.fontMetrics.elidedText(text, Qt::ElideRight, room));
        }
    }
    if (options_.focusFrame && (option.state & QStyle::State_HasFocus)) {
        QStyleOptionFocusRect frame;
        frame.QStyleOption::operator=(option);
        frame.rect = cell;
        frame.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        // The frame gets the colour behind it: the highlight when the cell is selected, else the
        // window colour.
        frame.backgroundColor = option.palette.color(group, selected ? QPalette::Highlight : QPalette::Window);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, painter, widget);
    }
}

QSize PlainCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The width is a margin on both sides plus the text, plus the icon and one more margin. With
    // text 50 wide and a 16×16 icon, this gives 8+50+16+4=78. The height is the larger of a text
    // line and the icon.
    int width = 2 * kMargin + TextWidth(option, index, index.data(Qt::DisplayRole).toString());
    int height = LineHeight(option);
    if (index.data(Qt::DecorationRole).canConvert<QIcon>()) {
        width += option.decorationSize.width() + kMargin;
        height = std::max(height, option.decorationSize.height());
    }
    return QSize(width, height);
}

int PlainCellDelegate::LineHeight(const QStyleOptionViewItem& option) const
{
    // The style's height of a one-line cell of text, asked once per font.
    if (option.font != heightFont_ || lineHeight_ == 0) {
        QStyleOptionViewItem line = option;
        line.features = QStyleOptionViewItem::HasDisplay;
        line.text = QStringLiteral("Xg");
        line.icon = QIcon();
        const QWidget* widget = option.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        lineHeight_ = style->sizeFromContents(QStyle::CT_ItemViewItem, &line, QSize(), widget).height();
        heightFont_ = option.font;
    }
    return lineHeight_;
}

int PlainCellDelegate::TextWidth(const QStyleOptionViewItem& option, const QModelIndex& index,
                                 const QString& text) const
{
    if (options_.secretColumns.contains(index.column()))
        return option.fontMetrics.horizontalAdvance(text);
    // The hash is emptied whole, not pruned, when the font changes or it holds kCachedWidths
    // texts; the next texts then fill it again.
    if (option.font != widthsFont_ || widths_.size() >= kCachedWidths) {
        widths_.clear();
        widthsFont_ = option.font;
    }
    auto it = widths_.constFind(text);
    if (it == widths_.constEnd())
        it = widths_.insert(text, option.fontMetrics.horizontalAdvance(text));
    return it.value();
}

const QStaticText& PlainCellDelegate::Line(const QStyleOptionViewItem& option, const QString& text,
                                           const QTransform& transform) const
{
    // The clearing rule is the same as for the widths. Each layout is prepared with the transform
    // of the paint that first draws its text. The returned reference is drawn at once in paint,
    // before another call can clear or grow the hash.
    if (option.font != linesFont_ || lines_.size() >= kCachedWidths) {
        lines_.clear();
        linesFont_ = option.font;
    }
    auto it = lines_.find(text);
    if (it == lines_.end()) {
        QStaticText line(text);
        line.setTextFormat(Qt::PlainText);
        line.prepare(transform, option.font);
        it = lines_.insert(text, line);
    }
    return it.value();
}
