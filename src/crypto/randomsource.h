#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Source of random bytes for keys, generated passwords, grids and decoys.
// The program uses the system CSPRNG (System()); what needs a source it can be given takes one
// (a cipher component, a protected field, the generator), so tests hand their own to that
// object alone. Nothing replaces the source of the whole process.
class RandomSource {
public:
    virtual ~RandomSource() = default;

    // Throws CryptoError when the source cannot give random bytes.
    virtual void Fill(std::uint8_t* out, std::size_t count) = 0;

    // Uniform value in [0, n); n must be above 0. Rejection sampling, so no modulo bias.
    std::uint32_t Below(std::uint32_t n);
    std::uint8_t Byte();

    // The operating system's source, one for the process.
    static RandomSource& System();
};

// The operating system's CSPRNG (getrandom), through Botan.
class SystemRandomSource final : public RandomSource {
public:
    void Fill(std::uint8_t* out, std::size_t count) override;
};
