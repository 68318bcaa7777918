#pragma once

#include "crypto/securebytes.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

namespace Botan { class HashFunction; }

using Sha1Digest = std::array<std::uint8_t, 20>;

// Streaming SHA-1: StartDigest, FeedBytes/FeedText any number of times, FinishDigest.
// Feeding or finishing when not started raises CryptoError "SHA1: Not initialized".
class TDCP_sha1 {
public:
    TDCP_sha1();
    ~TDCP_sha1();
    QString Algorithm() const { return QStringLiteral("SHA1"); }
    int HashSize() const { return 160; }
    bool Started() const { return started_; }

    void StartDigest();
    void WipeState();
    void FeedBytes(const void* data, std::size_t length);
    void FeedText(ByteView text);
    void FinishDigest(std::uint8_t* out20);

private:
    bool started_ = false;
    std::unique_ptr<Botan::HashFunction> hash_;
};
