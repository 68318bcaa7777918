#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <vector>

// A pie of a few slices, clockwise from twelve o'clock in the order given, each slice labelled
// with its value; an optional title above it. Empty slices take no room.
class PieChart : public QWidget {
    Q_OBJECT
public:
    struct Slice {
        int value = 0;
        QColor colour;
        QString label;
    };

    explicit PieChart(QWidget* parent = nullptr);

    void SetTitle(const QString& title);
    void SetSlices(std::vector<Slice> slices);
    const std::vector<Slice>& Slices() const { return slices_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    std::vector<Slice> slices_;
};
