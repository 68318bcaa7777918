#include "foundation/atomicfile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace AtomicFile {
namespace {

const char* const kTemporaryInfix = ".norvella-";

QFileDevice::Permissions PermissionsOf(Access access)
{
    switch (access) {
    case Access::Private:
        return QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    case Access::Public:
        return QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    case Access::ReadOnly:
        break;
    }
    return QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
}

bool Fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

// The cause of the failure just met, from errno; a write that failed with no reason of its
// own on a folder with no room left is a full disk.
FileCause CauseNow(const QString& folder)
{
    const int error = errno;
    const FileCause cause = FileCauses::FromErrno(error);
    if (cause != FileCause::Other && cause != FileCause::None)
        return cause;
    struct statvfs room {};
    if (::statvfs(QFile::encodeName(folder).constData(), &room) == 0 && room.f_bavail == 0)
        return FileCause::DiskFull;
    return cause == FileCause::None ? FileCause::Other : cause;
}

QString OsError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Removes what interrupted writes of target left in its folder: only plain files of this user
// with the temporary name of that very file.
void RemoveStrayTemporaries(const QString& folder, const QString& target)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList({QLatin1Char('.') + target + QLatin1String(kTemporaryInfix) + QLatin1Char('*')},
                                            QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (!IsTemporaryOf(name, target))
            continue;
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        struct stat info {};
        if (::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid())
            ::unlink(path.constData());
    }
}

} // namespace

QString TargetOf(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    // Through every link to the file; a link to nowhere names the file to create.
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    QString target = path;
    for (int hops = 0; hops < 40 && QFileInfo(target).isSymLink(); ++hops)
        target = QFileInfo(target).symLinkTarget();
    return target;
}

bool IsTemporaryOf(const QString& name, const QString& target)
{
    static const QRegularExpression random(QStringLiteral("^[A-Za-z0-9]{6}$"));
    const QString prefix = QLatin1Char('.') + target + QLatin1String(kTemporaryInfix);
    return name.startsWith(prefix) && random.match(name.mid(prefix.size())).hasMatch();
}

bool SyncFolder(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool Stream(const QString& path, Access access, const std::function<bool(QIODevice&)>& writer, QString* error,
            FileCause* cause)
{
    FileCause ignored = FileCause::None;
    FileCause& why = cause ? *cause : ignored;
    why = FileCause::None;
    const QFileInfo target(TargetOf(path));
    const QString folder = target.absolutePath();
    if (target.isDir()) {
        why = FileCause::NotRegularFile;
        return Fail(error, QStringLiteral("%1 is a folder").arg(target.filePath()));
    }
    // The mode of the file replaced is kept; a file its owner made read-only is left alone.
    struct stat existing {};
    const bool exists = ::stat(QFile::encodeName(target.absoluteFilePath()).constData(), &existing) == 0;
    const bool keepMode = exists && access != Access::ReadOnly;
    if (keepMode && !S_ISREG(existing.st_mode)) {
        why = FileCause::NotRegularFile;
        return Fail(error, QStringLiteral("%1 is not a plain file").arg(target.filePath()));
    }
    if (keepMode && (existing.st_mode & S_IWUSR) == 0) {
        why = FileCause::ReadOnly;
        return Fail(error, QStringLiteral("%1 is read-only").arg(target.filePath()));
    }
    // Made with mode 0600, so the content is private from the first byte.
    QTemporaryFile file(folder + QStringLiteral("/.") + target.fileName() + QLatin1String(kTemporaryInfix) +
                        QStringLiteral("XXXXXX"));
    if (!file.open()) {
        why = CauseNow(folder);
        return Fail(error, file.errorString());
    }
    bool written = false;
    try {
        written = writer(file);
    } catch (...) {
        file.remove();
        throw;
    }
    if (!written || !file.flush() || file.error() != QFileDevice::NoError) {
        why = CauseNow(folder);
        return Fail(error, file.errorString());
    }
    if (::fsync(file.handle()) != 0) {
        why = CauseNow(folder);
        return Fail(error, OsError());
    }
    if (keepMode) {
        if (::fchmod(file.handle(), existing.st_mode & 07777) != 0) {
            why = CauseNow(folder);
            return Fail(error, OsError());
        }
    } else if (access != Access::Private && !file.setPermissions(PermissionsOf(access))) {
        why = CauseNow(folder);
        return Fail(error, file.errorString());
    }
    const QByteArray from = QFile::encodeName(file.fileName());
    const QByteArray to = QFile::encodeName(target.absoluteFilePath());
    if (::rename(from.constData(), to.constData()) != 0) {
        why = CauseNow(folder);
        return Fail(error, OsError());   // the temporary file goes with `file`
    }
    file.setAutoRemove(false);
    SyncFolder(folder);
    RemoveStrayTemporaries(folder, target.fileName());
    return true;
}

bool Write(const QString& path, const char* data, qint64 size, Access access, QString* error, FileCause* cause)
{
    return Stream(
        path, access, [&](QIODevice& out) { return out.write(data, size) == size; }, error, cause);
}

} // namespace AtomicFile
