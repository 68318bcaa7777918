#include "files/filerun.h"

#include "files/filemode.h"
#include "files/filepacker.h"
#include "foundation/atomicfile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace {

QString FolderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

FileStep EncryptOne(const FileRun::Request& request, const FileRun::Item& item, TDCP_blockcipher& cipher,
                    ByteView keyBlock, FilePacker* packer, const StepControl& control)
{
    const QString target = FileRun::OutputOf(FileRun::Kind::Encrypt, item);
    FileStep step;
    if (item.packed) {
        const std::optional<unsigned> permissions = FileMode::PermissionsOf(item.path);
        std::optional<SecureBytes> archive = packer ? packer->Pack(item.path, request.levelSetting) : std::nullopt;
        if (!archive || !permissions)
            return FileStep::CannotOpenInput;
        step = EncryptedFile::EncryptBytes(cipher, keyBlock, *archive, target, request.replace, control, *permissions);
    } else {
        step = EncryptedFile::EncryptFile(cipher, keyBlock, item.path, target, request.replace, control);
    }
    if (step == FileStep::Done)
        QFile::remove(item.path);
    return step;
}

FileStep DecryptOne(const FileRun::Request& request, const FileRun::Item& item, const CardCiphers& ciphers,
                    ByteView keyBlock, FilePacker* packer, const StepControl& control)
{
    if (!EncryptedFile::DecryptedName(item.path))
        return FileStep::NotEncrypted;
    FileStep step;
    if (item.packed) {
        SecureBytes archive;
        const unsigned permissions = FileMode::PermissionsOf(item.path).value_or(0600);
        step = EncryptedFile::DecryptToMemory(ciphers, keyBlock, item.path, FileRun::kPackedLimit, archive, control);
        if (step == FileStep::Done) {
            if (!packer)
                return FileStep::CannotUnpack;
            QString written;
            switch (packer->Unpack(archive, FolderOf(item.path), request.replace, &written, permissions)) {
            case FilePacker::Unpacked::Done:
                break;
            case FilePacker::Unpacked::NotOurs:
                return FileStep::CannotUnpack;
            case FilePacker::Unpacked::OutputExists:
                return FileStep::OutputExists;
            case FilePacker::Unpacked::CannotWrite:
                return FileStep::CannotWriteOutput;
            }
        }
    } else {
        step = EncryptedFile::DecryptFile(ciphers, keyBlock, item.path, FileRun::OutputOf(FileRun::Kind::Decrypt, item),
                                          request.replace, control);
    }
    if (step == FileStep::Done)
        QFile::remove(item.path);
    return step;
}

} // namespace

QString FileRun::OutputOf(Kind kind, const Item& item)
{
    if (kind == Kind::Encrypt)
        return EncryptedFile::EncryptedName(item.packed ? item.path + PackedSuffix() : item.path);
    const QString plain = EncryptedFile::DecryptedName(item.path).value_or(QString());
    // A packed file comes back under its entry's name, which the archive tells only when opened:
    // the archive's own name (without ".hkj") is what it was packed from.
    if (item.packed && plain.endsWith(PackedSuffix()))
        return plain.left(plain.size() - PackedSuffix().size());
    return plain;
}

QStringList FileRun::ExistingOutputs(Kind kind, const QList<Item>& items)
{
    QStringList there;
    for (const Item& item : items) {
        const QString out = OutputOf(kind, item);
        const QFileInfo info(out);
        if (!out.isEmpty() && (info.exists() || info.isSymLink()))
            there << out;
    }
    return there;
}

FileRun::Outcome FileRun::Run(const Request& request, FilePacker* packer, const Progress& progress,
                              const std::atomic<bool>* cancel)
{
    Outcome outcome;
    // What interrupted writes of this run's outputs left is looked for once per folder, at the
    // end: a look at a whole folder for every file would make a run over a large folder slow
    // down file by file.
    QHash<QString, QSet<QString>> written;
    const auto noteOutput = [&written](const QString& output) {
        if (output.isEmpty())
            return;
        const QFileInfo target(AtomicFile::TargetOf(output));
        written[target.absolutePath()].insert(target.fileName());
    };
    OwnCardCiphers own;
    const CardCiphers ciphers = own.View();
    const SecureBytes keyBlock = EncryptedFile::FileKey(own.Lbr1, request.password);
    own.Lbr1.WipeKey();
    for (int i = 0; i < request.items.size(); ++i) {
        const Item& item = request.items[i];
        FileStep step = FileStep::Cancelled;
        if (!(cancel && cancel->load())) {
            if (progress.onFileStart)
                progress.onFileStart(i);
            StepControl control;
            control.cancel = cancel;
            control.removeStrays = false;
            const qint64 total = QFileInfo(item.path).size();
            if (progress.onBytes)
                control.onBytes = [&](qint64 done) { progress.onBytes(done, total); };
            if (request.program.Holds(item.path))
                step = FileStep::ProgramFile;
            else if (request.kind == Kind::Encrypt)
                step = EncryptOne(request, item, ciphers.ByNumber(request.cipherNumber), keyBlock, packer, control);
            else
                step = DecryptOne(request, item, ciphers, keyBlock, packer, control);
            noteOutput(OutputOf(request.kind, item));
        }
        if (step != FileStep::Done) {
            outcome.stop = step;
            outcome.stopRow = item.row;
            outcome.stopPath = item.path;
            break;
        }
        outcome.doneRows << item.row;
        if (progress.onFileDone)
            progress.onFileDone(i);
    }
    for (int number = 0; number < 3; ++number)
        ciphers.ByNumber(number).WipeKey();
    for (auto folder = written.cbegin(); folder != written.cend(); ++folder)
        AtomicFile::RemoveStrays(folder.key(), folder.value());
    return outcome;
}

std::optional<Messages::Id> FileRun::MessageFor(Kind kind, const Outcome& outcome)
{
    const bool encrypt = kind == Kind::Encrypt;
    switch (outcome.stop) {
    case FileStep::Done:
        return encrypt ? Messages::Id::SelectionEncrypted : Messages::Id::SelectionDecrypted;
    case FileStep::Cancelled:
    case FileStep::ProgramFile:
        return std::nullopt;
    case FileStep::CannotOpenInput:
    case FileStep::Damaged:
    case FileStep::NotEncrypted:
        return Messages::Id::CannotOpenFile;
    case FileStep::CannotWriteOutput:
    case FileStep::OutputExists:
        return encrypt ? Messages::Id::CannotPerform : Messages::Id::CannotOpenDestination;
    case FileStep::WrongPassword:
        return outcome.doneRows.isEmpty() ? Messages::Id::PasswordMismatch : Messages::Id::TypePassword;
    case FileStep::CannotUnpack:
        return Messages::Id::CannotDecompress;
    }
    return Messages::Id::CannotPerform;
}
