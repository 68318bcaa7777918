#include "foundation/hugepages.h"

#include <cstdint>

#include <sys/mman.h>

#if defined(__linux__) && !defined(MADV_POPULATE_WRITE)
#define MADV_POPULATE_WRITE 23 // Linux 5.14; an older kernel refuses it and nothing happens
#endif

void HugePages::Prepare(void* p, std::size_t bytes) noexcept
{
    if (!p || bytes < kWorthIt)
        return;
#if defined(__linux__)
    constexpr std::uintptr_t kPage = 4096;
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t end = start + bytes;
    const std::uintptr_t firstHuge = (start + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t lastHuge = end & ~(kHuge - 1);
    if (lastHuge > firstHuge)
        (void)::madvise(reinterpret_cast<void*>(firstHuge), lastHuge - firstHuge, MADV_HUGEPAGE);
    // Whole pages only: the partial pages at the ends may hold the allocator's own words.
    const std::uintptr_t first = (start + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t last = end & ~(kPage - 1);
    if (last > first)
        (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#endif
}
