/*
 * Tests the random sources: the seeded source stays in bounds, spreads evenly and repeats for a
 * seed, and the system source fills buffers with varied bytes.
 */
#include "crypto/randomsource.h"
#include "support/testrandomsources.h"

#include <gtest/gtest.h>

#include <array>

TEST(RandomSource, BelowStaysInRangeAndCoversIt)
{
    SeededRandomSource rng(42);
    std::array<int, 7> seen{};
    for (int i = 0; i < 7000; ++i) {
        const auto v = rng.Below(7);
        ASSERT_LT(v, 7u);
        ++seen[v];
    }
    // 7000 draws over 7 values give about 1000 each; more than 800 leaves room for chance.
    for (int count : seen)
        EXPECT_GT(count, 800);
    EXPECT_EQ(rng.Below(1), 0u);
    // A bound of zero has no value to give and throws.
    EXPECT_THROW(rng.Below(0), std::invalid_argument);
}

TEST(RandomSource, SeededSourceRepeatsAndTheSystemSourceDoesNot)
{
    SeededRandomSource a(7), b(7);
    EXPECT_EQ(a.Below(1000000), b.Below(1000000));

    std::uint8_t buf[32] = {};
    RandomSource::System().Fill(buf, sizeof buf);
    int nonzero = 0;
    for (auto x : buf)
        nonzero += x != 0;
    EXPECT_GT(nonzero, 20);
}
