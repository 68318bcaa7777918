// libFuzzer target for the update package reader and installer: any archive is refused or
// installed into a temporary program folder (its program listed at release 1.0) without a
// crash, nothing is ever written outside that folder, a refused package leaves the folder as it
// was, and an install leaves no journal, staging or backup folder behind.
#include "fuzzsupport.h"

#include "packageinstaller.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <cstdlib>

namespace {

// Every entry under a folder with its size.
QStringList Listing(const QString& folder)
{
    QStringList result;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        result << QStringLiteral("%1 %2").arg(path).arg(it.fileInfo().size());
    }
    result.sort();
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString root = Fuzz::Folder() + QStringLiteral("install");
    QDir(root).removeRecursively();
    const QString program = root + QStringLiteral("/program");
    QDir().mkpath(program + QStringLiteral("/Lingue"));
    QFile old(program + QStringLiteral("/Norvella"));
    if (!old.open(QIODevice::WriteOnly) || old.write("old") != 3)
        std::abort();
    old.close();
    QFile pack(program + QStringLiteral("/Lingue/English.pkg"));
    if (!pack.open(QIODevice::WriteOnly))
        std::abort();
    pack.close();
    QFile list(program + QLatin1Char('/') + QLatin1String(PackageInstaller::ManifestName));
    const QByteArray listed = PackageInstaller::MakeManifest({{QStringLiteral("Norvella"), QByteArray("old")}}, QStringLiteral("1.0"));
    if (!list.open(QIODevice::WriteOnly) || list.write(listed) != listed.size())
        std::abort();
    list.close();
    const QString packagePath = Fuzz::WriteFile(QStringLiteral("package.zip"), Fuzz::Bytes(data, size));
    const QStringList before = Listing(root);

    PackageInstaller installer(program, {200, 1 << 20});
    const bool inspected = installer.Inspect(packagePath);
    const bool installed = installer.Install(packagePath);
    if (installed && !inspected)
        std::abort(); // the install checks at least what the inspection checks
    if (!installed && installer.LastFailure() == PackageInstaller::Failure::RollbackIncomplete)
        std::abort(); // nothing in this folder can stop a rollback
    const QStringList after = Listing(root);
    if (!installed && after != before)
        std::abort(); // a refused or failed install changes nothing
    if (Listing(Fuzz::Folder() + QStringLiteral("install")).size() != after.size())
        std::abort();
    for (const QString& entry : after) {
        if (!entry.startsWith(program + QLatin1Char('/')) && !entry.startsWith(program + QLatin1Char(' ')))
            std::abort(); // written beside the program folder
        if (entry.startsWith(program + QStringLiteral("/.Updater-")))
            std::abort(); // the install's journal, staging or backup left behind
    }
    return 0;
}
