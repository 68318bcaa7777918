#include "card/cardfile.h"

#include "foundation/atomicfile.h"

#include "card/cardtext.h"
#include "crypto/cryptoerror.h"
#include "crypto/tdcp_blockcipher.h"

namespace {

CardOutcome Outcome(CardResult result, const QString& detail)
{
    CardOutcome o;
    o.result = result;
    o.detail = detail;
    return o;
}

} // namespace

CardOutcome CardFile::SealCard(const CardModel& card, int cipherNumber, SessionKeys& keys,
                               const CardCiphers& ciphers, int keyRounds, SecureBytes& out)
{
    SecureBytes master;
    try {
        master = keys.UnwrapMasterPassphrase();
    } catch (const CryptoError& e) {
        return Outcome(CardResult::CannotPerform, QString::fromLatin1(e.what()));
    }
    return SealCard(card, keys.WrappedSessionKey, master, cipherNumber, ciphers, keyRounds, out);
}

CardOutcome CardFile::SealCard(const CardModel& card, const QString& wrappedSessionKey, ByteView masterPassphrase,
                               int cipherNumber, const CardCiphers& ciphers, int keyRounds, SecureBytes& out)
{
    SecureBytes text;
    QString error;
    if (!CardText::BuildCardPlaintext(card, wrappedSessionKey, text, &error))
        return Outcome(CardResult::CannotPerform, error);
    try {
        const SecureBytes keyBlock = CardContainer::DeriveCardKey(ciphers.Lbr1, masterPassphrase, keyRounds);
        out = CardContainer::Seal(ciphers, cipherNumber, keyBlock, std::move(text));
    } catch (const CryptoError& e) {
        return Outcome(CardResult::CannotPerform, QString::fromLatin1(e.what()));
    }
    return {};
}

bool CardFile::WriteFileAtomically(const QString& path, ByteView bytes, QString* error)
{
    return AtomicFile::Write(path, reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()),
                             AtomicFile::Access::Private, error);
}

CardOutcome CardFile::UnsealCard(ByteView file, ByteView masterKey, const CardCiphers& ciphers, int keyRounds,
                                 CardModel& out, QString& wrappedSessionKey, int& cipherNumber)
{
    SecureBytes copy(file.begin(), file.end());
    return UnsealCardInPlace(copy, masterKey, ciphers, keyRounds, out, wrappedSessionKey, cipherNumber);
}

CardOutcome CardFile::UnsealCardInPlace(std::span<std::uint8_t> file, ByteView masterKey, const CardCiphers& ciphers,
                                        int keyRounds, CardModel& out, QString& wrappedSessionKey, int& cipherNumber)
{
    if (file.size() < CardContainer::kCheckBlockSize)
        return Outcome(CardResult::CannotOpenFile, QStringLiteral("The file is too short to be a card"));
    const std::span<std::uint8_t> body = file.subspan(CardContainer::kCheckBlockSize);
    int number = -1;
    try {
        number = CardContainer::DetectCardCipher(ciphers, masterKey, file.first(CardContainer::kCheckBlockSize),
                                                 keyRounds);
        if (number < 0)
            return Outcome(CardResult::PasswordMismatch, QStringLiteral("No cipher matches the check block"));
        CardContainer::DecryptCardText(ciphers.ByNumber(number), body);
    } catch (const std::exception& e) {
        return Outcome(CardResult::CannotOpenFile, QString::fromLatin1(e.what()));
    }
    QString error;
    CardOutcome o;
    if (!CardText::ParseCardPlaintext(body, out, wrappedSessionKey, &error, &o.damage))
        return Outcome(CardResult::CannotOpenFile, error);
    cipherNumber = number;
    return o;
}
