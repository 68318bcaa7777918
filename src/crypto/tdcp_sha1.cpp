/*
 * Wraps a Botan SHA-1 hash in a start, feed, finish cycle. started_ gates feeding and finishing,
 * and every finish or wipe clears the hash and returns to the unstarted state.
 */
#include "crypto/tdcp_sha1.h"

#include "crypto/cryptoerror.h"

#include <botan/hash.h>

TDCP_sha1::TDCP_sha1() : hash_(Botan::HashFunction::create_or_throw("SHA-1")) {}

TDCP_sha1::~TDCP_sha1()
{
    if (started_)
        WipeState();
}

void TDCP_sha1::StartDigest()
{
    // Clearing first discards any half-fed message, so calling StartDigest again restarts from
    // empty input.
    WipeState();
    started_ = true;
}

void TDCP_sha1::WipeState()
{
    hash_->clear();
    started_ = false;
}

void TDCP_sha1::FeedBytes(const void* data, std::size_t length)
{
    if (!started_)
        throw CryptoError("SHA1: Not initialized");
    hash_->update(static_cast<const std::uint8_t*>(data), length);
}

void TDCP_sha1::FeedText(ByteView text)
{
    FeedBytes(text.data(), text.size());
}

void TDCP_sha1::FinishDigest(std::uint8_t* out20)
{
    if (!started_)
        throw CryptoError("SHA1: Not initialized");
    hash_->final(out20);
    WipeState();
}
