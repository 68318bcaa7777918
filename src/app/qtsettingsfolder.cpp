#include "app/qtsettingsfolder.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QtSettingsFolder {

namespace {

// Qt saves its settings through a temporary file that takes the mode of the file it replaces:
// a file made (or narrowed) to 0600 here stays private through every later save. Only a plain
// file of this user is touched; a link is not followed.
void KeepPrivate(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    int fd = -1;
    do {
        fd = ::open(name.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK,
                    S_IRUSR | S_IWUSR);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid()
        && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        (void)::fchmod(fd, info.st_mode & (S_IRUSR | S_IWUSR));
    ::close(fd);
}

} // namespace

void KeepIn(const QString& programFolder)
{
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, programFolder);
    KeepPrivate(QDir(programFolder).filePath(QString::fromLatin1(kFileName)));
}

} // namespace QtSettingsFolder
