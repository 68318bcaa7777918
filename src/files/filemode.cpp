/*
 * Reads, narrows and sets the rwx bits of output files through POSIX stat, chmod and fchmod,
 * masking everything to 0777 so file-type and special bits never pass. OutputPermissions combines
 * a source's bits with CreationMask, which reads the mask from the process's status file.
 */
#include "files/filemode.h"

#include <QFile>
#include <QFileDevice>

#include <sys/stat.h>

namespace FileMode {

namespace {

constexpr unsigned kPermissionBits = 0777;

} // namespace

std::optional<unsigned> PermissionsOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return static_cast<unsigned>(info.st_mode) & kPermissionBits;
}

unsigned CreationMask()
{
    // A file of /proc tells no size: it is read to its end at once.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:"))
                continue;
            bool ok = false;
            // The value after "Umask:" is octal; e.g. "Umask:\t0022" gives 022.
            const unsigned mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok)
                return mask & kPermissionBits;
        }
    }
    return 077;
}

unsigned OutputPermissions(unsigned from)
{
    // E.g. 0755 with mask 027 gives 0750.
    return from & kPermissionBits & ~CreationMask();
}

bool Apply(QIODevice& device, unsigned permissions)
{
    auto* file = qobject_cast<QFileDevice*>(&device);
    // Fails when the device is not a file device or has no open handle.
    return file && file->handle() >= 0 && ::fchmod(file->handle(), static_cast<mode_t>(permissions & kPermissionBits)) == 0;
}

bool Apply(const QString& path, unsigned permissions)
{
    const std::optional<unsigned> now = PermissionsOf(path);
    if (now && *now == (permissions & kPermissionBits))
        return true;
    return ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(permissions & kPermissionBits)) == 0;
}

} // namespace FileMode
