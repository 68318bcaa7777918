#pragma once

#include <QLabel>

// A one-line label that asks for the width of its whole text but gives way when space is
// short: it then shows the text cut with "…" and the whole text as its tooltip.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    void setText(const QString& text);
    void clear() { setText(QString()); }
    QSize minimumSizeHint() const override;
    // Whether the text shown now is cut.
    bool Elided() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateToolTip();
};
