#include "singleinstancelock.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace {

SingleInstanceLock::OwnerLookup& OwnerOverride()
{
    static SingleInstanceLock::OwnerLookup lookup;
    return lookup;
}

bool Inspect(const QByteArray& path, struct stat& info)
{
    if (path.isEmpty() || ::lstat(path.constData(), &info) != 0)
        return false;
    if (OwnerOverride())
        info.st_uid = OwnerOverride()(path, info.st_uid);
    return true;
}

bool IsPrivateFolder(const QByteArray& path)
{
    struct stat info {};
    return Inspect(path, info) && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

} // namespace

SingleInstanceLock::SingleInstanceLock(const QString& lockFilePath) : m_path(lockFilePath)
{
    if (m_path.isEmpty())
        return;
    m_lock = std::make_unique<QLockFile>(m_path);
    // The update program may run for minutes: only a dead owner makes the lock stale, never its age.
    m_lock->setStaleLockTime(0);
}

SingleInstanceLock::~SingleInstanceLock()
{
    if (m_lock && m_lock->isLocked())
        m_lock->unlock();
}

bool SingleInstanceLock::TryAcquire()
{
    if (!m_lock)
        return true;   // without a private folder a planted lock could keep the program from starting
    const QByteArray path = QFile::encodeName(m_path);
    struct stat planted {};
    if (Inspect(path, planted) && (planted.st_uid != ::getuid() || !S_ISREG(planted.st_mode)))
        ::unlink(path.constData());
    return m_lock->tryLock(0);
}

void SingleInstanceLock::SetOwnerLookup(OwnerLookup lookup)
{
    OwnerOverride() = std::move(lookup);
}

QString SingleInstanceLock::PrivateFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && IsPrivateFolder(runtime))
        return QFile::decodeName(runtime);
    const QByteArray folder = QFile::encodeName(QDir::tempPath()) + "/norvella-" + QByteArray::number(::getuid());
    if (::mkdir(folder.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return {};
    return IsPrivateFolder(folder) ? QFile::decodeName(folder) : QString();
}

QString SingleInstanceLock::InPrivateFolder(const QString& name)
{
    if (name.startsWith(QLatin1Char('/')))
        return name;
    const QString folder = PrivateFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

bool SingleInstanceLock::OwnedByMe(const QString& path)
{
    struct stat info {};
    return Inspect(QFile::encodeName(path), info) && info.st_uid == ::getuid();
}
