#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QStaticText>
#include <QStyledItemDelegate>

// Paints a cell of a list or grid as a plain one-line cell (row colour or selection, an icon,
// one line of text in the cell's alignment, cut with an ellipsis when it does not fit) and
// measures it the same way: a fraction of the style's general cell painting, which lays each
// cell's text out two or three times before drawing it.
//
// The widths of the texts measured and the layouts of the texts drawn are kept for the next
// fill and paint (a bounded number, for one font), except in the columns named secret: a
// password is measured and laid out every time and never kept.
class PlainCellDelegate : public QStyledItemDelegate {
public:
    struct Options {
        QList<int> secretColumns;
        // The style's focus frame around the current cell while the view has the keyboard.
        bool focusFrame = false;
    };

    PlainCellDelegate(Options options, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    static constexpr int kMargin = 4;
    static constexpr int kCachedWidths = 8192;

    int LineHeight(const QStyleOptionViewItem& option) const;
    int TextWidth(const QStyleOptionViewItem& option, const QModelIndex& index, const QString& text) const;
    // The kept layout of a text of a column that is not secret.
    const QStaticText& Line(const QStyleOptionViewItem& option, const QString& text, const QTransform& transform) const;

    Options options_;
    mutable QHash<QString, int> widths_;
    mutable QFont widthsFont_;
    mutable QHash<QString, QStaticText> lines_;
    mutable QFont linesFont_;
    mutable QFont heightFont_;
    mutable int lineHeight_ = 0;
};
