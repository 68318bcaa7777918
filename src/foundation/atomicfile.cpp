#include "foundation/atomicfile.h"

#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

namespace AtomicFile {
namespace {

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

} // namespace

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

bool Stream(const QString& path, Access access, const std::function<bool(QIODevice&)>& writer, QString* error)
{
    QSaveFile file(path);
    // A folder's writability is not needed for the rename when the file exists read-only.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return Fail(error, file.errorString());
    // The temporary file is private from the start; the final access is set once it is complete.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    bool written = false;
    try {
        written = writer(file);
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    if (!written || file.error() != QFileDevice::NoError) {
        const QString why = file.errorString();
        file.cancelWriting();
        return Fail(error, why);
    }
    if (access != Access::Private)
        file.setPermissions(PermissionsOf(access));
    // QSaveFile flushes and fsyncs the temporary file before it renames it over the old one.
    if (!file.commit())
        return Fail(error, file.errorString());
    SyncFolder(QFileInfo(path).absolutePath());
    return true;
}

bool Write(const QString& path, const char* data, qint64 size, Access access, QString* error)
{
    return Stream(
        path, access, [&](QIODevice& out) { return out.write(data, size) == size; }, error);
}

} // namespace AtomicFile
