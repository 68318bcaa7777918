#include "app/ui/panelcharts.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// Pixels of one colour, and dark pixels, in each third of the image.
struct Thirds {
    int coloured[3] = {};
    int dark[3] = {};
};

Thirds Count(const QImage& image, const QColor& colour)
{
    Thirds t;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int third = std::min(2, x * 3 / image.width());
            const QColor pixel = image.pixelColor(x, y);
            t.coloured[third] += pixel.rgb() == colour.rgb();
            t.dark[third] += pixel.lightness() < 80;
        }
    return t;
}

} // namespace

TEST(SafetyChart, EachBarIsOutlinedAndNamedWhateverItsColour)
{
    SafetyChart chart;
    EXPECT_TRUE(chart.isHidden()); // until the first refresh
    chart.resize(chart.sizeHint());
    chart.SetBars(false, true, false);
    EXPECT_FALSE(chart.isHidden());
    EXPECT_EQ(chart.Bars(), (QList<int>{0, 1, 0}));
    EXPECT_EQ(SafetyChart::BarName(2), "UMBRIX");

    // The second bar takes the desktop's menu-bar colour, often close to white: it stands in its
    // own third of the chart with a dark outline, and every bar has its name under it.
    const QImage image = chart.grab().toImage();
    const Thirds t = Count(image, chart.BarColour(1));
    EXPECT_GT(t.coloured[1], 100);
    EXPECT_EQ(t.coloured[0] + t.coloured[2], 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(t.dark[i], 10) << i;
}

TEST(ActivityChart, DrawsAsManySamplesAsReencryptionsUpToItsLimit)
{
    ActivityChart chart;
    chart.ShowLastReencryption(QTime(14, 5, 9));
    EXPECT_EQ(chart.Title(), " Norvella encryption archive: 14.05.09");
    const std::pair<int, int> cases[] = {{-1, 0}, {0, 0}, {1, 1}, {37, 37}, {100000, ActivityChart::kMaxSamples}};
    for (const auto& [reencryptions, samples] : cases) {
        chart.Tick(reencryptions);
        EXPECT_EQ(chart.SampleCount(), samples) << reencryptions;
    }
    chart.resize(180, 120);
    EXPECT_FALSE(chart.grab().isNull());
}
