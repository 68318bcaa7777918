/*
 * Lays large buffers on 2 MiB pages and faults them in with one call where Linux offers it, and
 * hands their pages back to the system in 1 MiB steps. Map makes an aligned private mapping of its
 * own, which Unmap releases with the same rounding. Prepare and GiveBackInSteps work on buffers
 * the caller already holds, touching only the whole pages inside them.
 */
#include "foundation/hugepages.h"

#include <algorithm>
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
    // Rounds start up and end down to 2 MiB. For example, start 0x201000 with 5 MiB gives end
    // 0x701000, firstHuge 0x400000 and lastHuge 0x600000, so one large page is advised.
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

void* HugePages::Map(std::size_t bytes, bool whole) noexcept
{
    if (bytes == 0)
        return nullptr;
    // Mapped with a large page's room to spare, then trimmed to start on one.
    const std::size_t size = (bytes + 4095) & ~std::size_t{4095};
    // Asks for one large page more than needed, so that a 2 MiB boundary with size bytes after it
    // lies inside the mapping. For example, raw 0x101000 and size 3 MiB give aligned 0x200000, and
    // a head of 0xFF000 and a tail of 0x101000 are unmapped.
    void* raw = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(std::uintptr_t{kHugePage} - 1);
    if (aligned > start)
        (void)::munmap(raw, aligned - start);
    const std::uintptr_t tail = aligned + size;
    const std::uintptr_t end = start + size + kHugePage;
    if (end > tail)
        (void)::munmap(reinterpret_cast<void*>(tail), end - tail);
    void* p = reinterpret_cast<void*>(aligned);
    if (whole)
        Prepare(p, size);
#if defined(MADV_HUGEPAGE)
    else if (size >= kHugePage)
        (void)::madvise(p, size & ~(kHugePage - 1), MADV_HUGEPAGE);
#endif
    return p;
}

void HugePages::Unmap(void* p, std::size_t bytes) noexcept
{
    // Rounds bytes the way Map does, so the caller must pass the same byte count it gave Map.
    if (p && bytes)
        (void)::munmap(p, (bytes + 4095) & ~std::size_t{4095});
}

void HugePages::GiveBackInSteps(void* p, std::size_t bytes) noexcept
{
    if (!p || bytes < kWorthIt)
        return;
#if defined(__linux__)
    constexpr std::uintptr_t kPage = 4096;
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    // Whole pages only: the partial pages at the ends may hold the allocator's own words.
    const std::uintptr_t first = (start + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t last = (start + bytes) & ~(kPage - 1);
    // min trims the last step. For example, 2.5 MiB of whole pages gives calls of 1 MiB, 1 MiB and
    // 0.5 MiB.
    for (std::uintptr_t at = first; at < last; at += kGiveBackStep)
        (void)::madvise(reinterpret_cast<void*>(at), std::min<std::uintptr_t>(kGiveBackStep, last - at), MADV_DONTNEED);
#endif
}
