#include "foundation/atomicfile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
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

struct Staged::State {
    QFileInfo target;
    Access access;
    QTemporaryFile file;
    bool finished = false;
    bool committed = false;
};

Staged::Staged(const QString& path, Access access)
    : state_(new State{QFileInfo(TargetOf(path)), access, {}, false, false})
{
}

Staged::~Staged()
{
    delete state_;   // an uncommitted temporary file goes with it
}

QString Staged::Target() const
{
    return state_->target.absoluteFilePath();
}

bool Staged::Open(QString* error)
{
    const QFileInfo& target = state_->target;
    if (target.isDir())
        return Fail(error, QStringLiteral("%1 is a folder").arg(target.filePath()));
    // Made with mode 0600, so the content is private from the first byte.
    state_->file.setFileTemplate(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                                 QLatin1String(kTemporaryInfix) + QStringLiteral("XXXXXX"));
    if (!state_->file.open())
        return Fail(error, state_->file.errorString());
    return true;
}

QIODevice& Staged::Device()
{
    return state_->file;
}

bool Staged::Finish(QString* error)
{
    QTemporaryFile& file = state_->file;
    if (!file.isOpen() || !file.flush() || file.error() != QFileDevice::NoError)
        return Fail(error, file.errorString());
    if (::fsync(file.handle()) != 0)
        return Fail(error, OsError());
    if (state_->access != Access::Private && !file.setPermissions(PermissionsOf(state_->access)))
        return Fail(error, file.errorString());
    state_->finished = true;
    return true;
}

bool Staged::Commit(QString* error)
{
    if (!state_->finished && !Finish(error))
        return false;
    QTemporaryFile& file = state_->file;
    const QByteArray from = QFile::encodeName(file.fileName());
    const QByteArray to = QFile::encodeName(state_->target.absoluteFilePath());
    if (::rename(from.constData(), to.constData()) != 0)
        return Fail(error, OsError());   // the temporary file goes with `file`
    file.setAutoRemove(false);
    state_->committed = true;
    const QString folder = state_->target.absolutePath();
    SyncFolder(folder);
    RemoveStrayTemporaries(folder, state_->target.fileName());
    return true;
}

bool Stream(const QString& path, Access access, const std::function<bool(QIODevice&)>& writer, QString* error)
{
    Staged staged(path, access);
    if (!staged.Open(error))
        return false;
    if (!writer(staged.Device()))
        return Fail(error, staged.Device().errorString());
    return staged.Commit(error);
}

bool Write(const QString& path, const char* data, qint64 size, Access access, QString* error)
{
    return Stream(
        path, access, [&](QIODevice& out) { return out.write(data, size) == size; }, error);
}

} // namespace AtomicFile
