/*
 * Packs a single file into an AES-256 ZIP archive under the stored password, and unpacks only
 * archives of exactly that shape. Pack builds the archive through ZipWriter into a QByteArray,
 * moves it into SecureBytes and wipes the QByteArray. Unpack reads the archive in place and
 * accepts only one regular entry with a bare name. It then checks the target, extracts with the
 * same password and maps each outcome to an Unpacked value.
 */
#include "files/zipfilepacker.h"

#include "files/filemode.h"
#include "files/ziparchive.h"

#include <QDir>
#include <QFileInfo>

ZipFilePacker::ZipFilePacker(ByteView password) : password_(ToSecure(password)) {}

std::optional<SecureBytes> ZipFilePacker::Pack(const QString& path, int levelSetting)
{
    // A folder or missing path gives nullopt before any archive is built.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    ZipWriter writer(ZipLevelFromSetting(levelSetting));
    writer.SetPassword(password_, ZipEncryption::Aes256);
    // When the permissions cannot be read, the entry is stored with mode 0600.
    writer.AddFile(path, QFileInfo(path).fileName(), FileMode::PermissionsOf(path).value_or(0600));
    QByteArray bytes;
    if (!writer.WriteToBytes(bytes)) {
        // Partly written bytes are wiped on failure as well.
        SecureWipe(bytes);
        return std::nullopt;
    }
    SecureBytes archive(AsBytes(bytes).begin(), AsBytes(bytes).end());
    // After the copy the QByteArray is wiped, so SecureBytes holds the only copy.
    SecureWipe(bytes);
    return archive;
}

FilePacker::Unpacked ZipFilePacker::Unpack(const SecureBytes& archive, const QString& folder, bool replace,
                                           QString* written, unsigned within)
{
    // Read in place: the bytes are never copied out of wiped memory.
    const QByteArray view = QByteArray::fromRawData(reinterpret_cast<const char*>(archive.data()),
                                                    static_cast<qsizetype>(archive.size()));
    ZipReader reader;
    if (!reader.OpenBytes(view))
        return Unpacked::NotOurs;
    // One regular file under a bare name, and nothing else.
    const std::vector<ZipEntry>& entries = reader.Entries();
    if (entries.size() != 1)
        return Unpacked::NotOurs;
    const ZipEntry& entry = entries.front();
    const QString name = entry.name;
    // For example, "a/b", "..", or a name SafeRelativePath would change are all refused as
    // NotOurs.
    if (entry.directory || entry.link || name.isEmpty() || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')) || name == QLatin1String(".") || name == QLatin1String("..")
        || ZipReader::SafeRelativePath(name) != name)
        return Unpacked::NotOurs;
    const QString target = QDir(folder).filePath(name);
    const QFileInfo there(target);
    // QFileInfo::exists follows links, so a dangling symbolic link is caught through isSymLink.
    if ((there.exists() || there.isSymLink()) && !replace)
        return Unpacked::OutputExists;
    ZipExtractReport report;
    ZipExtractRules rules;
    rules.storedPermissionsWithin = within;
    const ZipResult result =
        reader.ExtractAll(folder, password_, [replace](const QString&) { return replace; }, &report, rules);
    if (result.status == ZipStatus::CannotWrite)
        return Unpacked::CannotWrite;
    if (!result)
        return Unpacked::NotOurs;
    // A file left in place rather than replaced still means OutputExists, even when ExtractAll
    // succeeded.
    if (!report.kept.isEmpty())
        return Unpacked::OutputExists;
    if (written)
        *written = target;
    return Unpacked::Done;
}
