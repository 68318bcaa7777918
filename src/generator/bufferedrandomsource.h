#pragma once

#include "crypto/randomsource.h"
#include "crypto/securebytes.h"

// Takes the bytes of another source a block at a time: a password costs hundreds of draws, and
// one system call per draw would make a click of 40 passwords take several frames. The block
// is wiped when it is used up and when the source goes.
class BufferedRandomSource final : public RandomSource {
public:
    static constexpr std::size_t kBlock = 4096;

    explicit BufferedRandomSource(RandomSource& source) : source_(source) {}

    void Fill(std::uint8_t* out, std::size_t count) override;

private:
    RandomSource& source_;
    SecureBytes block_ = SecureBytes(kBlock);
    std::size_t used_ = kBlock;
};
