/*
 * Shows a StrengthMeterWidget on screen and feeds it ratings. For each class, the bar starts at
 * the class colour and fades to mid grey at its right end, and the class word and bits appear in
 * their labels. A dictionary hit turns it to FACILE red with the warning text in its panel, and an
 * empty rating hides the bar.
 */
#include "secureinput/dictionarycheck.h"
#include "secureinput/strengthmeter.h"
#include "secureinput/ui/strengthbar.h"
#include "secureinput/ui/strengthmeterwidget.h"

#include <QImage>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Renders the widget and reads the pixel at column x on its middle row.
QColor Pixel(QWidget* w, int x)
{
    return w->grab().toImage().pixelColor(x, w->height() / 2);
}

TEST(StrengthMeterWidget, ShowsTheRatingOnAGradientFromItsColourToGrey)
{
    StrengthMeterWidget meter;
    meter.resize(300, 60);
    meter.show();
    // Waits for the window to be exposed, so the grabs below paint a laid-out bar.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&meter));
    EXPECT_FALSE(meter.Bar()->isVisible()); // an empty field shows no bar

    const struct {
        QString password;
        const char* word;
        QColor start;
    } cases[] = {
        {QStringLiteral("aaaa"), "FACILE", QColor(255, 0, 0)},
        {QStringLiteral("acegikmoqsuwy13579"), "MEDIA", QColor(255, 255, 0)},
        {QStringLiteral("acegikmoqsuwy1357902468\u00e9@,\u00b0b"), "DIFFICILE", QColor(0, 255, 0)},
    };
    for (const auto& c : cases) {
        meter.SetRating(StrengthMeter::EvaluateStrength(c.password));
        EXPECT_TRUE(meter.Bar()->isVisible());
        EXPECT_EQ(meter.Pan0()->text(), QString::fromLatin1(c.word));
        EXPECT_EQ(meter.Bar()->StartColor(), c.start);
        EXPECT_EQ(Pixel(meter.Bar(), 0), c.start) << c.word;
        const QColor end = Pixel(meter.Bar(), meter.Bar()->width() - 1);
        // The far end is mid grey, within 6 of 128 on each channel.
        EXPECT_NEAR(end.red(), 128, 6);
        EXPECT_NEAR(end.green(), 128, 6);
        EXPECT_NEAR(end.blue(), 128, 6);
    }
    // After the loop the labels hold the last case: 28 characters, 224 bits.
    EXPECT_EQ(meter.Pan1()->text(), QStringLiteral("224 Bit Key"));

    // A dictionary hit: total 1, class FACILE, the word in the panel.
    StrengthRating hit = meter.Rating();
    // Only the total and class change; the bits text stays.
    StrengthMeter::ApplyDictionaryHit(hit);
    meter.SetRating(hit);
    meter.SetDictionaryText(QStringLiteral("warning!"));
    EXPECT_EQ(meter.Pan0()->text(), QStringLiteral("FACILE"));
    EXPECT_EQ(meter.Bar()->StartColor(), QColor(255, 0, 0));
    EXPECT_EQ(meter.PnlDizio()->text(), QStringLiteral("warning!"));

    // The field emptied: no bar, no class word.
    meter.SetRating(StrengthMeter::EvaluateStrength(QString()));
    // Clearing the dictionary text and rating an empty field hides the bar but keeps "0 Bit Key".
    meter.SetDictionaryText(QString());
    EXPECT_FALSE(meter.Bar()->isVisible());
    EXPECT_TRUE(meter.Pan0()->text().isEmpty());
    EXPECT_EQ(meter.Pan1()->text(), QStringLiteral("0 Bit Key"));
}

} // namespace
