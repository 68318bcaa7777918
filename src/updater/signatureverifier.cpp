/*
 * Checks an Ed25519ph signature either over bytes held in memory or over a file. Both entry points
 * share Check, which tests the key and signature sizes, builds a Botan verifier and then lets a
 * feed callback push the message into it. Any Botan exception is turned into an error text and
 * false.
 */
#include "signatureverifier.h"

#include <QFile>

#include <botan/ed25519.h>
#include <botan/pubkey.h>

#include <exception>
#include <functional>

namespace {

// The reason is stored only when the caller passed somewhere to put it. Returning false lets each
// failure path end in a single return.
bool Fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

// Feeds the message to a verifier through feed (false: the message could not be read).
bool Check(const QByteArray& signature, const std::vector<std::uint8_t>& publicKey, QString* error,
           const std::function<bool(Botan::PK_Verifier&, QString*)>& feed)
{
    if (publicKey.size() != 32)
        return Fail(error, QStringLiteral("the verification key is not a 32-byte Ed25519 key"));
    if (signature.size() != 64)
        return Fail(error, QStringLiteral("the signature is not 64 bytes long"));
    try {
        const Botan::Ed25519_PublicKey key(publicKey.data(), publicKey.size());
        Botan::PK_Verifier verifier(key, SignatureVerifier::Scheme);
        // The feed writes its own read error through error, and Check returns at once so that text
        // is not overwritten.
        if (!feed(verifier, error))
            return false;
        if (!verifier.check_signature(reinterpret_cast<const std::uint8_t*>(signature.constData()),
                                      static_cast<std::size_t>(signature.size())))
            return Fail(error, QStringLiteral("the signature does not match the package"));
        return true;
    } catch (const std::exception& e) {
        return Fail(error, QStringLiteral("signature check failed: %1").arg(QString::fromLocal8Bit(e.what())));
    }
}

} // namespace

bool SignatureVerifier::Verify(const QByteArray& data, const QByteArray& signature,
                               const std::vector<std::uint8_t>& publicKey, QString* error)
{
    return Check(signature, publicKey, error, [&data](Botan::PK_Verifier& verifier, QString*) {
        verifier.update(reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<std::size_t>(data.size()));
        return true;
    });
}

bool SignatureVerifier::VerifyFile(const QString& path, const QByteArray& signature,
                                   const std::vector<std::uint8_t>& publicKey, QString* error)
{
    return Check(signature, publicKey, error, [&path](Botan::PK_Verifier& verifier, QString* why) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return Fail(why, QStringLiteral("cannot read the package: %1").arg(file.errorString()));
        // The file goes in 64 KiB pieces. The prehashed scheme lets the verifier digest the
        // package incrementally, so memory use stays fixed whatever the file size.
        char buffer[65536];
        for (;;) {
            const qint64 n = file.read(buffer, sizeof buffer);
            if (n < 0)
                return Fail(why, QStringLiteral("cannot read the package: %1").arg(file.errorString()));
            // End of file: only now does Check go on to compare the signature.
            if (n == 0)
                return true;
            verifier.update(reinterpret_cast<const std::uint8_t*>(buffer), static_cast<std::size_t>(n));
        }
    });
}
