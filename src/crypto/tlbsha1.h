#pragma once

#include "crypto/tdcp_sha1.h"

#include <QIODevice>
#include <QString>

// One-shot SHA-1 of a buffer, file, stream or text, kept until copied out.
class TLbSHA1 {
public:
    QString Version() const { return QStringLiteral("2.07"); }

    void DigestBuffer(const void* data, std::size_t size);
    // Throws CryptoError when the file cannot be opened.
    void DigestFile(const QString& fileName);
    // From the current position to the end, in pieces of 1024 bytes.
    void DigestStream(QIODevice& stream);
    void DigestText(ByteView text);
    void CopyDigest(std::uint8_t* out20) const;
    const Sha1Digest& Digest() const { return digest_; }

private:
    Sha1Digest digest_{};
};

// Upper-case hexadecimal text of bytes; no bytes give "".
QString HexOfBytes(ByteView bytes);
// 40 upper-case hexadecimal digits of the SHA-1 of the text's bytes (Windows-1252 text).
QString HexDigest(ByteView text);
