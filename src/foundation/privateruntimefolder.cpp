/*
 * Finds the user's private runtime folder and builds the channel and lock paths inside it. Every
 * ownership and mode check goes through Inspect, which uses lstat so that a symbolic link is
 * judged as itself. Inspect also lets an installed owner lookup replace the owner that lstat
 * reports. Path prefers XDG_RUNTIME_DIR and falls back to a per-user folder under the temporary
 * folder. Locate, ChannelPath and ChannelLockPath build on Path and give empty text when there is
 * no private folder.
 */
#include "foundation/privateruntimefolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace {

PrivateRuntimeFolder::OwnerLookup& OwnerOverride()
{
    // This is a function-local static, so the lookup exists before its first use; it stays empty
    // until SetOwnerLookup installs one.
    static PrivateRuntimeFolder::OwnerLookup lookup;
    return lookup;
}

// lstat with the owner as the lookup says; false when the path is not there.
bool Inspect(const QByteArray& path, struct stat& info)
{
    if (path.isEmpty() || ::lstat(path.constData(), &info) != 0)
        return false;
    if (OwnerOverride())
        info.st_uid = OwnerOverride()(path, info.st_uid);
    return true;
}

QByteArray TemporaryFolder()
{
    return QFile::encodeName(QDir::tempPath()) + "/norvella-" + QByteArray::number(::getuid());
}

}  // namespace

QString PrivateRuntimeFolder::Path()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // A relative or unset XDG_RUNTIME_DIR is never used.
    if (runtime.startsWith('/') && IsPrivate(runtime))
        return QFile::decodeName(runtime);
    const QByteArray folder = TemporaryFolder();
    if (!folder.startsWith('/'))
        return {};
    // An existing entry is not an error here. IsPrivate then decides, so a file or another user's
    // folder at that name gives empty.
    if (::mkdir(folder.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return {};
    return IsPrivate(folder) ? QFile::decodeName(folder) : QString();
}

QString PrivateRuntimeFolder::Locate(const QString& name)
{
    if (name.startsWith(QLatin1Char('/')))
        return name;
    if (name.isEmpty())
        return {};
    const QString folder = Path();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

QString PrivateRuntimeFolder::DefaultChannelName()
{
    const QString override = qEnvironmentVariable("NORVELLA_INSTANCE_NAME");
    if (!override.isEmpty())
        return override;
    return QStringLiteral("Norvella-") + QString::number(::getuid());
}

QString PrivateRuntimeFolder::ChannelPath(const QString& name)
{
    return Locate(name);
}

QString PrivateRuntimeFolder::ChannelLockPath(const QString& name)
{
    const QString channel = ChannelPath(name);
    return channel.isEmpty() ? QString() : channel + QStringLiteral(".lock");
}

QString PrivateRuntimeFolder::UnavailableText()
{
    return QStringLiteral("Avvio impossibile: nessuna cartella privata per il blocco dell'istanza unica "
                          "(XDG_RUNTIME_DIR non è una cartella riservata all'utente e %1 non è utilizzabile).")
        .arg(QFile::decodeName(TemporaryFolder()));
}

bool PrivateRuntimeFolder::OwnedByMe(const QByteArray& path)
{
    struct stat info {};
    return Inspect(path, info) && info.st_uid == ::getuid();
}

bool PrivateRuntimeFolder::IsPrivate(const QByteArray& path)
{
    struct stat info {};
    // A mode with (mode & 077) == 0 grants no permission bits to group or others.
    return Inspect(path, info) && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

void PrivateRuntimeFolder::RemovePlantedLock(const QByteArray& path)
{
    struct stat info {};
    // A missing path is left alone; a link or another user's file at path is unlinked.
    if (Inspect(path, info) && (info.st_uid != ::getuid() || !S_ISREG(info.st_mode)))
        ::unlink(path.constData());
}

void PrivateRuntimeFolder::SetOwnerLookup(OwnerLookup lookup)
{
    OwnerOverride() = std::move(lookup);
}
