/*
 * Builds what the update tests feed the updater. Zip writes entries through libzip into a file in
 * a temporary folder and returns the archive's bytes, appending a manifest from
 * PackageInstaller::MakeManifest unless the caller gives one or turns it off. ListInstalled writes
 * the same kind of manifest into a program folder from the files read there. NewKeyPair and Sign
 * use Botan's Ed25519 in its prehashed mode, and Snapshot reduces a folder tree to one string per
 * entry so tests can compare it before and after.
 */
#include "testpackage.h"

#include "packageinstaller.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <botan/auto_rng.h>
#include <botan/ed25519.h>
#include <botan/pubkey.h>

#include <zip.h>

#include <algorithm>
#include <stdexcept>

void TestPackage::ListInstalled(const QString& folder, const QStringList& files, const QString& release)
{
    QList<QPair<QString, QByteArray>> listed;
    // Each file is read as it is now, so a file changed after this call no longer matches the
    // manifest; an unreadable file throws before the manifest is touched.
    for (const QString& name : files) {
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read an installed file to list");
        listed.append({name, file.readAll()});
    }
    QFile manifest(folder + QLatin1Char('/') + QLatin1String(PackageInstaller::ManifestName));
    // Truncate makes the new manifest replace any older one whole; a failed open or a negative
    // write result throws.
    if (!manifest.open(QIODevice::WriteOnly | QIODevice::Truncate) || manifest.write(PackageInstaller::MakeManifest(listed, release)) < 0)
        throw std::runtime_error("cannot write the installed list");
}

QByteArray TestPackage::Zip(const QList<Entry>& given, bool withManifest, const QString& release)
{
    QList<Entry> entries = given;
    const QString manifestName = QLatin1String(PackageInstaller::ManifestName);
    // A given entry with the manifest's own name wins, so a test can ship a hand-written list that
    // disagrees with the archive.
    if (withManifest && std::none_of(given.cbegin(), given.cend(), [&](const Entry& e) { return e.name == manifestName; })) {
        QList<QPair<QString, QByteArray>> files;
        for (const Entry& entry : given) {
            // Names ending in '/' are folders and are left out of the manifest.
            if (!entry.name.endsWith(QLatin1Char('/')))
                files.append({entry.name, entry.data});
        }
        entries.append({manifestName, PackageInstaller::MakeManifest(files, release)});
    }
    // The archive exists only inside this call: its bytes are read back before dir is destroyed
    // and removes the folder.
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("package.zip")));
    int error = 0;
    zip_t* archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("cannot create test archive");
    for (const Entry& entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        zip_int64_t index = -1;
        if (entry.name.endsWith(QLatin1Char('/'))) {
            index = zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // The last argument 0 tells libzip not to free the buffer; entries keeps these bytes
            // alive until zip_close below, where libzip reads them.
            zip_source_t* source = zip_source_buffer(archive, entry.data.constData(), static_cast<zip_uint64_t>(entry.data.size()), 0);
            index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            // A source that could not be added still belongs to this code and must be freed here;
            // once added, the archive owns it.
            if (index < 0)
                zip_source_free(source);
        }
        if (index < 0)
            throw std::runtime_error("cannot add test entry");
        if (entry.unixMode != 0)
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, entry.unixMode << 16);
        else
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_DOS, 0);
    }
    // Entries are only written at zip_close, so failures reading the sources show up here.
    if (zip_close(archive) != 0)
        throw std::runtime_error("cannot write test archive");
    QFile file(dir.filePath(QStringLiteral("package.zip")));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read test archive");
    return file.readAll();
}

TestPackage::KeyPair TestPackage::NewKeyPair()
{
    Botan::AutoSeeded_RNG rng;
    // Each call draws a new random key.
    const Botan::Ed25519_PrivateKey key(rng);
    const Botan::secure_vector<std::uint8_t> secret = key.get_private_key();
    KeyPair pair;
    pair.publicKey = key.get_public_key();
    // Only the first 32 bytes are kept: the seed that Sign builds the private key from again.
    pair.privateKey.assign(secret.begin(), secret.begin() + 32);
    return pair;
}

QByteArray TestPackage::Sign(const QByteArray& data, const KeyPair& pair)
{
    Botan::AutoSeeded_RNG rng;
    const Botan::Ed25519_PrivateKey key(Botan::secure_vector<std::uint8_t>(pair.privateKey.begin(), pair.privateKey.end()));
    // "Ed25519ph" selects the prehashed variant, so the signature only verifies for a checker that
    // uses the same mode.
    Botan::PK_Signer signer(key, rng, "Ed25519ph");
    const std::vector<std::uint8_t> signature =
        signer.sign_message(reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<std::size_t>(data.size()), rng);
    return QByteArray(reinterpret_cast<const char*>(signature.data()), static_cast<qsizetype>(signature.size()));
}

QMap<QString, QString> TestPackage::Snapshot(const QString& folder)
{
    QMap<QString, QString> result;
    // Walks subfolders and includes hidden and system entries, leaving out only "." and "..".
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QString value;
        // Links are checked first because isDir follows them, so a link to a folder would
        // otherwise be recorded as a plain folder.
        if (info.isSymLink()) {
            value = QStringLiteral("link ") + info.symLinkTarget();
        } else if (info.isDir()) {
            value = QStringLiteral("dir");
        } else {
            QFile file(path);
            // A file that cannot be opened is hashed as empty instead of failing the snapshot.
            const QByteArray data = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            value = QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
        }
        // The permission flags are appended in hex, so a changed mode alters the value even when
        // the content is the same.
        value += QStringLiteral(" %1").arg(static_cast<int>(info.permissions()), 0, 16);
        // Keys are relative to folder, and QMap keeps them sorted, so two snapshots compare equal
        // exactly when every entry matches.
        result.insert(QDir(folder).relativeFilePath(path), value);
    }
    return result;
}
