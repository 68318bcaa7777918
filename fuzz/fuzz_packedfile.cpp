// libFuzzer target for the archives inside packed encrypted files (".hkj"). The first byte picks
// the mode: either the rest is an archive from outside, unpacked into a fresh folder (refused, or
// exactly one file under a bare name lands there; never anything else), or it is a file's content
// that is packed and unpacked again and must come back unchanged.
#include "fuzzsupport.h"

#include "files/zipfilepacker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

namespace {

ZipFilePacker& Packer()
{
    static ZipFilePacker packer(AsBytes(std::string_view("segreto dei file")));
    return packer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray rest = Fuzz::Bytes(data + 1, size - 1);
    if ((data[0] & 1) != 0) {
        const QString folder = Fuzz::FreshFolderWith(QStringLiteral("pack"), QStringLiteral("dato.txt"), rest);
        const std::optional<SecureBytes> archive = Packer().Pack(folder + QStringLiteral("dato.txt"), data[0] >> 1);
        if (!archive)
            std::abort(); // a readable file always packs
        QFile::remove(folder + QStringLiteral("dato.txt"));
        QString written;
        if (Packer().Unpack(*archive, folder, false, &written, 0600) != FilePacker::Unpacked::Done)
            std::abort(); // and unpacks
        QFile back(written);
        if (!back.open(QIODevice::ReadOnly) || back.readAll() != rest)
            std::abort(); // to the same bytes
        return 0;
    }
    const QString folder = Fuzz::FreshFolderWith(QStringLiteral("out"), QStringLiteral(".keep"), QByteArray());
    const SecureBytes archive(AsBytes(rest).begin(), AsBytes(rest).end());
    QString written;
    const FilePacker::Unpacked result = Packer().Unpack(archive, folder, false, &written, 0600);
    const QStringList there = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (result != FilePacker::Unpacked::Done && there.size() != 1)
        std::abort(); // a refused archive writes nothing
    if (result == FilePacker::Unpacked::Done && (there.size() != 2 || !QFileInfo(written).isFile()))
        std::abort(); // an accepted one writes exactly one regular file
    return 0;
}
