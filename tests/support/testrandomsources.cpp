/*
 * Supplies a reproducible byte stream, and a wrapper that throws after a set number of good fills.
 */
#include "support/testrandomsources.h"

#include "crypto/cryptoerror.h"

void SeededRandomSource::Fill(std::uint8_t* out, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        state_ += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
        // Each byte advances the state once and keeps the low 8 bits.
        out[i] = static_cast<std::uint8_t>(z);
    }
}

void FailingRandomSource::Fill(std::uint8_t* out, std::size_t count)
{
    // With goodFills 2, fills one and two pass (2→1, 1→0), then every later fill throws.
    if (left_-- <= 0)
        throw CryptoError("random source failed");
    inner_.Fill(out, count);
}
