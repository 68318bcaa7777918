#include "foundation/atomicfile.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <optional>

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

QString OsError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The cause of the failure just met, from errno; a write that failed with no reason of its
// own on a folder with no room left is a full disk.
FileCause CauseNow(const QString& folder)
{
    const FileCause cause = FileCauses::FromErrno(errno);
    if (cause != FileCause::Other && cause != FileCause::None)
        return cause;
    struct statvfs room {};
    if (::statvfs(QFile::encodeName(folder).constData(), &room) == 0 && room.f_bavail == 0)
        return FileCause::DiskFull;
    return FileCause::Other;
}

// The file a temporary file name belongs to (".<target>.norvella-" and six letters or digits),
// or nothing for any other name.
std::optional<QString> TemporaryTarget(const QString& name)
{
    constexpr qsizetype kInfix = 10; // ".norvella-"
    constexpr qsizetype kTail = kInfix + 6;
    if (name.size() <= 1 + kTail || name.front() != QLatin1Char('.'))
        return std::nullopt;
    if (QStringView(name).mid(name.size() - kTail, kInfix) != QLatin1String(kTemporaryInfix))
        return std::nullopt;
    for (qsizetype i = name.size() - 6; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')))
            return std::nullopt;
    }
    return name.mid(1, name.size() - 1 - kTail);
}

// Removes the files of folder whose name `isStray` accepts: only plain files of this user.
void RemoveTemporaries(const QString& folder, const std::function<bool(const QString& name)>& isStray)
{
    // A plain look at every name: a name filter would have Qt build a pattern for it.
    QDirIterator names(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (names.hasNext()) {
        const QString path = names.next();
        if (!isStray(names.fileName()))
            continue;
        const QByteArray encoded = QFile::encodeName(path);
        struct stat info {};
        if (::lstat(encoded.constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid())
            ::unlink(encoded.constData());
    }
}

// Removes what interrupted writes of target left in its folder.
void RemoveStrayTemporaries(const QString& folder, const QString& target)
{
    RemoveTemporaries(folder, [&target](const QString& name) { return IsTemporaryOf(name, target); });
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

void RemoveStrays(const QString& folder, const QSet<QString>& targets)
{
    if (targets.isEmpty())
        return;
    RemoveTemporaries(folder, [&targets](const QString& name) {
        const std::optional<QString> target = TemporaryTarget(name);
        return target && targets.contains(*target);
    });
}

bool IsTemporaryOf(const QString& name, const QString& target)
{
    // ".<target>.norvella-" and the six letters or digits QTemporaryFile puts for "XXXXXX".
    const QString prefix = QLatin1Char('.') + target + QLatin1String(kTemporaryInfix);
    if (name.size() != prefix.size() + 6 || !name.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')))
            return false;
    }
    return true;
}

bool SyncFileSystem(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::syncfs(fd) == 0;
    ::close(fd);
    return ok;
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
    FileCause cause = FileCause::None;
    bool keepMode = false; // the target exists: its mode goes to the new file
    mode_t mode = 0;

    bool Fail(QString* error, const QString& why, FileCause because)
    {
        cause = because;
        return AtomicFile::Fail(error, why);
    }
    bool FailNow(QString* error, const QString& why) { return Fail(error, why, CauseNow(target.absolutePath())); }
};

Staged::Staged(const QString& path, Access access)
    : state_(new State{QFileInfo(TargetOf(path)), access, {}, false, false})
{
}

FileCause Staged::Cause() const
{
    return state_->cause;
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
    State& s = *state_;
    const QFileInfo& target = s.target;
    if (target.isDir())
        return s.Fail(error, QStringLiteral("%1 is a folder").arg(target.filePath()), FileCause::NotRegularFile);
    // The mode of the file replaced is kept; a file its owner made read-only is left alone.
    struct stat existing {};
    s.keepMode = s.access != Access::ReadOnly
              && ::stat(QFile::encodeName(target.absoluteFilePath()).constData(), &existing) == 0;
    if (s.keepMode && !S_ISREG(existing.st_mode))
        return s.Fail(error, QStringLiteral("%1 is not a plain file").arg(target.filePath()), FileCause::NotRegularFile);
    // Read-only: its owner may read it but not write it (a file of no access at all is no
    // one's choice to keep, and is replaced).
    if (s.keepMode && (existing.st_mode & (S_IRUSR | S_IWUSR)) == S_IRUSR)
        return s.Fail(error, QStringLiteral("%1 is read-only").arg(target.filePath()), FileCause::ReadOnly);
    // The new file keeps the old one's mode when its owner may read and write it.
    s.keepMode = s.keepMode && (existing.st_mode & (S_IRUSR | S_IWUSR)) == (S_IRUSR | S_IWUSR);
    s.mode = existing.st_mode & 07777;
    // Made with mode 0600, so the content is private from the first byte.
    s.file.setFileTemplate(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                           QLatin1String(kTemporaryInfix) + QStringLiteral("XXXXXX"));
    if (!s.file.open())
        return s.FailNow(error, s.file.errorString());
    return true;
}

QIODevice& Staged::Device()
{
    return state_->file;
}

bool Staged::Finish(QString* error, bool sync)
{
    State& s = *state_;
    QTemporaryFile& file = s.file;
    if (!file.isOpen() || !file.flush() || file.error() != QFileDevice::NoError)
        return s.FailNow(error, file.errorString());
    if (sync && ::fsync(file.handle()) != 0)
        return s.FailNow(error, OsError());
    if (s.keepMode) {
        if (::fchmod(file.handle(), s.mode) != 0)
            return s.FailNow(error, OsError());
    } else if (s.access != Access::Private && !file.setPermissions(PermissionsOf(s.access))) {
        return s.FailNow(error, file.errorString());
    }
    s.finished = true;
    return true;
}

bool Staged::Commit(QString* error, bool tidy)
{
    if (!state_->finished && !Finish(error))
        return false;
    QTemporaryFile& file = state_->file;
    const QByteArray from = QFile::encodeName(file.fileName());
    const QByteArray to = QFile::encodeName(state_->target.absoluteFilePath());
    if (::rename(from.constData(), to.constData()) != 0)
        return state_->FailNow(error, OsError());   // the temporary file goes with `file`
    file.setAutoRemove(false);
    state_->committed = true;
    if (!tidy)
        return true;
    const QString folder = state_->target.absolutePath();
    SyncFolder(folder);
    RemoveStrayTemporaries(folder, state_->target.fileName());
    return true;
}

bool Stream(const QString& path, Access access, const std::function<bool(QIODevice&)>& writer, QString* error,
            FileCause* cause, Tidy tidy)
{
    Staged staged(path, access);
    bool done = staged.Open(error);
    if (done && !writer(staged.Device())) {
        const FileCause why = CauseNow(QFileInfo(staged.Target()).absolutePath());
        if (cause)
            *cause = why;
        return Fail(error, staged.Device().errorString());
    }
    done = done && staged.Commit(error, false);
    if (done) {
        const QFileInfo target(staged.Target());
        SyncFolder(target.absolutePath());
        if (tidy == Tidy::Sweep)
            RemoveStrayTemporaries(target.absolutePath(), target.fileName());
    }
    if (cause)
        *cause = staged.Cause();
    return done;
}

bool Write(const QString& path, const char* data, qint64 size, Access access, QString* error, FileCause* cause)
{
    return Stream(
        path, access, [&](QIODevice& out) { return out.write(data, size) == size; }, error, cause);
}

} // namespace AtomicFile
