#pragma once

#include <QList>
#include <QString>
#include <QTime>
#include <QWidget>

// The two small charts of the main window, painted by hand: they draw a few bars and lines, and
// loading a charting library for them would cost the program's start-up.

// The program panel's safety chart: one bar per protection (anti-keylogger, anti-brute-force,
// protected typing), each in its own colour with a dark outline, its name under it and "sì" or
// "no" in it, so a bar reads on any colour scheme.
class SafetyChart : public QWidget {
    Q_OBJECT
public:
    explicit SafetyChart(QWidget* parent = nullptr);

    // The three bars (0 or 1 each); shows the chart.
    void SetBars(bool antiKeylogger, bool antiBruteForce, bool protectedTyping);
    QList<int> Bars() const { return bars_; }
    // The bar's colour and its name under it.
    QColor BarColour(int bar) const;
    static QString BarName(int bar);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<int> bars_{0, 0, 0};
};

// The card panel's re-encryption chart: a title (the time of the last re-encryption) over two
// lines of random samples whose density follows the number of re-encryptions.
class ActivityChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxSamples = 500;

    explicit ActivityChart(QWidget* parent = nullptr);

    // The title names the time of the last re-encryption (nothing for an invalid time).
    void ShowLastReencryption(const QTime& time);
    QString Title() const { return title_; }
    // One tick of the animation: both lines hold `reencryptions` samples (at most kMaxSamples),
    // shifted by one new random sample.
    void Tick(int reencryptions);
    int SampleCount() const { return static_cast<int>(yellow_.size()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    QList<int> yellow_;
    QList<int> red_;
};
