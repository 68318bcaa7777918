#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// Checks the detached signature of an update package: 64 raw bytes of an Ed25519ph signature
// (the RFC 8032 variant over the SHA-512 digest of the whole package, so a file is verified
// piece by piece and never held whole in memory) made with the release key whose 32-byte public
// half is given.
class SignatureVerifier
{
public:
    static bool Verify(const QByteArray& data, const QByteArray& signature,
                       const std::vector<std::uint8_t>& publicKey, QString* error = nullptr);
    // The same over a file, read in pieces.
    static bool VerifyFile(const QString& path, const QByteArray& signature,
                           const std::vector<std::uint8_t>& publicKey, QString* error = nullptr);

    // The signature scheme of Botan's signer and verifier.
    static constexpr const char* Scheme = "Ed25519ph";
};
