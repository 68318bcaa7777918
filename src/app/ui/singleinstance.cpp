#include "app/ui/singleinstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <unistd.h>

namespace {
constexpr qsizetype kMaxCommandLength = 64;
}

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent), m_name(name.isEmpty() ? DefaultName() : name)
{
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    if (m_lock)
        m_lock->unlock();
}

QString SingleInstance::DefaultName()
{
    const QString override = qEnvironmentVariable("NORVELLA_INSTANCE_NAME");
    if (!override.isEmpty())
        return override;
    return QStringLiteral("Norvella-") + QString::number(::getuid());
}

QString SingleInstance::LockFilePath(const QString& name)
{
    return QDir::tempPath() + QLatin1Char('/') + name + QStringLiteral(".lock");
}

bool SingleInstance::TryBecomeFirst()
{
    m_lock = std::make_unique<QLockFile>(LockFilePath(m_name));
    // A lock is stale only when its process is gone; a live first instance keeps it however old.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() == QLockFile::LockFailedError) {
            m_lock.reset();
            return false;
        }
        // The lock cannot be made at all (no temporary folder, no rights): run as the first
        // instance rather than refuse to start.
    }
    m_first = true;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // We hold the lock, so a socket by that name is the leftover of a crashed instance.
        QLocalServer::removeServer(m_name);
        m_server->listen(m_name);
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
    return true;
}

void SingleInstance::OnNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        // A client that never finishes its line is dropped.
        QTimer::singleShot(5000, socket, [socket] { socket->abort(); });
        if (socket->bytesAvailable() > 0)
            OnReadyRead(socket);
    }
}

void SingleInstance::OnReadyRead(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxCommandLength)
            socket->abort();
        return;
    }
    const QByteArray command = socket->readLine(kMaxCommandLength + 1).trimmed();
    QByteArray answer;
    bool close = false;
    if (command == "raise") {
        answer = "ok";
        // Raised after the answer is on its way, so the sender never waits on our window.
        QTimer::singleShot(0, this, &SingleInstance::RaiseRequested);
    } else if (command == "where") {
        answer = QCoreApplication::applicationFilePath().toUtf8();
    } else if (command == "close") {
        answer = "ok";
        close = true;
    } else {
        answer = "unknown";
    }
    socket->write(answer + '\n');
    socket->flush();
    socket->disconnectFromServer();
    if (close)
        QTimer::singleShot(0, this, &SingleInstance::CloseRequested);
}

QByteArray SingleInstance::SendCommand(const QString& name, const QByteArray& command, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The first instance may hold the lock but not listen yet: try again until the deadline.
    for (;;) {
        socket.connectToServer(name);
        if (socket.waitForConnected(int(std::max<qint64>(1, deadline.remainingTime()))))
            break;
        if (deadline.hasExpired())
            return {};
        QThread::msleep(50);
    }
    socket.write(command + '\n');
    if (!socket.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime()))))
        return {};
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (socket.bytesAvailable() == 0
            && !socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            break;
        answer += socket.readAll();
    }
    const qsizetype end = answer.indexOf('\n');
    if (end < 0)
        return {};
    return answer.left(end);
}
