/*
 * Computes SHA-1 digests through TDCP_sha1. Each Digest call starts a fresh digest and overwrites
 * digest_, which Digest() and CopyDigest() then hand out. HexOfBytes and HexDigest turn bytes, or
 * a text's digest, into upper-case hexadecimal.
 */
#include "crypto/tlbsha1.h"

#include "crypto/cryptoerror.h"

#include <QFile>

#include <cstring>

void TLbSHA1::DigestBuffer(const void* data, std::size_t size)
{
    TDCP_sha1 sha;
    sha.StartDigest();
    sha.FeedBytes(data, size);
    sha.FinishDigest(digest_.data());
}

void TLbSHA1::DigestFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw CryptoError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()).toStdString());
    DigestStream(file);
}

void TLbSHA1::DigestStream(QIODevice& stream)
{
    TDCP_sha1 sha;
    sha.StartDigest();
    char piece[1024];
    for (;;) {
        const qint64 got = stream.read(piece, sizeof piece);
        // A read error (-1) ends the loop just as end of data does, so the digest covers only what
        // was read and no error is raised.
        if (got <= 0)
            break;
        sha.FeedBytes(piece, static_cast<std::size_t>(got));
    }
    sha.FinishDigest(digest_.data());
}

void TLbSHA1::DigestText(ByteView text)
{
    DigestBuffer(text.data(), text.size());
}

void TLbSHA1::CopyDigest(std::uint8_t* out20) const
{
    // Copies every byte of digest_, so out20 must have room for all of them (20 for SHA-1).
    std::memcpy(out20, digest_.data(), digest_.size());
}

QString HexOfBytes(ByteView bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size() * 2));
    for (const std::uint8_t b : bytes) {
        // The high nibble comes first, so the byte 0x3A gives "3A".
        text.append(QLatin1Char(kDigits[b >> 4]));
        text.append(QLatin1Char(kDigits[b & 0x0F]));
    }
    return text;
}

QString HexDigest(ByteView text)
{
    TLbSHA1 sha;
    sha.DigestText(text);
    return HexOfBytes(sha.Digest());
}
