#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// Checks the detached signature of an update package: 64 raw bytes of an Ed25519 signature
// (pure, over the whole package) made with the release key whose 32-byte public half is given.
class SignatureVerifier
{
public:
    static bool Verify(const QByteArray& data, const QByteArray& signature,
                       const std::vector<std::uint8_t>& publicKey, QString* error = nullptr);
};
