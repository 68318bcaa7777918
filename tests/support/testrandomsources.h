#pragma once

#include "crypto/randomsource.h"

#include <cstdint>

// The random sources of the tests and benchmarks, never linked into the program.

// Reproducible stream for tests and benchmarks (splitmix64); never used for real secrets, and
// never linked into the program.
class SeededRandomSource final : public RandomSource {
public:
    explicit SeededRandomSource(std::uint64_t seed) : state_(seed) {}
    void Fill(std::uint8_t* out, std::size_t count) override;

private:
    std::uint64_t state_;
};

// A source that gives goodFills fills of a seeded stream and then throws CryptoError at every
// fill, to break key making or encryption in the middle.
class FailingRandomSource final : public RandomSource {
public:
    explicit FailingRandomSource(int goodFills = 0) : left_(goodFills) {}
    void Fill(std::uint8_t* out, std::size_t count) override;

private:
    int left_;
    SeededRandomSource inner_{3};
};
