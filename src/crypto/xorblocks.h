#pragma once

// XOR helpers for the chaining modes. A block is XORed with one 16-byte (or 8-byte) load and
// store, so the block cipher's next load of it is served straight from the store; a byte-wise
// XOR there would stall every block of a serial CBC chain.

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xorblocks {

// out = a ^ b over 16 bytes; out may equal a or b.
inline void Xor16(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b)
{
#if defined(__SSE2__)
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_xor_si128(x, y));
#else
    std::uint64_t x[2], y[2];
    std::memcpy(x, a, 16);
    std::memcpy(y, b, 16);
    x[0] ^= y[0];
    x[1] ^= y[1];
    std::memcpy(out, x, 16);
#endif
}

// out = a ^ b over 8 bytes; out may equal a or b.
inline void Xor8(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b)
{
    std::uint64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    x ^= y;
    std::memcpy(out, &x, 8);
}

// One block of 8 or 16 bytes.
inline void XorBlock(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b, std::size_t blockSize)
{
    if (blockSize == 16)
        Xor16(out, a, b);
    else
        Xor8(out, a, b);
}

// out = a ^ b over any length; out may equal a or b (not partially overlap them).
inline void XorBytes(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b, std::size_t size)
{
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16)
        Xor16(out + i, a + i, b + i);
    for (; i < size; ++i)
        out[i] = static_cast<std::uint8_t>(a[i] ^ b[i]);
}

} // namespace xorblocks
