#pragma once

#include "secureinput/strengthmeter.h"

#include <QWidget>

class QLabel;
class StrengthBar;

// The strength meter as a password window shows it: the colour bar `JvGradient2` (visible while
// the field holds text), the class word `Pan0`, the key bits `Pan1` and the dictionary panel
// `Pnl_dizio`. The host rates with StrengthMeter and DictionaryCheck and hands the results here.
class StrengthMeterWidget : public QWidget {
    Q_OBJECT
public:
    explicit StrengthMeterWidget(QWidget* parent = nullptr);

    // Shows a rating; a rating of an empty field hides the bar and empties the panels.
    void SetRating(const StrengthRating& rating);
    const StrengthRating& Rating() const { return m_rating; }
    // `Pnl_dizio`: the matched word, "warning!" or nothing.
    void SetDictionaryText(const QString& text);
    void Clear();

    StrengthBar* Bar() const { return m_bar; }
    QLabel* Pan0() const { return m_pan0; }
    QLabel* Pan1() const { return m_pan1; }
    QLabel* PnlDizio() const { return m_pnlDizio; }

private:
    StrengthRating m_rating;
    StrengthBar* m_bar = nullptr;
    QLabel* m_pan0 = nullptr;
    QLabel* m_pan1 = nullptr;
    QLabel* m_pnlDizio = nullptr;
};
