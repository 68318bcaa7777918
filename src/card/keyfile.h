#pragma once

#include "crypto/securebytes.h"

#include <QByteArray>
#include <QList>
#include <QString>


class TDCP_blockcipher;
class TLbRijndael;

// What a key-file write or read ended with; the window shows the matching message.
enum class KeyFileResult {
    Ok,
    Ignored,        // not a ".srd" name: nothing happens, no message
    CannotOpenFile, // MsgCannotOpenFile: the key file cannot be read
    CannotPerform,  // MsgCannotPerform: the key file cannot be written
    NotAccepted,    // MsgFileNotAccepted: moved, renamed, damaged, or not a key file
};

// A key file (".srd") keeps one password among 40 dictionary words, encrypted under a
// passphrase made of the data module's `FileSecret` and the file's own full path, inside the
// card container (check block + Rijndael CBC body). It is bound to its path: moved or renamed
// it no longer opens. Anyone who has the file, its path and this program can read the
// password, so a key file is only as safe as the folder it is kept in.
// Nothing of it touches the disk in the clear: the encrypted text is built in memory and the
// file written atomically with mode 0600.
class KeyFile {
public:
    static constexpr int kDecoyWords = 20;  // before the password, and again after it
    static constexpr int kKeyLine = 20;     // line of the password among the 41
    static constexpr qint64 kMaxFileSize = 1 << 20;

    // Lbrd (passphrase AES, cmCBC) for the word list, rijndael1 for the container, and the
    // data module's FileSecret; all shared: the key file re-keys them and wipes rijndael1.
    KeyFile(TLbRijndael& Lbrd, TDCP_blockcipher& rijndael1, ByteView fileSecret);

    // `WriteKeyFile`: password (Windows-1252 bytes) becomes line 20 between the two sets of decoy
    // words; the file at path is replaced atomically.
    KeyFileResult WriteKeyFile(const QString& path, ByteView password, const QList<QByteArray>& decoysBefore,
                               const QList<QByteArray>& decoysAfter, QString* error = nullptr);
    // `ReadKeyFile`: key := line 20 of the file at path (empty when the list is shorter).
    // A check block that does not match the path, or a body that does not decrypt, is NotAccepted.
    KeyFileResult ReadKeyFile(const QString& path, SecureBytes& key);

    // The same on the file's bytes in memory.
    SecureBytes SealKeyFile(const QString& path, ByteView password, const QList<QByteArray>& decoysBefore,
                            const QList<QByteArray>& decoysAfter);
    KeyFileResult UnsealKeyFile(const QString& path, ByteView file, SecureBytes& key);

    // The path as key material: Windows-1252 bytes, or UTF-8 where that code page cannot hold it.
    static QByteArray PathBytes(const QString& path);
    // `DeriveKeyFileKey`: SHA-1 of H + F + H (H = HexDigest of F) followed by twelve 0xFF bytes.
    static SecureBytes DeriveKeyFileKey(const QString& path);
    // The readers act only on names ending in "srd" exactly.
    static bool HasKeyFileName(const QString& path);

private:
    void KeyWordList(const QByteArray& pathBytes);

    TLbRijndael& Lbrd_;
    TDCP_blockcipher& rijndael1_;
    SecureBytes fileSecret_;
};
