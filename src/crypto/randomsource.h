#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Source of random bytes for keys, generated passwords, grids and decoys.
// The program uses the system CSPRNG; tests install a seeded source with SetDefault.
class RandomSource {
public:
    virtual ~RandomSource() = default;

    // Throws CryptoError when the source cannot give random bytes.
    virtual void Fill(std::uint8_t* out, std::size_t count) = 0;

    // Uniform value in [0, n); n must be above 0. Rejection sampling, so no modulo bias.
    std::uint32_t Below(std::uint32_t n);
    std::uint8_t Byte();

    // The process-wide source. Never null: the system source unless a test replaced it.
    static RandomSource& Default();
    // Installs a replacement (tests); nullptr goes back to the system source.
    static void SetDefault(std::shared_ptr<RandomSource> source);
};

// The operating system's CSPRNG (getrandom), through Botan.
class SystemRandomSource final : public RandomSource {
public:
    void Fill(std::uint8_t* out, std::size_t count) override;
};

// Reproducible stream for tests only (splitmix64); never used for real secrets.
class SeededRandomSource final : public RandomSource {
public:
    explicit SeededRandomSource(std::uint64_t seed) : state_(seed) {}
    void Fill(std::uint8_t* out, std::size_t count) override;

private:
    std::uint64_t state_;
};
