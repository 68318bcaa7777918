#include "signatureverifier.h"

#include <botan/ed25519.h>
#include <botan/pubkey.h>

#include <exception>

bool SignatureVerifier::Verify(const QByteArray& data, const QByteArray& signature,
                               const std::vector<std::uint8_t>& publicKey, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (publicKey.size() != 32)
        return fail(QStringLiteral("the verification key is not a 32-byte Ed25519 key"));
    if (signature.size() != 64)
        return fail(QStringLiteral("the signature is not 64 bytes long"));
    try {
        const Botan::Ed25519_PublicKey key(publicKey.data(), publicKey.size());
        Botan::PK_Verifier verifier(key, "Pure");
        const bool valid =
            verifier.verify_message(reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<std::size_t>(data.size()),
                                    reinterpret_cast<const std::uint8_t*>(signature.constData()),
                                    static_cast<std::size_t>(signature.size()));
        if (!valid)
            return fail(QStringLiteral("the signature does not match the package"));
        return true;
    } catch (const std::exception& e) {
        return fail(QStringLiteral("signature check failed: %1").arg(QString::fromLocal8Bit(e.what())));
    }
}
