// libFuzzer target for encrypted files (".Criptato"). The first byte picks the mode: either the
// rest is read as a whole file (damaged, short, foreign: the reader must refuse it or decrypt
// it, never crash), or it becomes the body behind a valid check block, which must decrypt to
// exactly as many bytes and encrypt back to the same file.
#include "fuzzsupport.h"

#include "files/encryptedfile.h"

#include <QFile>
#include <QFileInfo>

#include <cstdlib>

namespace {

const SecureBytes& Key()
{
    static const SecureBytes key = [] {
        TLbRijndael Lbr1{cmECB, ks256};
        return EncryptedFile::FileKey(Lbr1, AsBytes(std::string_view("parola d'ordine")));
    }();
    return key;
}

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    OwnCardCiphers own;
    QByteArray file = Fuzz::Bytes(data + 1, size - 1);
    const int cipher = data[0] % 3;
    const bool valid = (data[0] & 0x80) != 0;
    if (valid) {
        const CardContainer::CheckBlock check = CardContainer::MakeCheckBlock(own.View().ByNumber(cipher), Key());
        file.prepend(reinterpret_cast<const char*>(check.data()), static_cast<qsizetype>(check.size()));
    }
    const QString source = Fuzz::WriteFile(QStringLiteral("in.Criptato"), file);
    const QString target = Fuzz::Folder() + QStringLiteral("out");
    QFile::remove(target);
    const FileStep step = EncryptedFile::DecryptFile(own.View(), Key(), source, target, true, {});
    if (!valid)
        return 0;
    if (step != FileStep::Done || QFileInfo(target).size() != file.size() - 32)
        std::abort(); // a file behind a valid check block always decrypts, byte for byte
    const QString again = Fuzz::Folder() + QStringLiteral("again");
    if (EncryptedFile::EncryptFile(own.View().ByNumber(cipher), Key(), target, again, true, {}) != FileStep::Done
        || Read(again) != file)
        std::abort(); // and encrypts back to the same file
    return 0;
}
