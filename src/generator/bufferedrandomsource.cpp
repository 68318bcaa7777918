/*
 * Serves draws from a block that is refilled from the wrapped source only once all of it is given
 * out. used_ starts full, so the first call refills; each byte handed out is zeroed at once.
 */
#include "generator/bufferedrandomsource.h"

#include <algorithm>

void BufferedRandomSource::Fill(std::uint8_t* out, std::size_t count)
{
    while (count > 0) {
        if (used_ == block_.size()) {
            source_.Fill(block_.data(), block_.size());
            used_ = 0;
        }
        const std::size_t n = std::min(count, block_.size() - used_);
        std::copy_n(block_.data() + used_, n, out);
        std::fill_n(block_.data() + used_, n, std::uint8_t{0});
        used_ += n;
        out += n;
        count -= n;
    }
}
