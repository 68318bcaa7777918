/*
 * Moves card files between disk and memory. Reading opens the path without blocking, refuses
 * anything but a plain file or one over the bound, then reads into wiped memory and checks the
 * bound again as bytes arrive. Sealing builds the card text, checks its final size, derives the
 * key block and seals with CardContainer. Unsealing derives the key block, matches the cipher on
 * the check block, and decrypts and parses the body in place. CryptoError is caught and every step
 * reports through a CardOutcome.
 */
#include "card/cardfile.h"

#include "foundation/atomicfile.h"

#include "card/cardtext.h"
#include "crypto/cryptoerror.h"
#include "crypto/tdcp_blockcipher.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

CardOutcome Outcome(CardResult result, const QString& detail, FileCause cause = FileCause::None)
{
    CardOutcome o;
    o.result = result;
    o.detail = detail;
    o.cause = cause;
    return o;
}

// Opens a card for reading, refusing before any byte is read what cannot be a card: anything
// but a plain file (a FIFO would block the program, a device never ends, a folder has no bytes)
// and a file larger than any card. Empty when the file is open, else why not.
QString OpenCardForReading(const QString& path, QFile& file, FileCause& cause)
{
    // Not blocking, so that opening a FIFO returns at once; the flag is dropped once it is known
    // to be a plain file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // errno is read at once, before any other call can change it.
    if (fd < 0) {
        cause = FileCauses::FromErrno(errno);
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    struct stat info {};
    QString refused;
    if (::fstat(fd, &info) != 0) {
        cause = FileCauses::FromErrno(errno);
        refused = QString::fromLocal8Bit(std::strerror(errno));
    } else if (!S_ISREG(info.st_mode)) {
        cause = FileCause::NotRegularFile;
        refused = QStringLiteral("Not a card file: not a plain file");
    } else if (const CardOutcome size = CardFile::CheckSize(info.st_size, CardResult::CannotOpenFile); !size.ok()) {
        cause = size.cause;
        refused = size.detail;
    } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        cause = FileCauses::FromErrno(errno);
        refused = QString::fromLocal8Bit(std::strerror(errno));
    }
    // On success the QFile owns the descriptor (AutoCloseHandle); on any refusal it is closed
    // here.
    if (!refused.isEmpty() || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        // A refusal's own text comes first; otherwise QFile's error explains the failed open.
        return refused.isEmpty() ? file.errorString() : refused;
    }
    return {};
}

} // namespace

CardOutcome CardFile::CheckSize(qint64 fileBytes, CardResult refusal)
{
    // Exactly 268435456 bytes passes and one more is refused; the message shows 256 via the shift
    // by 20.
    if (fileBytes <= kMaxCardBytes)
        return {};
    return Outcome(refusal, QStringLiteral("A card file is never larger than %1 MB").arg(kMaxCardBytes >> 20),
                   FileCause::TooLarge);
}

CardOutcome CardFile::ReadFile(const QString& path, FilledBytes& out)
{
    QFile file;
    // Other remains only when QFile's open fails, the one refusal that sets no cause.
    FileCause cause = FileCause::Other;
    if (const QString refused = OpenCardForReading(path, file, cause); !refused.isEmpty())
        return Outcome(CardResult::CannotOpenFile, refused, cause);
    // Straight into wiped memory (not zeroed first: the read fills it): the body is
    // decrypted where it lies.
    FilledBytes bytes(static_cast<std::size_t>(std::max<qint64>(file.size(), 0)));
    // An empty file skips the read and counts 0 bytes.
    const qint64 got =
        bytes.empty() ? 0 : file.read(reinterpret_cast<char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    if (got < 0)
        return Outcome(CardResult::CannotOpenFile, file.errorString());
    // The file may have shrunk since its size was taken, so only the bytes read are kept.
    bytes.resize(static_cast<std::size_t>(got));
    // Whatever lies past the size first seen (a file still growing), up to the bound, a piece
    // at a time: asking for the bound in one read reserves that much memory at every open.
    QByteArray rest;
    char piece[16384];
    for (;;) {
        const qint64 n = file.read(piece, sizeof piece);
        if (n < 0)
            return Outcome(CardResult::CannotOpenFile, file.errorString());
        if (n == 0)
            break;
        rest.append(piece, n);
        // The bound counts both parts: with 268435400 bytes read first, any piece that takes the
        // total past 268435456 refuses the file.
        if (CardOutcome size = CheckSize(got + rest.size(), CardResult::CannotOpenFile); !size.ok())
            return size;
    }
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    SecureWipe(rest);
    // out is written only on success; every failure leaves it as it was.
    out = std::move(bytes);
    return {};
}

CardOutcome CardFile::SealCard(const CardModel& card, int cipherNumber, SessionKeys& keys,
                               const CardCiphers& ciphers, int keyRounds, SecureBytes& out)
{
    SecureBytes master;
    try {
        master = keys.UnwrapMasterPassphrase();
    } catch (const CryptoError& e) {
        return Outcome(CardResult::CannotPerform, QString::fromLatin1(e.what()));
    }
    // The session key written into the card text is the one keys currently holds.
    return SealCard(card, keys.WrappedSessionKey, master, cipherNumber, ciphers, keyRounds, out);
}

// Here masterPassphrase is already the passphrase; DeriveKeyBlock, by contrast, builds it from the
// raw master key.
CardOutcome CardFile::SealCard(const CardModel& card, const QString& wrappedSessionKey, ByteView masterPassphrase,
                               int cipherNumber, const CardCiphers& ciphers, int keyRounds, SecureBytes& out)
{
    SecureBytes text;
    QString error;
    if (!CardText::BuildCardPlaintext(card, wrappedSessionKey, text, &error))
        return Outcome(CardResult::CannotPerform, error);
    // Nothing is written that the reader would refuse.
    if (CardOutcome size = CheckSize(CardContainer::kCheckBlockSize + static_cast<qint64>(text.size()),
                                     CardResult::CannotPerform);
        !size.ok())
        return size;
    try {
        const SecureBytes keyBlock = CardContainer::DeriveCardKey(ciphers.Lbr1, masterPassphrase, keyRounds);
        out = CardContainer::Seal(ciphers, cipherNumber, keyBlock, std::move(text));
    } catch (const CryptoError& e) {
        return Outcome(CardResult::CannotPerform, QString::fromLatin1(e.what()));
    }
    return {};
}

bool CardFile::WriteFileAtomically(const QString& path, ByteView bytes, QString* error, FileCause* cause)
{
    // Null error and cause pointers are passed on as they are.
    return AtomicFile::Write(path, reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()),
                             AtomicFile::Access::Private, error, cause);
}

CardOutcome CardFile::UnsealCard(ByteView file, ByteView masterKey, const CardCiphers& ciphers, int keyRounds,
                                 CardModel& out, QString& wrappedSessionKey, int& cipherNumber)
{
    SecureBytes keyBlock;
    if (CardOutcome derived = DeriveKeyBlock(masterKey, ciphers, keyRounds, keyBlock); !derived.ok())
        return derived;
    // Decryption works in place, and the caller's bytes are read-only, so they are copied into
    // wiped memory first.
    SecureBytes copy(file.begin(), file.end());
    return UnsealCardInPlace(copy, keyBlock, ciphers, out, wrappedSessionKey, cipherNumber);
}

CardOutcome CardFile::DeriveKeyBlock(ByteView masterKey, const CardCiphers& ciphers, int keyRounds,
                                     SecureBytes& keyBlock)
{
    try {
        keyBlock = CardContainer::DeriveCardKey(ciphers.Lbr1, CardContainer::MasterPassphrase(masterKey), keyRounds);
    } catch (const CryptoError& e) {
        // A derivation failure carries no cause, since no file is involved yet.
        return Outcome(CardResult::CannotOpenFile, QString::fromLatin1(e.what()));
    }
    return {};
}

CardOutcome CardFile::UnsealCardInPlace(std::span<std::uint8_t> file, ByteView keyBlock, const CardCiphers& ciphers,
                                        CardModel& out, QString& wrappedSessionKey, int& cipherNumber)
{
    // Exactly 32 bytes passes this check and leaves an empty body for the parser to judge.
    if (file.size() < CardContainer::kCheckBlockSize)
        return Outcome(CardResult::CannotOpenFile, QStringLiteral("The file is too short to be a card"),
                       FileCause::Damaged);
    const std::span<std::uint8_t> body = file.subspan(CardContainer::kCheckBlockSize);
    int number = -1;
    try {
        number = CardContainer::MatchCardCipher(ciphers, keyBlock, file.first(CardContainer::kCheckBlockSize));
        // A wrong key and a file that is not a card look the same here, so both are reported as a
        // mismatch.
        if (number < 0)
            return Outcome(CardResult::PasswordMismatch, QStringLiteral("No cipher matches the check block"));
        // The matched cipher is still keyed, with its chain restarted by MakeCheckBlock.
        CardContainer::DecryptCardText(ciphers.ByNumber(number), body);
    } catch (const CryptoError& e) {
        return Outcome(CardResult::CannotOpenFile, QString::fromLatin1(e.what()), FileCause::Damaged);
    }
    QString error;
    CardOutcome o;
    // A card that parses but breaks a writer's rule still returns Ok, with the finding kept in
    // o.damage.
    if (!CardText::ParseCardPlaintext(body, out, wrappedSessionKey, &error, &o.damage))
        return Outcome(CardResult::CannotOpenFile, error, FileCause::Damaged);
    // cipherNumber is set only once parsing succeeds.
    cipherNumber = number;
    return o;
}
