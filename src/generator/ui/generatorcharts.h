#pragma once

#include <QColor>
#include <QFrame>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>

// The generator window's two charts of the last generated password, painted by hand: five bars
// or five slices, one per character class, in the class colours.
class GeneratorChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClasses = 5;
    using Values = std::array<int, kClasses>;

    // Numbers, small letters, capitals, symbols, extended characters.
    static QColor ClassColour(int index);

    // The values (one per class) and their names; shows the chart.
    void SetValues(const Values& values);
    // No values; hides the chart.
    void Clear();
    const Values& CurrentValues() const { return values_; }
    virtual QString Label(int index) const = 0;

    QSize sizeHint() const override { return QSize(200, 110); }
    QSize minimumSizeHint() const override { return QSize(120, 80); }

protected:
    explicit GeneratorChart(const char* name, QWidget* parent);
    void paintEvent(QPaintEvent* event) override;
    // Draws the values inside `plot` (the frame and the legend are drawn around it).
    virtual void PaintValues(QPainter& p, const QRect& plot) = 0;
    // The legend on the right: a colour box and Label(i) per class.
    void PaintLegend(QPainter& p, const QRect& area);
    int LegendWidth() const;

    Values values_{};
};

// Chart1: whether each ticked class occurs in the password, one bar (0 or 1) per class.
class ClassPresenceChart : public GeneratorChart {
    Q_OBJECT
public:
    explicit ClassPresenceChart(QWidget* parent = nullptr);
    void SetPresence(const std::array<bool, kClasses>& present);
    QString Label(int index) const override;

protected:
    void PaintValues(QPainter& p, const QRect& plot) override;
};

// Chart2: how many characters of each class the password holds, one slice per class, labelled
// "Num 3", "Min 4" and so on.
class ClassCountChart : public GeneratorChart {
    Q_OBJECT
public:
    explicit ClassCountChart(QWidget* parent = nullptr);
    // The class's name in the chart, with its trailing blank: "Num ", "Min ", "Mai ", "Spe ", "Ascii ".
    static QString ClassName(int index);
    // The name followed by the count.
    QString Label(int index) const override;

protected:
    void PaintValues(QPainter& p, const QRect& plot) override;
};

// A small bar that shades from a rating's colour on the left to grey on the right, painted by
// hand (a style sheet per colour would restyle the bar at every change).
class GradientBar : public QFrame {
    Q_OBJECT
public:
    explicit GradientBar(QWidget* parent = nullptr);
    // The left colour, as the rating gives it (0xRRGGBB).
    void SetColour(std::uint32_t rgb);
    QColor Colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_{0x80, 0x80, 0x80};
};
