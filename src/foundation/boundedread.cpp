/*
 * Reads a whole file with POSIX calls, refusing anything that is not a plain file or that is
 * larger than the bound. Read opens without blocking, checks the type and size with fstat, then
 * clears the non-blocking flag. It reads in a growing buffer and checks the bound again. On
 * failure, error and cause are filled through Fail or FailErrno.
 */
#include "foundation/boundedread.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BoundedRead {
namespace {

bool Fail(QString* error, FileCause* cause, FileCause why, const QString& text)
{
    if (error)
        *error = text;
    if (cause)
        *cause = why;
    return false;
}

bool FailErrno(QString* error, FileCause* cause)
{
    // errno is saved before strerror and the QString conversion can change it.
    const int e = errno;
    return Fail(error, cause, FileCauses::FromErrno(e), QString::fromLocal8Bit(std::strerror(e)));
}

} // namespace

bool Read(const QString& path, QByteArray& out, qint64 maxBytes, QString* error, FileCause* cause)
{
    // out is cleared first, so it is empty on every failure path.
    out.clear();
    if (cause)
        *cause = FileCause::None;
    // Not blocking, so that opening a FIFO returns at once; the flag goes once the file is
    // known to be a plain one.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return FailErrno(error, cause);
    // The descriptor is closed on every return.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return FailErrno(error, cause);
    if (!S_ISREG(info.st_mode))
        return Fail(error, cause, FileCause::NotRegularFile, QStringLiteral("not a plain file"));
    // This is an early refusal from the size fstat reports.
    if (info.st_size > maxBytes)
        return Fail(error, cause, FileCause::TooLarge, QStringLiteral("larger than %1 bytes").arg(maxBytes));
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        return FailErrno(error, cause);
    // What lies there now, up to one byte past the bound (a file still growing is refused).
    QByteArray data;
    // The one spare byte shows a file that has grown since fstat.
    data.resize(static_cast<qsizetype>(info.st_size) + 1);
    qint64 got = 0;
    for (;;) {
        if (got == data.size()) {
            if (got > maxBytes)
                break;
            // For example, an empty file gives a 1-byte buffer; once that fills, it grows to
            // min(maxBytes + 1, 4098), and the loop stops once maxBytes + 1 bytes are in.
            data.resize(static_cast<qsizetype>(std::min<qint64>(maxBytes + 1, got * 2 + 4096)));
        }
        const ssize_t n = ::read(fd, data.data() + got, static_cast<std::size_t>(data.size() - got));
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return FailErrno(error, cause);
        if (n == 0)
            break;
        got += n;
    }
    // More than maxBytes read means the file passed the bound while being read.
    if (got > maxBytes)
        return Fail(error, cause, FileCause::TooLarge, QStringLiteral("larger than %1 bytes").arg(maxBytes));
    data.resize(static_cast<qsizetype>(got));
    out = std::move(data);
    return true;
}

} // namespace BoundedRead
