#pragma once

#include <QColor>
#include <QWidget>

// `JvGradient2`: a horizontal gradient from the meter's start colour to grey.
class StrengthBar : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb kEndColor = 0xFF808080;

    explicit StrengthBar(QWidget* parent = nullptr);

    QColor StartColor() const { return m_start; }
    void SetStartColor(const QColor& color);

    QSize sizeHint() const override { return {120, 14}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_start = QColor(0xFF0000);
};
