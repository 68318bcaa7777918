/*
 * Holds a shared flock on a file for as long as the object lives, and tests whether anyone holds a
 * lock on a file by trying an exclusive one. m_fd is the descriptor the object owns. HoldShared
 * releases any earlier lock before taking a new one.
 */
#include "foundation/executablelock.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

int OpenForLock(const QString& path)
{
    if (path.isEmpty())
        return -1;
    const QByteArray name = QFile::encodeName(path);
    int fd = -1;
    do {
        // O_NONBLOCK keeps the open from waiting, and a signal-interrupted open is retried.
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int Flock(int fd, int operation)
{
    int rc = -1;
    do {
        rc = ::flock(fd, operation);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

} // namespace

ExecutableLock::~ExecutableLock()
{
    Release();
}

bool ExecutableLock::HoldShared(const QString& path)
{
    Release();
    const int fd = OpenForLock(path);
    if (fd < 0)
        return false;
    // With LOCK_NB the call fails at once when an exclusive lock is held elsewhere.
    if (Flock(fd, LOCK_SH | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void ExecutableLock::Release()
{
    if (m_fd >= 0) {
        ::close(m_fd); // the lock goes with the last descriptor of this open file
        m_fd = -1;
    }
}

bool ExecutableLock::InUse(const QString& path)
{
    const int fd = OpenForLock(path);
    if (fd < 0)
        return false;
    // Only EWOULDBLOCK counts as held, and other errors give false. A lock taken through another
    // open of the file, even in this process, also conflicts. A granted exclusive lock is dropped
    // by the close.
    const bool held = Flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}
