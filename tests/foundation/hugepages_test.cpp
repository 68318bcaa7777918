#include "foundation/hugepages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

// The pages of a large buffer given back before it is freed: the whole pages inside it read as
// zero and take writes again, and the bytes of the partial pages at its ends, which may share a
// page with the allocator's own words, are left as they were. A small buffer is left whole.
TEST(HugePages, GiveBackInStepsTouchesOnlyTheWholePagesInside)
{
    struct Case {
        std::size_t offset; // from a page's start
        std::size_t bytes;
    };
    for (const Case c : {Case{0, 3 * HugePages::kGiveBackStep}, Case{1, 3 * HugePages::kGiveBackStep + 5000},
                         Case{4095, HugePages::kGiveBackStep / 2 + 7}, Case{100, HugePages::kWorthIt - 1}}) {
        std::vector<std::uint8_t> storage(c.bytes + 2 * 4096);
        const auto base = reinterpret_cast<std::uintptr_t>(storage.data());
        std::uint8_t* buffer = storage.data() + ((4096 - base % 4096) % 4096) + c.offset;
        std::fill(storage.begin(), storage.end(), std::uint8_t{0xA5});

        HugePages::GiveBackInSteps(buffer, c.bytes);

        const auto at = reinterpret_cast<std::uintptr_t>(buffer);
        const std::uintptr_t first = (at + 4095) & ~std::uintptr_t{4095};
        const std::uintptr_t last = (at + c.bytes) & ~std::uintptr_t{4095};
        const bool small = c.bytes < HugePages::kWorthIt;
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < storage.size(); ++i) {
            const auto p = reinterpret_cast<std::uintptr_t>(storage.data() + i);
            const bool inside = !small && p >= first && p < last;
            wrong += storage[i] != (inside ? 0 : 0xA5);
        }
        EXPECT_EQ(wrong, 0u) << "offset " << c.offset << ", " << c.bytes << " bytes";
        buffer[c.bytes / 2] = 7;
        EXPECT_EQ(buffer[c.bytes / 2], 7);
    }
}
