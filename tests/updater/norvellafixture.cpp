// Stand-in for the main program in the update program's tests: listens on the single-instance
// channel named by NORVELLA_INSTANCE_NAME, answers "where" with its own path, "raise" with "ok",
// and on "close" answers "ok" and ends. Appends "start <pid> <path>" and "close <pid>" lines to
// the file named by NORVELLA_FIXTURE_LOG. NORVELLA_FIXTURE_NO_CHANNEL=1 runs without the channel;
// NORVELLA_FIXTURE_IGNORE_TERM=1 ignores SIGTERM.
#include "singleinstancelock.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <csignal>
#include <unistd.h>

namespace {

void Log(const QByteArray& line)
{
    const QString path = qEnvironmentVariable("NORVELLA_FIXTURE_LOG");
    if (path.isEmpty())
        return;
    QFile log(path);
    if (log.open(QIODevice::Append))
        log.write(line + '\n');
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The main program answers on its channel without SIGPIPE (an asker that has gone away ends
    // only that connection); the stand-in does the same.
    std::signal(SIGPIPE, SIG_IGN);
    if (qEnvironmentVariable("NORVELLA_FIXTURE_IGNORE_TERM") == QLatin1String("1"))
        std::signal(SIGTERM, SIG_IGN);
    const QByteArray pid = QByteArray::number(::getpid());

    QLocalServer server;
    // Where the main program listens: the user's private folder.
    const QString channel = SingleInstanceLock::InPrivateFolder(qEnvironmentVariable("NORVELLA_INSTANCE_NAME"));
    if (!channel.isEmpty() && qEnvironmentVariable("NORVELLA_FIXTURE_NO_CHANNEL") != QLatin1String("1")) {
        if (!server.listen(channel)) {
            QLocalServer::removeServer(channel);
            server.listen(channel);
        }
    }
    QObject::connect(&server, &QLocalServer::newConnection, &server, [&server, &app, pid] {
        while (QLocalSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, &app, pid] {
                if (!socket->canReadLine())
                    return;
                const QByteArray command = socket->readLine().trimmed();
                if (command == "where") {
                    socket->write(QCoreApplication::applicationFilePath().toUtf8() + '\n');
                } else if (command == "close") {
                    socket->write("ok\n");
                    socket->flush();
                    Log("close " + pid);
                    QTimer::singleShot(50, &app, &QCoreApplication::quit);
                } else {
                    socket->write("ok\n");
                }
                socket->flush();
            });
        }
    });
    Log("start " + pid + ' ' + QCoreApplication::applicationFilePath().toUtf8());
    return app.exec();
}
