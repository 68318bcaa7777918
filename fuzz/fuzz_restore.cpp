// libFuzzer target for the restore of a card backup: any archive is restored into a scratch
// folder or refused without a crash; nothing is written outside that folder, an existing card
// is replaced only after a yes to the question about it, a refused archive leaves the folder as
// it was, and no temporary file stays behind.
#include "fuzzsupport.h"

#include "files/cardbackup.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <cstdlib>

namespace {

// Every entry under a folder with a digest of its content (links not followed).
QStringList Listing(const QString& folder)
{
    QStringList result;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QByteArray digest("-");
        QFile file(path);
        if (!it.fileInfo().isSymLink() && it.fileInfo().isFile() && file.open(QIODevice::ReadOnly))
            digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
        result << path + QLatin1Char(' ') + QString::fromLatin1(digest);
    }
    result.sort();
    return result;
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString root = Fuzz::Folder() + QStringLiteral("restore");
    QDir(root).removeRecursively();
    const QString dest = root + QStringLiteral("/Schede");
    if (!QDir().mkpath(dest + QStringLiteral("/sub")))
        std::abort();
    const QString card = dest + QStringLiteral("/a.tlq");
    Write(card, "existing card");
    Write(root + QStringLiteral("/x.tlq"), "beside the folder");
    const QString archive = Fuzz::WriteFile(QStringLiteral("restore.zip"), Fuzz::Bytes(data, size));
    const QStringList before = Listing(root);

    // Half the inputs are answered yes, half no, by their length.
    const bool agree = size % 2 == 0;
    QStringList asked;
    const CardBackup::RestoreOutcome outcome = CardBackup::Restore(
        archive, dest, AsBytes(std::string_view("segreto1")),
        [&](const QString& target) {
            asked << target;
            return agree;
        },
        false);

    const QStringList after = Listing(root);
    if (!outcome && after != before)
        std::abort();   // a refused archive changes nothing
    for (const QString& line : after) {
        if (!line.startsWith(dest + QLatin1Char('/')) && !before.contains(line))
            std::abort();   // written beside the restore folder
        if (line.contains(QLatin1String(".norvella-")))
            std::abort();   // a temporary file left behind
    }
    QFile kept(card);
    if (!kept.open(QIODevice::ReadOnly))
        std::abort();   // a card disappeared
    if (kept.readAll() != "existing card" && !(agree && asked.contains(card)))
        std::abort();   // replaced without a yes
    return 0;
}
