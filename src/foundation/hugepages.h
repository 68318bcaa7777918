#pragma once

#include <cstddef>

// Large buffers filled right after they are made (a card file read, a card's text built or
// parsed) pay one page fault per 4 KiB page on first touch: on every open in a fresh process,
// and on every open of a card too large for the allocator to keep at hand. Faults are dear
// (more so in a virtual machine); this lays such a buffer in 2 MiB pages where the system
// offers them and faults it in with one call.
class HugePages {
public:
    // Buffers smaller than this are left as they are.
    static constexpr std::size_t kWorthIt = std::size_t(256) << 10;
    // The size of a large page.
    static constexpr std::size_t kHugePage = std::size_t(2) << 20;

    // Memory of its own for a large buffer (bytes >= kHugePage): mapped apart from the
    // allocator, starting on a large page and laid in large pages where the system offers them;
    // faulted in at once when it is to be written whole (`whole`), else a large page at a time
    // as it is touched. Unmap gives it back to the system at once, whichever thread made it
    // (the allocator would keep a worker's memory in that worker's arena). Nothing when the
    // system refuses.
    static void* Map(std::size_t bytes, bool whole = true) noexcept;
    static void Unmap(void* p, std::size_t bytes) noexcept;

    // For a buffer about to be written whole: advises 2 MiB pages for the whole 2 MiB pages
    // inside [p, p + bytes) and faults the range in at once. Pages already touched stay as they
    // are. Does nothing for a small buffer or where the system does not offer it; never fails.
    static void Prepare(void* p, std::size_t bytes) noexcept;

    // Gives the whole pages inside [p, p + bytes) back to the system a step of kGiveBackStep at
    // a time; the buffer stays the caller's, its bytes reading as zero afterwards. A thread that
    // frees a buffer of tens of megabytes in one call keeps the process's memory map busy while
    // the system takes the pages back, and a thread that maps or unmaps memory meanwhile (the
    // GUI thread, when a window's buffer comes or goes) waits for all of it; given back in
    // steps first, that wait is one step's, and the free itself takes back nothing. For a worker
    // about to free a large buffer; does nothing for a small one.
    static constexpr std::size_t kGiveBackStep = std::size_t(1) << 20;
    static void GiveBackInSteps(void* p, std::size_t bytes) noexcept;
};
