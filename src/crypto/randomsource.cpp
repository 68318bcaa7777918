/*
 * Below turns bytes from the virtual Fill into uniform values, and Byte draws a single byte.
 * System hands out one function-static source backed by Botan, whose Fill turns Botan failures
 * into CryptoError.
 */
#include "crypto/randomsource.h"

#include "crypto/cryptoerror.h"

#include <botan/exceptn.h>
#include <botan/system_rng.h>

#include <stdexcept>

std::uint32_t RandomSource::Below(std::uint32_t n)
{
    if (n == 0)
        throw std::invalid_argument("RandomSource::Below: n must be above 0");
    // Largest multiple of n that fits in 2^32; values at or above it are drawn again.
    const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % n);
    for (;;) {
        std::uint8_t b[4];
        Fill(b, sizeof b);
        // The four bytes are read little-endian into a value in [0, 2^32).
        const std::uint64_t v = std::uint64_t{b[0]} | std::uint64_t{b[1]} << 8 | std::uint64_t{b[2]} << 16
                              | std::uint64_t{b[3]} << 24;
        if (v < limit)
            return static_cast<std::uint32_t>(v % n);
    }
}

std::uint8_t RandomSource::Byte()
{
    std::uint8_t b = 0;
    Fill(&b, 1);
    return b;
}

RandomSource& RandomSource::System()
{
    // A function-local static is built on the first call, thread-safely, and the same object is
    // returned to every caller.
    static SystemRandomSource system;
    return system;
}

void SystemRandomSource::Fill(std::uint8_t* out, std::size_t count)
{
    try {
        Botan::system_rng().randomize(out, count);
    } catch (const Botan::Exception& e) {
        throw CryptoError(std::string("System random source failed: ") + e.what());
    }
}
