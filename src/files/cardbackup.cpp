#include "files/cardbackup.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace CardBackup {

QString ArchivePath(const QString& fieldText, const QString& extension)
{
    QString base = fieldText.trimmed();
    for (const QLatin1String known : {QLatin1String(".zip"), QLatin1String(".arj")}) {
        if (base.endsWith(known, Qt::CaseInsensitive)) {
            base.chop(known.size());
            break;
        }
    }
    return base + extension;
}

BackupOutcome Backup(const QStringList& cards, const QString& archivePath, ZipLevel level, ByteView password)
{
    if (cards.isEmpty())
        return {BackupProblem::NoCards, {}};
    if (!password.empty() && password.size() < static_cast<std::size_t>(kMinPasswordLength))
        return {BackupProblem::PasswordTooShort, {}};
    ZipWriter writer(level);
    writer.SetPassword(password, ZipEncryption::Traditional);
    QSet<QString> names;
    for (const QString& card : cards) {
        const QString name = QFileInfo(card).fileName();
        if (names.contains(name))
            return {BackupProblem::SameName, name};
        names.insert(name);
        writer.AddFile(card, name);
    }
    const ZipResult result = writer.WriteTo(archivePath);
    if (result.status == ZipStatus::CannotRead)
        return {BackupProblem::CannotRead, result.detail};
    if (!result)
        return {BackupProblem::CannotWrite, result.detail};
    return {};
}

ZipLimits RestoreLimits()
{
    ZipLimits limits;
    limits.maxEntryBytes = std::uint64_t(256) << 20;
    return limits;
}

RestoreOutcome Restore(const QString& archivePath, const QString& folder, ByteView password,
                       const ZipReplaceQuestion& replace, bool deleteArchive)
{
    RestoreOutcome outcome;
    ZipReader reader(RestoreLimits());
    outcome.result = reader.Open(archivePath);
    if (outcome.result)
        outcome.result = reader.ExtractAll(folder, password, replace, &outcome.report);
    if (outcome.result && deleteArchive && QFileInfo(archivePath).isFile())
        outcome.archiveDeleted = QFile::remove(archivePath);
    return outcome;
}

} // namespace CardBackup
