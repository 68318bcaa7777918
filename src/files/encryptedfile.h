#pragma once

#include "card/cardcontainer.h"
#include "crypto/securebytes.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

class QIODevice;

// How one file of a run ended.
enum class FileStep {
    Done,
    CannotOpenInput,    // the source cannot be opened or read as a whole
    CannotWriteOutput,  // the output cannot be created or written (disk full), or its length is wrong
    OutputExists,       // the output is there already and the user did not agree to replace it
    WrongPassword,      // the check block matches no cipher
    Damaged,            // shorter than its check block
    CannotUnpack,       // a packed archive that is not one of ours (or too large to unpack)
    NotEncrypted,       // a name that does not end in ".Criptato"
    ProgramFile,        // a file of the program's own folder: never touched
    Cancelled,
};

// What a long step tells while it goes and how it is stopped (both may be left empty).
struct StepControl {
    std::function<void(qint64 bytesDone)> onBytes;
    const std::atomic<bool>* cancel = nullptr;
    // false: the output's folder is not searched for what interrupted writes of it left; the
    // caller does that once for all its outputs (a run over many files of one folder).
    bool removeStrays = true;
    bool Cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
};

// Encrypted files (".Criptato"): the card container around any file. A 32-byte check block (the
// key block encrypted under itself), then the file in one CBC chain of the chosen cipher: no
// magic, no length field, no padding, so the file is 32 + n bytes. The key block is the card's
// for the same password, so a file and a card under one password share their check block.
// Files are streamed in pieces (memory stays flat whatever the size) and written atomically:
// a failure leaves no partial output and the source untouched.
class EncryptedFile {
public:
    static constexpr qint64 kHeaderSize = CardContainer::kCheckBlockSize;
    // Pieces of whole cipher blocks (of both sizes); the output does not depend on the piece size.
    static constexpr qint64 kPieceSize = 256 * 1024;
    static QString Suffix() { return QStringLiteral(".Criptato"); }

    static QString EncryptedName(const QString& path) { return path + Suffix(); }
    // The name a decryption writes: the path without ".Criptato", only when it ends so.
    static std::optional<QString> DecryptedName(const QString& path);

    // The key block of a file password (Windows-1252 bytes). The key is derived once, however
    // many times a card's settings would repeat the text: the result is the same, and a reader
    // (or an attacker) derives it once.
    static SecureBytes FileKey(TLbRijndael& Lbr1, ByteView password);

    // Writes the check block and `size` bytes of `input`, encrypted, to `output` (a sink that
    // returns false when it cannot take them). The cipher's key is wiped at the end.
    static FileStep EncryptStream(TDCP_blockcipher& cipher, ByteView keyBlock, QIODevice& input, qint64 size,
                                  const std::function<bool(const std::uint8_t*, std::size_t)>& output,
                                  const StepControl& control);
    // Reads the check block from `input`, finds the cipher, and writes the decrypted body (to the
    // end of input) to `output`. The cipher found is wiped at the end.
    static FileStep DecryptStream(const CardCiphers& ciphers, ByteView keyBlock, QIODevice& input,
                                  const std::function<bool(const std::uint8_t*, std::size_t)>& output,
                                  const StepControl& control);

    // The whole files: source -> target, written atomically and checked for length afterwards.
    // The target gets the source's permission bits less the creation mask (EncryptBytes: those
    // of `permissions`, the file the bytes were made of). An existing target is replaced only
    // with `replace`.
    static FileStep EncryptFile(TDCP_blockcipher& cipher, ByteView keyBlock, const QString& source,
                                const QString& target, bool replace, const StepControl& control);
    static FileStep EncryptBytes(TDCP_blockcipher& cipher, ByteView keyBlock, const SecureBytes& source,
                                 const QString& target, bool replace, const StepControl& control,
                                 unsigned permissions = 0600);
    static FileStep DecryptFile(const CardCiphers& ciphers, ByteView keyBlock, const QString& source,
                                const QString& target, bool replace, const StepControl& control);
    // Into memory, for a packed file: refused (CannotUnpack) above `limit` bytes.
    static FileStep DecryptToMemory(const CardCiphers& ciphers, ByteView keyBlock, const QString& source,
                                    qint64 limit, SecureBytes& out, const StepControl& control);
};
