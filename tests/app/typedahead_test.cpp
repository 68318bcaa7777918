#include "app/typedahead.h"

#include <gtest/gtest.h>

namespace {

constexpr quint32 kS = 39;   // a key code
constexpr quint32 kN = 57;

// A box up at 1000: a key pressed before it (typed ahead, held from before it) does nothing
// there, nor its repeats, nor the releases between them, until it comes up; a key pressed after
// it answers; with no box nothing is held back.
TEST(TypedAhead, ABoxTakesOnlyTheKeysPressedOnceItWasUp)
{
    const struct {
        const char* what;
        quint32 pressedAt;
        bool dropped;
    } cases[] = {
        {"typed ahead", 900, true},
        {"pressed at the very time it came up", 1000, true},
        {"pressed after", 1001, false},
        {"made inside the program (no time)", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TypedAhead t;
        t.BoxUp(1000);
        EXPECT_EQ(t.DropPress(kS, c.pressedAt), c.dropped);
        // Its repeats come later on the clock and share its fate; so does the release between two
        // of them, and the release that lets it up.
        EXPECT_EQ(t.DropPress(kS, 1500), c.dropped);
        EXPECT_EQ(t.DropRelease(kS, /*stillDown=*/true), c.dropped);
        EXPECT_EQ(t.DropRelease(kS, /*stillDown=*/false), c.dropped);
        // A fresh press after it came up answers.
        EXPECT_FALSE(t.DropPress(kS, 2000));
        EXPECT_FALSE(t.DropRelease(kS, false));
    }
}

TEST(TypedAhead, AKeyPressedAheadStaysOutUntilItComesUpAndNoBoxForgetsIt)
{
    TypedAhead t;
    EXPECT_FALSE(t.DropPress(kS, 500)) << "no box in front";
    t.BoxUp(4000);
    EXPECT_TRUE(t.DropPress(kS, 3000));
    EXPECT_TRUE(t.DropPress(kS, 6000)) << "a repeat of the key pressed before the box was up";
    EXPECT_FALSE(t.DropPress(kN, 6000));
    t.NoBox();
    EXPECT_FALSE(t.DropPress(kS, 7000)) << "with no box, the keys down are the held keys' business";
    EXPECT_FALSE(t.Ahead(kS));
}

TEST(TypedAhead, TheWindowSystemsClockWrapsAround)
{
    EXPECT_TRUE(TypedAhead::Earlier(0xfffffff0u, 0x10u));
    EXPECT_FALSE(TypedAhead::Earlier(0x10u, 0xfffffff0u));
    TypedAhead t;
    t.BoxUp(0xfffffff0u);
    EXPECT_TRUE(t.DropPress(kS, 0xffffffe0u));
    EXPECT_FALSE(t.DropPress(kN, 0x20u));
}

} // namespace
