#include "app/ui/singleinstance.h"

#include "foundation/privateruntimefolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr qsizetype kMaxCommandLength = 64;
constexpr qsizetype kMaxAnswerLength = 65536;
constexpr int kClientTimeoutMs = 5000;
constexpr int kBacklog = 50;

// Owns a descriptor and closes it once.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { Reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return m_fd; }
    int Release() { return std::exchange(m_fd, -1); }
    void Reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

bool MakeAddress(const QByteArray& path, sockaddr_un& address)
{
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return true;
}

int StreamSocket()
{
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

// A connected non-blocking socket, or -1 when nobody listens at the path (or its queue is full).
int ConnectTo(const QByteArray& path)
{
    sockaddr_un address;
    if (!MakeAddress(path, address))
        return -1;
    Fd fd(StreamSocket());
    if (fd.Get() < 0)
        return -1;
    int result;
    do {
        result = ::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    } while (result < 0 && errno == EINTR);
    return result == 0 ? fd.Release() : -1;
}

int PollMs(const QDeadlineTimer& deadline)
{
    if (deadline.isForever())
        return -1;
    return int(std::clamp<qint64>(deadline.remainingTime(), 0, INT_MAX));
}

// Waits until fd is ready for events; false on timeout or error.
bool WaitFor(int fd, short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, PollMs(deadline));
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

// Writes all of data to a non-blocking socket within the deadline.
bool SendAll(int fd, QByteArray data, const QDeadlineTimer& deadline)
{
    while (!data.isEmpty()) {
        const ssize_t n = ::send(fd, data.constData(), size_t(data.size()), MSG_NOSIGNAL);
        if (n > 0)
            data.remove(0, qsizetype(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else if (!(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) || !WaitFor(fd, POLLOUT, deadline))
            return false;
    }
    return true;
}

// One client of the server: reads a command line, writes the answer, closes. A command whose
// answer is not known yet hands the connection over (Parker) to be answered later.
class ChannelConnection : public QObject {
public:
    using Answerer = std::function<std::optional<QByteArray>(const QByteArray& command)>;
    using Parker = std::function<void(int fd)>;

    ChannelConnection(int fd, Answerer answer, Parker park, QObject* parent)
        : QObject(parent), m_fd(fd), m_answer(std::move(answer)), m_park(std::move(park))
    {
        m_reader = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(m_reader, &QSocketNotifier::activated, this, [this] { OnReadable(); });
        // A client that never finishes its line is dropped.
        QTimer::singleShot(kClientTimeoutMs, this, [this] { Drop(); });
    }
    ~ChannelConnection() override { Shut(); }

    // Reads what is there already (the line may have come with the connection).
    void OnReadable()
    {
        char chunk[256];
        for (;;) {
            const ssize_t n = ::recv(m_fd, chunk, sizeof(chunk), 0);
            if (n > 0) {
                m_in.append(chunk, qsizetype(n));
                if (m_in.contains('\n') || m_in.size() > kMaxCommandLength)
                    break;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            break;  // the client hung up or the socket failed
        }
        const qsizetype end = m_in.indexOf('\n');
        if (end < 0 || end > kMaxCommandLength) {
            Drop();
            return;
        }
        m_reader->setEnabled(false);
        const std::optional<QByteArray> answer = m_answer(m_in.left(end).trimmed());
        if (!answer) {
            // The reader (disabled) goes with this object; the socket is answered later.
            m_park(std::exchange(m_fd, -1));
            deleteLater();
            return;
        }
        m_out = *answer + '\n';
        OnWritable();
    }

private:
    void OnWritable()
    {
        while (!m_out.isEmpty()) {
            const ssize_t n = ::send(m_fd, m_out.constData(), size_t(m_out.size()), MSG_NOSIGNAL);
            if (n > 0) {
                m_out.remove(0, qsizetype(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!m_writer) {
                    m_writer = new QSocketNotifier(m_fd, QSocketNotifier::Write, this);
                    connect(m_writer, &QSocketNotifier::activated, this, [this] { OnWritable(); });
                }
                return;
            }
            break;  // the client is gone; the command still counts
        }
        Drop();
    }

    void Drop()
    {
        if (m_fd < 0)
            return;
        Shut();
        deleteLater();
    }

    void Shut()
    {
        delete m_reader;
        m_reader = nullptr;
        delete m_writer;
        m_writer = nullptr;
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    int m_fd;
    Answerer m_answer;
    Parker m_park;
    QSocketNotifier* m_reader = nullptr;
    QSocketNotifier* m_writer = nullptr;
    QByteArray m_in;
    QByteArray m_out;
};

}  // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent), m_name(name.isEmpty() ? PrivateRuntimeFolder::DefaultChannelName() : name)
{
}

SingleInstance::~SingleInstance()
{
    AnswerClose(true);
    StopListening();
    if (m_lock)
        m_lock->unlock();
}

QString SingleInstance::LockFilePath(const QString& name)
{
    return PrivateRuntimeFolder::ChannelLockPath(name);
}

QString SingleInstance::SocketPath(const QString& name)
{
    return PrivateRuntimeFolder::ChannelPath(name);
}

SingleInstance::Start SingleInstance::TryBecomeFirst()
{
    // Without a private folder a lock could only be put where others may plant or remove it,
    // or beside the working directory: the program does not start at all.
    const QString lockPath = LockFilePath(m_name);
    if (lockPath.isEmpty())
        return Start::NoPrivateFolder;
    // A lock that is not this user's was planted: it does not count, and goes.
    PrivateRuntimeFolder::RemovePlantedLock(QFile::encodeName(lockPath));
    m_lock = std::make_unique<QLockFile>(lockPath);
    // A lock is stale only when its process is gone; a live first instance keeps it however old.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        const bool held = m_lock->error() == QLockFile::LockFailedError;
        m_lock.reset();
        // A lock that cannot be made in the private folder is no reason to run a second copy
        // beside one that may be running: only a free lock lets the program start.
        if (held)
            return Start::Second;
        qWarning("SingleInstance: cannot make the lock %s", qPrintable(lockPath));
        return Start::NoPrivateFolder;
    }
    m_first = true;
    if (!Listen())
        qWarning("SingleInstance: cannot listen at %s: %s", m_socketPath.constData(), std::strerror(errno));
    return Start::First;
}

bool SingleInstance::Listen()
{
    const QByteArray path = QFile::encodeName(SocketPath(m_name));
    m_socketPath = path;
    // Another user's socket is never talked to: it is replaced below.
    if (!path.isEmpty() && !PrivateRuntimeFolder::OwnedByMe(path))
        ::unlink(path.constData());
    sockaddr_un address;
    if (!MakeAddress(path, address)) {
        errno = ENAMETOOLONG;
        return false;
    }
    // A socket with a live server behind it is left alone. Anything else at the path is the
    // leftover of a crashed instance (we hold the lock) and is replaced.
    if (const int live = ConnectTo(path); live >= 0) {
        ::close(live);
        errno = EADDRINUSE;
        return false;
    }
    if (::unlink(path.constData()) < 0 && errno != ENOENT)
        return false;

    // Made in a private folder, given mode 0600 and then moved into place, so the socket is
    // never reachable with wider rights.
    const qsizetype slash = path.lastIndexOf('/');
    QByteArray folder = path.left(slash) + "/.nv-XXXXXX";
    if (!::mkdtemp(folder.data()))
        return false;
    const QByteArray madePath = folder + "/s";
    sockaddr_un madeAddress;
    Fd fd(StreamSocket());
    bool ok = fd.Get() >= 0 && MakeAddress(madePath, madeAddress);
    ok = ok && ::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&madeAddress), sizeof(madeAddress)) == 0;
    ok = ok && ::chmod(madePath.constData(), S_IRUSR | S_IWUSR) == 0;
    ok = ok && ::listen(fd.Get(), kBacklog) == 0;
    ok = ok && ::rename(madePath.constData(), path.constData()) == 0;
    const int savedErrno = errno;
    ::unlink(madePath.constData());
    ::rmdir(folder.constData());
    if (!ok) {
        errno = savedErrno;
        return false;
    }
    struct stat made {};
    if (::lstat(path.constData(), &made) == 0) {
        m_socketDevice = quint64(made.st_dev);
        m_socketInode = quint64(made.st_ino);
    }
    m_listenFd = fd.Release();
    m_notifier = new QSocketNotifier(m_listenFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SingleInstance::OnNewConnection);
    return true;
}

void SingleInstance::StopListening()
{
    if (m_listenFd < 0)
        return;
    delete m_notifier;
    m_notifier = nullptr;
    // The socket file goes only while it is still ours: a later instance may have put its own there.
    struct stat onDisk {};
    if (::lstat(m_socketPath.constData(), &onDisk) == 0 && quint64(onDisk.st_dev) == m_socketDevice
        && quint64(onDisk.st_ino) == m_socketInode)
        ::unlink(m_socketPath.constData());
    ::close(m_listenFd);
    m_listenFd = -1;
}

void SingleInstance::OnNewConnection()
{
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;  // nothing more waiting (or out of descriptors: the client times out)
        }
        auto* connection = new ChannelConnection(
            fd, [this](const QByteArray& command) { return Answer(command); },
            [this](int waiting) { m_pendingClose.append(waiting); }, this);
        connection->OnReadable();
    }
}

std::optional<QByteArray> SingleInstance::Answer(const QByteArray& command)
{
    if (command == "raise") {
        // Raised from the event loop, so the sender never waits on our window.
        QTimer::singleShot(0, this, &SingleInstance::RaiseRequested);
        return "ok";
    }
    if (command == "where")
        return QCoreApplication::applicationFilePath().toUtf8();
    if (command == "close") {
        // Answered by AnswerClose once the window has closed or stayed open.
        QTimer::singleShot(0, this, &SingleInstance::CloseRequested);
        return std::nullopt;
    }
    return QByteArray("unknown");
}

void SingleInstance::AnswerClose(bool closing)
{
    const QByteArray answer = closing ? QByteArray("closed\n") : QByteArray("kept\n");
    for (const int fd : std::exchange(m_pendingClose, {})) {
        SendAll(fd, answer, QDeadlineTimer(1000));
        ::close(fd);
    }
}

QByteArray SingleInstance::SendCommand(const QString& name, const QByteArray& command, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    const QByteArray path = QFile::encodeName(SocketPath(name));
    // The first instance may hold the lock but not listen yet: try again until the deadline.
    Fd fd;
    for (;;) {
        // Only a socket of this user is asked: another user's could answer anything.
        fd.Reset(PrivateRuntimeFolder::OwnedByMe(path) ? ConnectTo(path) : -1);
        if (fd.Get() >= 0)
            break;
        if (deadline.hasExpired())
            return {};
        QThread::msleep(ulong(std::clamp<qint64>(deadline.remainingTime(), 1, 50)));
    }
    if (!SendAll(fd.Get(), command + '\n', deadline))
        return {};
    QByteArray answer;
    while (!answer.contains('\n') && answer.size() <= kMaxAnswerLength) {
        char chunk[512];
        const ssize_t n = ::recv(fd.Get(), chunk, sizeof(chunk), 0);
        if (n > 0)
            answer.append(chunk, qsizetype(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else if (!(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) || !WaitFor(fd.Get(), POLLIN, deadline))
            break;
    }
    const qsizetype end = answer.indexOf('\n');
    if (end < 0)
        return {};
    return answer.left(end);
}
