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

    // For a buffer about to be written whole: advises 2 MiB pages for the whole 2 MiB pages
    // inside [p, p + bytes) and faults the range in at once. Pages already touched stay as they
    // are. Does nothing for a small buffer or where the system does not offer it; never fails.
    static void Prepare(void* p, std::size_t bytes) noexcept;
};
