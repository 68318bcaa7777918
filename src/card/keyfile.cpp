/*
 * Builds and opens key files: a password line set among decoy lines is encrypted under a
 * passphrase of the file secret and the path, then wrapped in the card container with a check
 * block derived from the path alone. SealKeyFile and UnsealKeyFile do the cryptography in memory,
 * while WriteKeyFile and ReadKeyFile add the disk step and the name and size checks. The two
 * shared ciphers are re-keyed by each call, so KeyWordList must run right before Lbrd_ encrypts or
 * decrypts, and rijndael1_ is wiped on every rejected file.
 */
#include "card/keyfile.h"

#include "card/cardcontainer.h"
#include "crypto/cryptoerror.h"
#include "crypto/tdcp_blockcipher.h"
#include "crypto/tdcp_sha1.h"
#include "crypto/tlbrijndael.h"
#include "crypto/tlbsha1.h"
#include "foundation/atomicfile.h"
#include "foundation/boundedread.h"
#include "foundation/cp1252codec.h"

#include <QFile>

#include <algorithm>

namespace {

// Every line, the last included, ends in CR LF, which is one of the endings LineOf accepts.
void AppendLine(SecureBytes& text, ByteView line)
{
    text.insert(text.end(), line.begin(), line.end());
    text.push_back('\r');
    text.push_back('\n');
}

// Line n of text (CR, LF or CR LF ends a line), copied into wiped memory; empty when the
// text has fewer lines.
SecureBytes LineOf(const SecureBytes& text, int n)
{
    std::size_t at = 0;
    for (int line = 0; at < text.size(); ++line) {
        std::size_t end = at;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        if (line == n)
            return SecureBytes(text.begin() + static_cast<std::ptrdiff_t>(at), text.begin() + static_cast<std::ptrdiff_t>(end));
        // CR LF is one line end, not two, so the line numbers do not shift on text written by
        // AppendLine.
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        at = end + 1;
    }
    return {};
}

} // namespace

KeyFile::KeyFile(TLbRijndael& Lbrd, TDCP_blockcipher& rijndael1, ByteView fileSecret)
    : Lbrd_(Lbrd), rijndael1_(rijndael1), fileSecret_(ToSecure(fileSecret))
{
}

QByteArray KeyFile::PathBytes(const QString& path)
{
    // Reading and writing the same path give the same bytes, so the derived keys agree; a path
    // outside Windows-1252 still yields key material.
    return Cp1252Codec::CanEncode(path) ? Cp1252Codec::Encode(path) : path.toUtf8();
}

bool KeyFile::HasKeyFileName(const QString& path)
{
    // The match is case-sensitive and needs no dot, so "a.SRD" is ignored while "xsrd" is handled.
    return path.endsWith(QStringLiteral("srd"), Qt::CaseSensitive);
}

SecureBytes KeyFile::DeriveKeyFileKey(const QString& path)
{
    const QByteArray f = PathBytes(path);
    const QByteArray h = HexDigest(AsBytes(f)).toLatin1();
    // The SHA-1 digest overwrites only the leading bytes of this block; the rest keeps 0xFF.
    SecureBytes keyBlock(CardContainer::kCheckBlockSize, 0xFF);
    TDCP_sha1 sha;
    sha.StartDigest();
    sha.FeedText(AsBytes(h));
    sha.FeedText(AsBytes(f));
    sha.FeedText(AsBytes(h));
    sha.FinishDigest(keyBlock.data());
    return keyBlock;
}

void KeyFile::KeyWordList(const QByteArray& pathBytes)
{
    const QByteArray h = HexDigest(AsBytes(pathBytes)).toLatin1();
    // The passphrase is the file secret, then the path's hex digest, then the path, all held in
    // wiped memory.
    SecureBytes passphrase = fileSecret_;
    passphrase.insert(passphrase.end(), h.begin(), h.end());
    passphrase.insert(passphrase.end(), pathBytes.begin(), pathBytes.end());
    Lbrd_.KeyFromPassphrase(passphrase);
}

SecureBytes KeyFile::SealKeyFile(const QString& path, ByteView password, const QList<QByteArray>& decoysBefore,
                                 const QList<QByteArray>& decoysAfter)
{
    SecureBytes words;
    for (const QByteArray& w : decoysBefore)
        AppendLine(words, AsBytes(w));
    AppendLine(words, password);
    for (const QByteArray& w : decoysAfter)
        AppendLine(words, AsBytes(w));

    KeyWordList(PathBytes(path));
    const QByteArray text = Lbrd_.EncryptText(words).toLatin1();
    // The container body is encrypted with the same rijndael1_ right after the check block is
    // made, so these steps must keep this order.
    const CardContainer::CheckBlock check = CardContainer::MakeCheckBlock(rijndael1_, DeriveKeyFileKey(path));
    SecureBytes file(check.begin(), check.end());
    file.insert(file.end(), text.begin(), text.end());
    CardContainer::EncryptCardBody(rijndael1_, std::span<std::uint8_t>(file).subspan(CardContainer::kCheckBlockSize));
    return file;
}

KeyFileResult KeyFile::UnsealKeyFile(const QString& path, ByteView file, SecureBytes& key)
{
    // The key is cleared first, so every early return leaves it empty.
    key.clear();
    if (file.size() < CardContainer::kCheckBlockSize)
        return KeyFileResult::NotAccepted;
    try {
        const CardContainer::CheckBlock expected = CardContainer::MakeCheckBlock(rijndael1_, DeriveKeyFileKey(path));
        // Every byte is compared before the verdict, rather than stopping at the first difference.
        std::uint8_t diff = 0;
        for (std::size_t i = 0; i < CardContainer::kCheckBlockSize; ++i)
            diff |= static_cast<std::uint8_t>(expected[i] ^ file[i]);
        if (diff != 0) {
            rijndael1_.WipeKey();
            return KeyFileResult::NotAccepted;
        }
        QByteArray body(reinterpret_cast<const char*>(file.data() + CardContainer::kCheckBlockSize),
                        static_cast<qsizetype>(file.size() - CardContainer::kCheckBlockSize));
        CardContainer::DecryptCardBody(
            rijndael1_, {reinterpret_cast<std::uint8_t*>(body.data()), static_cast<std::size_t>(body.size())});
        KeyWordList(PathBytes(path));
        const SecureBytes words = Lbrd_.DecryptText(QString::fromLatin1(body));
        // If the decrypted list has fewer than 21 lines, the key stays empty and the result is
        // still Ok.
        key = LineOf(words, kKeyLine);
    } catch (const CryptoError&) {
        // A body that fails to decrypt is reported the same way as a check block that does not
        // match.
        rijndael1_.WipeKey();
        key.clear();
        return KeyFileResult::NotAccepted;
    }
    return KeyFileResult::Ok;
}

KeyFileResult KeyFile::WriteKeyFile(const QString& path, ByteView password, const QList<QByteArray>& decoysBefore,
                                    const QList<QByteArray>& decoysAfter, QString* error)
{
    // A line end inside the password would move it off its line.
    if (std::find_if(password.begin(), password.end(), [](std::uint8_t b) { return b == '\r' || b == '\n'; })
        != password.end())
        return KeyFileResult::CannotPerform;
    SecureBytes bytes;
    try {
        // Sealing finishes before anything is written, so a CryptoError leaves any existing file
        // at path untouched.
        bytes = SealKeyFile(path, password, decoysBefore, decoysAfter);
    } catch (const CryptoError& e) {
        if (error)
            *error = QString::fromLatin1(e.what());
        return KeyFileResult::CannotPerform;
    }
    return AtomicFile::Write(path, reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()),
                             AtomicFile::Access::Private, error)
               ? KeyFileResult::Ok
               : KeyFileResult::CannotPerform;
}

KeyFileResult KeyFile::ReadKeyFile(const QString& path, SecureBytes& key)
{
    key.clear();
    if (!HasKeyFileName(path))
        return KeyFileResult::Ignored;
    // Only a plain file, opened without blocking: a FIFO named like a key file would otherwise
    // hold the program until something writes to it.
    QByteArray bytes;
    FileCause cause = FileCause::None;
    if (!BoundedRead::Read(path, bytes, kMaxFileSize, nullptr, &cause))
        return cause == FileCause::TooLarge ? KeyFileResult::NotAccepted : KeyFileResult::CannotOpenFile;
    const KeyFileResult result = UnsealKeyFile(path, AsBytes(bytes), key);
    // The read buffer is overwritten before it is released.
    std::fill(bytes.begin(), bytes.end(), '\0');
    return result;
}
