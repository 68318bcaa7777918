#include "card/reencryptiontriggers.h"

#include <gtest/gtest.h>

#include <QMap>

namespace {

ReencryptionTriggers From(const QMap<QString, QString>& settings)
{
    return ReencryptionTriggers::FromSettings([&](const QString& key) { return settings.value(key, QString()); });
}

} // namespace

TEST(ReencryptionTriggers, SettingsDefaultToOnAndOnlyTrueCounts)
{
    const ReencryptionTriggers all = From({});
    EXPECT_TRUE(all.Lab_ev1 && all.Lab_even1 && !all.Lab_even2 && all.Lab_ev2 && all.Lab_ev3 && all.lab_ev4
                && all.Lab_ev5 && all.Lab_ev6 && all.Lab_ev7);
    EXPECT_EQ(all.Lab_clock, 3);

    const ReencryptionTriggers t = From({{"NorvEncryptionLeftMouse ", "False"},
                                         {"NorvEncryptionClockTime", "120"},
                                         {"NorvEncryptionClipbrd", "true"},
                                         {"NorvEncryptionMem", "False"}});
    EXPECT_TRUE(t.Lab_ev1 && !t.Lab_even1 && t.Lab_even2);
    EXPECT_EQ(t.Lab_clock, 3); // out of 3..99
    EXPECT_FALSE(t.Lab_ev6);   // only "True" is on
    EXPECT_FALSE(t.Lab_ev7);
    EXPECT_EQ(From({{"NorvEncryptionClockTime", "7"}}).Lab_clock, 7);

    const ReencryptionTriggers off = From({{"NorvEncryptionEventMouse", "False"}, {"NorvEncryptionClockEvent", "False"}});
    EXPECT_FALSE(off.Lab_ev1 || off.Lab_even1 || off.Lab_even2 || off.Lab_ev2);
    EXPECT_EQ(off.Lab_clock, 0);
}

TEST(ReencryptionTriggers, WhichEventsFire)
{
    ReencryptionTriggers t = From({});
    EXPECT_TRUE(t.Fires(ReencryptTrigger::TreeClick, true));
    EXPECT_FALSE(t.Fires(ReencryptTrigger::TreeClick, false));
    EXPECT_FALSE(t.Fires(ReencryptTrigger::TreePopup, true)); // left button chosen
    // The grid's right button and popup re-encrypt always, even without entries.
    EXPECT_TRUE(t.Fires(ReencryptTrigger::GridRightButton, false));
    EXPECT_TRUE(t.Fires(ReencryptTrigger::GridPopup, false));
    EXPECT_TRUE(t.Fires(ReencryptTrigger::ShowAllToggle, true));
    t.Lab_ev7 = false;
    EXPECT_FALSE(t.Fires(ReencryptTrigger::SaveCard, true));
    EXPECT_TRUE(t.Fires(ReencryptTrigger::Clipboard, true));
}

TEST(ReencryptionClock, FiresEveryPeriodAndKeepsCountingWhenOff)
{
    ReencryptionTriggers t = From({});
    ReencryptionClock clock;
    QList<int> fired;
    for (int tick = 1; tick <= 400; ++tick)
        if (clock.Tick(t, true))
            fired.append(tick);
    EXPECT_EQ(fired, (QList<int>{180, 360}));

    // Without entries the counter still returns to 0 at the period.
    clock.Reset();
    for (int tick = 0; tick < 180; ++tick)
        EXPECT_FALSE(clock.Tick(t, false));
    EXPECT_EQ(clock.Lab_cmin, 0);

    // Clock trigger off since start: the period stays 0 and the minutes keep growing.
    const ReencryptionTriggers off = From({{"NorvEncryptionClockEvent", "False"}});
    clock.Reset();
    for (int tick = 0; tick < 600; ++tick)
        EXPECT_FALSE(clock.Tick(off, true));
    EXPECT_EQ(clock.Lab_cmin, 10);
}
