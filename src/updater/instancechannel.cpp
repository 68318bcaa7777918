/*
 * Sends one command line over a local socket and reads until a line end, with one deadline shared
 * by connect, write and every read, so the whole exchange is bounded by timeoutMs. Any failure on
 * the way returns nothing.
 */
#include "instancechannel.h"

#include "foundation/privateruntimefolder.h"

#include <QFile>

#include <QDeadlineTimer>
#include <QLocalSocket>

std::optional<QString> InstanceChannel::Request(const QString& channelName, const QString& command, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The main program's socket in the private folder, and only when it is this user's.
    const QString path = PrivateRuntimeFolder::ChannelPath(channelName);
    // An empty path or a socket owned by another user fails without connecting.
    if (path.isEmpty() || !PrivateRuntimeFolder::OwnedByMe(QFile::encodeName(path)))
        return std::nullopt;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime())))
        return std::nullopt;
    socket.write(command.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
        return std::nullopt;
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (deadline.hasExpired())
            return std::nullopt;
        // A wait that ends early still keeps bytes already buffered, so an answer sent just before
        // the socket closes counts.
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            answer += socket.readAll();
            if (answer.contains('\n'))
                break;
            return std::nullopt;
        }
        answer += socket.readAll();
        // An answer past 64 KiB with no line end is dropped, bounding memory.
        if (answer.size() > 65536)
            return std::nullopt;
    }
    socket.disconnectFromServer();
    // Only the first line is returned: "ok\r\nmore" gives "ok".
    answer.truncate(answer.indexOf('\n'));
    if (answer.endsWith('\r'))
        answer.chop(1);
    return QString::fromUtf8(answer);
}
