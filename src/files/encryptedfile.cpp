/*
 * Encrypts and decrypts whole files in the card container format: a check block, then one chained
 * cipher body, streamed in pieces of kPieceSize. EncryptFile, EncryptBytes and DecryptFile each
 * pass a stream routine to WriteAtomically. WriteAtomically stages the output, gives it permission
 * bits derived from the source, commits it and may clear strays. CheckLength then compares the
 * committed file with the expected size. DecryptToMemory sends the same decryption stream into a
 * SecureBytes buffer instead of a file. Once a stream routine has a cipher, that cipher's key is
 * wiped when it returns, whatever the outcome.
 */
#include "files/encryptedfile.h"

#include "files/filemode.h"
#include "foundation/atomicfile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

using Sink = std::function<bool(const std::uint8_t*, std::size_t)>;

// Reads exactly n bytes (fewer only at the end of the input); -1 on a read error.
qint64 ReadFully(QIODevice& in, std::uint8_t* to, qint64 n)
{
    qint64 got = 0;
    while (got < n) {
        // QIODevice::read may return fewer bytes than asked, so the loop keeps asking from where
        // the last read stopped.
        const qint64 r = in.read(reinterpret_cast<char*>(to) + got, n - got);
        if (r < 0)
            return -1;
        // A zero read is end of input, and the short count tells the caller; e.g. 100 bytes left
        // with n = 262144 returns 100.
        if (r == 0)
            break;
        got += r;
    }
    return got;
}

Sink DeviceSink(QIODevice& out)
{
    // A write counts only when the device takes every byte, so a short write is a failure. The
    // lambda holds a reference, so out must outlive it.
    return [&out](const std::uint8_t* data, std::size_t n) {
        return out.write(reinterpret_cast<const char*>(data), static_cast<qint64>(n)) == static_cast<qint64>(n);
    };
}

bool IsThere(const QString& path)
{
    const QFileInfo info(path);
    // A dangling symbolic link reports exists() false, so a link at the target name is still
    // treated as an existing output.
    return info.exists() || info.isSymLink();
}

// Streams into target atomically; `body` writes into the sink and says how it ended. The new
// file gets the permission bits before it takes the place of a file of that name (never the mode
// of the file it replaces, which may be wider).
FileStep WriteAtomically(const QString& target, bool replace, const std::function<FileStep(const Sink&)>& body,
                         qint64* written, bool removeStrays, unsigned permissions)
{
    // Without replace, an existing name stops the run before anything is staged.
    if (!replace && IsThere(target))
        return FileStep::OutputExists;
    AtomicFile::Staged staged(target, AtomicFile::Access::Private);
    if (!staged.Open())
        return FileStep::CannotWriteOutput;
    qint64 count = 0;
    QIODevice& out = staged.Device();
    // The count includes bytes whose write failed, but it reaches written only when the whole body
    // and commit succeed.
    const FileStep step = body([&](const std::uint8_t* data, std::size_t n) {
        count += static_cast<qint64>(n);
        return DeviceSink(out)(data, n);
    });
    // A failed or cancelled body returns before Commit, so nothing takes the target's name.
    if (step != FileStep::Done)
        return step;
    // Finish gives a file that replaces another that file's mode: the output's own come after it.
    if (!FileMode::Apply(out, permissions) || !staged.Finish() || !FileMode::Apply(out, permissions) ||
        !staged.Commit(nullptr, false))
        return FileStep::CannotWriteOutput;
    const QFileInfo placed(staged.Target());
    AtomicFile::SyncFolder(placed.absolutePath());
    // With removeStrays false, the caller clears the folder once for a batch; the new file's own
    // name is passed as excluded.
    if (removeStrays)
        AtomicFile::RemoveStrays(placed.absolutePath(), {placed.fileName()});
    *written = count;
    return FileStep::Done;
}

// The permission bits of the output of the file at source: its own, less the creation mask.
unsigned OutputOf(const QString& source)
{
    // When the source's bits cannot be read, 0600 is the starting point; e.g. a 0644 source under
    // mask 022 gives 0644, under mask 077 gives 0600.
    return FileMode::OutputPermissions(FileMode::PermissionsOf(source).value_or(0600));
}

// After a write that claimed success: the file on disk must be as long as what was written.
FileStep CheckLength(const QString& target, qint64 expected)
{
    // The committed file is deleted when its size differs; e.g. a 1000-byte source encrypted
    // expects 32 + 1000 = 1032 bytes.
    if (QFileInfo(target).size() == expected)
        return FileStep::Done;
    QFile::remove(target);
    return FileStep::CannotWriteOutput;
}

} // namespace

std::optional<QString> EncryptedFile::DecryptedName(const QString& path)
{
    // A file named only by the suffix yields nothing, so no empty name is produced; e.g.
    // "a/b.txt.Criptato" gives "a/b.txt".
    if (!path.endsWith(Suffix()) || QFileInfo(path).fileName() == Suffix())
        return std::nullopt;
    return path.left(path.size() - Suffix().size());
}

SecureBytes EncryptedFile::FileKey(TLbRijndael& Lbr1, ByteView password)
{
    return CardContainer::DeriveCardKey(Lbr1, CardContainer::MasterPassphrase(password), 1);
}

FileStep EncryptedFile::EncryptStream(TDCP_blockcipher& cipher, ByteView keyBlock, QIODevice& input, qint64 size,
                                      const Sink& output, const StepControl& control)
{
    // If the sink refuses the check block, the loop never runs, but the key is still wiped below.
    const CardContainer::CheckBlock check = CardContainer::MakeCheckBlock(cipher, keyBlock);
    FileStep step = output(check.data(), check.size()) ? FileStep::Done : FileStep::CannotWriteOutput;
    // The buffer is min(kPieceSize, size) bytes, at least 1 so an empty source still gets a valid
    // buffer; e.g. a 10240-byte source uses a 10240-byte piece.
    FilledBytes piece(static_cast<std::size_t>(std::min(kPieceSize, std::max<qint64>(size, 1))));
    qint64 done = 0;
    while (step == FileStep::Done && done < size) {
        if (control.Cancelled()) {
            step = FileStep::Cancelled;
            break;
        }
        // Every round takes a full piece except the last; e.g. 600000 bytes go as 262144, 262144
        // and 75712.
        const qint64 want = std::min<qint64>(static_cast<qint64>(piece.size()), size - done);
        // A short read fails the whole step rather than encrypting fewer than size bytes, which
        // the length check would reject anyway.
        if (ReadFully(input, piece.data(), want) != want) {
            step = FileStep::CannotOpenInput; // a read error, or the source shrank meanwhile
            break;
        }
        // Encryption is in place and chained across calls, so piece boundaries do not change the
        // ciphertext.
        cipher.EncryptChained(piece.data(), piece.data(), static_cast<std::size_t>(want));
        // After a refused write, this round still updates done and reports progress; the loop
        // condition then ends it.
        if (!output(piece.data(), static_cast<std::size_t>(want)))
            step = FileStep::CannotWriteOutput;
        done += want;
        if (control.onBytes)
            control.onBytes(done);
    }
    cipher.WipeKey();
    // A source that grew while it was read is not the file the user chose: nothing is written.
    if (step == FileStep::Done && !input.atEnd())
        step = FileStep::CannotOpenInput;
    return step;
}

FileStep EncryptedFile::DecryptStream(const CardCiphers& ciphers, ByteView keyBlock, QIODevice& input,
                                      const Sink& output, const StepControl& control)
{
    std::uint8_t header[kHeaderSize];
    // A read error gives CannotOpenInput, and fewer bytes than a check block gives Damaged, both
    // before any cipher is chosen.
    const qint64 got = ReadFully(input, header, kHeaderSize);
    if (got < 0)
        return FileStep::CannotOpenInput;
    if (got < kHeaderSize)
        return FileStep::Damaged;
    // A negative result means no cipher's check block matched; otherwise the number selects the
    // cipher to use.
    const int number = CardContainer::MatchCardCipher(ciphers, keyBlock, ByteView(header, sizeof header));
    if (number < 0)
        return FileStep::WrongPassword;
    TDCP_blockcipher& cipher = ciphers.ByNumber(number);
    FilledBytes piece(static_cast<std::size_t>(kPieceSize));
    FileStep step = FileStep::Done;
    qint64 done = 0;
    for (;;) {
        if (control.Cancelled()) {
            step = FileStep::Cancelled;
            break;
        }
        // No body length is stored, so decryption runs to the end of input rather than to a known
        // size.
        const qint64 n = ReadFully(input, piece.data(), kPieceSize);
        if (n < 0) {
            step = FileStep::CannotOpenInput;
            break;
        }
        if (n == 0)
            break;
        cipher.DecryptChained(piece.data(), piece.data(), static_cast<std::size_t>(n));
        if (!output(piece.data(), static_cast<std::size_t>(n))) {
            step = FileStep::CannotWriteOutput;
            break;
        }
        done += n;
        if (control.onBytes)
            control.onBytes(done);
        // A short piece means the input ended, so no further read is tried; e.g. a 300000-byte
        // body gives 262144 and 37856.
        if (n < kPieceSize)
            break;
    }
    cipher.WipeKey();
    return step;
}

FileStep EncryptedFile::EncryptFile(TDCP_blockcipher& cipher, ByteView keyBlock, const QString& source,
                                    const QString& target, bool replace, const StepControl& control)
{
    QFile in(source);
    // isFile rejects folders and other non-regular paths before anything is opened.
    if (!QFileInfo(source).isFile() || !in.open(QIODevice::ReadOnly))
        return FileStep::CannotOpenInput;
    // The size is fixed here, and EncryptStream fails if the source turns out shorter or longer.
    const qint64 size = in.size();
    qint64 written = 0;
    const FileStep step = WriteAtomically(
        target, replace, [&](const Sink& sink) { return EncryptStream(cipher, keyBlock, in, size, sink, control); },
        &written, control.removeStrays, OutputOf(source));
    if (step != FileStep::Done)
        return step;
    return CheckLength(target, kHeaderSize + size);
}

FileStep EncryptedFile::EncryptBytes(TDCP_blockcipher& cipher, ByteView keyBlock, const SecureBytes& source,
                                     const QString& target, bool replace, const StepControl& control,
                                     unsigned permissions)
{
    // The buffer is read in place, never copied.
    QByteArray view = QByteArray::fromRawData(reinterpret_cast<const char*>(source.data()),
                                              static_cast<qsizetype>(source.size()));
    QBuffer in(&view);
    // The QBuffer reads source through fromRawData, so source must stay alive and unchanged until
    // WriteAtomically returns.
    in.open(QIODevice::ReadOnly);
    const qint64 size = static_cast<qint64>(source.size());
    qint64 written = 0;
    const FileStep step = WriteAtomically(
        target, replace, [&](const Sink& sink) { return EncryptStream(cipher, keyBlock, in, size, sink, control); },
        &written, control.removeStrays, FileMode::OutputPermissions(permissions));
    if (step != FileStep::Done)
        return step;
    return CheckLength(target, kHeaderSize + size);
}

FileStep EncryptedFile::DecryptFile(const CardCiphers& ciphers, ByteView keyBlock, const QString& source,
                                    const QString& target, bool replace, const StepControl& control)
{
    QFile in(source);
    if (!QFileInfo(source).isFile() || !in.open(QIODevice::ReadOnly))
        return FileStep::CannotOpenInput;
    if (in.size() < kHeaderSize)
        return FileStep::Damaged;
    // The check block first, so a wrong password never touches the target.
    std::uint8_t header[kHeaderSize];
    if (ReadFully(in, header, kHeaderSize) != kHeaderSize)
        return FileStep::CannotOpenInput;
    if (CardContainer::MatchCardCipher(ciphers, keyBlock, ByteView(header, sizeof header)) < 0)
        return FileStep::WrongPassword;
    // The keys of ciphers 0 to 2 are wiped after the check; DecryptStream matches the re-read
    // header again.
    for (int number = 0; number < 3; ++number)
        ciphers.ByNumber(number).WipeKey();
    // Rewinds so DecryptStream reads the check block itself.
    in.seek(0);
    // E.g. a 1032-byte input must produce exactly 1000 bytes.
    const qint64 body = in.size() - kHeaderSize;
    qint64 written = 0;
    const FileStep step = WriteAtomically(
        target, replace, [&](const Sink& sink) { return DecryptStream(ciphers, keyBlock, in, sink, control); },
        &written, control.removeStrays, OutputOf(source));
    if (step != FileStep::Done)
        return step;
    return CheckLength(target, body);
}

FileStep EncryptedFile::DecryptToMemory(const CardCiphers& ciphers, ByteView keyBlock, const QString& source,
                                        qint64 limit, SecureBytes& out, const StepControl& control)
{
    QFile in(source);
    if (!QFileInfo(source).isFile() || !in.open(QIODevice::ReadOnly))
        return FileStep::CannotOpenInput;
    if (in.size() < kHeaderSize)
        return FileStep::Damaged;
    // The limit is checked against the body length before anything is decrypted; e.g. a limit of
    // 1000 refuses a 1033-byte file.
    if (in.size() - kHeaderSize > limit)
        return FileStep::CannotUnpack;
    out.clear();
    // Reserving the body length lets the inserts below append without reallocating.
    out.reserve(static_cast<std::size_t>(in.size() - kHeaderSize));
    return DecryptStream(
        ciphers, keyBlock, in,
        [&out](const std::uint8_t* data, std::size_t n) {
            out.insert(out.end(), data, data + n);
            return true;
        },
        control);
}
