// Stand-in for the main program in the update program's tests. Like the main program it takes
// the lock of the single-instance channel named by NORVELLA_INSTANCE_NAME in the private folder
// (a second copy logs "second <pid> <path>" and ends), listens on the channel, answers "where" with its
// own path and "raise" with "ok", and answers "close" with "closed" and ends, releasing the lock
// as it exits. NORVELLA_FIXTURE_KEEP_OPEN=1 answers "kept" and stays, as when the user keeps an
// unsaved card; NORVELLA_FIXTURE_NO_CHANNEL=1 holds the lock but never listens. Appends
// "start <pid> <path>" (once it holds the lock and listens) and "close <pid>" lines to the file named by NORVELLA_FIXTURE_LOG,
// and ends when that file is gone.
#include "foundation/privateruntimefolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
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
    const QByteArray pid = QByteArray::number(::getpid());
    const QString name = PrivateRuntimeFolder::DefaultChannelName();
    QLockFile lock(PrivateRuntimeFolder::ChannelLockPath(name));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        Log("second " + pid + ' ' + QCoreApplication::applicationFilePath().toUtf8());
        return 0;
    }
    const bool keepOpen = qEnvironmentVariable("NORVELLA_FIXTURE_KEEP_OPEN") == QLatin1String("1");
    QLocalServer server;
    const QString channel = PrivateRuntimeFolder::ChannelPath(name);
    if (qEnvironmentVariable("NORVELLA_FIXTURE_NO_CHANNEL") != QLatin1String("1")) {
        QLocalServer::removeServer(channel);
        server.listen(channel);
    }
    QObject::connect(&server, &QLocalServer::newConnection, &server, [&server, &app, pid, keepOpen] {
        while (QLocalSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, &app, pid, keepOpen] {
                if (!socket->canReadLine())
                    return;
                const QByteArray command = socket->readLine().trimmed();
                if (command == "where") {
                    socket->write(QCoreApplication::applicationFilePath().toUtf8() + '\n');
                } else if (command == "close" && keepOpen) {
                    socket->write("kept\n");
                } else if (command == "close") {
                    Log("close " + pid);
                    socket->write("closed\n");
                    socket->flush();
                    QTimer::singleShot(50, &app, &QCoreApplication::quit);
                } else {
                    socket->write("ok\n");
                }
                socket->flush();
            });
        }
    });
    Log("start " + pid + ' ' + QCoreApplication::applicationFilePath().toUtf8());
    // A copy the update program started as its test ended (after the test's last look at the
    // log) ends with the test's folder, so none outlives the test.
    const QString log = qEnvironmentVariable("NORVELLA_FIXTURE_LOG");
    QTimer orphan;
    QObject::connect(&orphan, &QTimer::timeout, &app, [&app, log] {
        if (!QFile::exists(log))
            app.quit();
    });
    if (!log.isEmpty())
        orphan.start(200);
    return app.exec();
}
