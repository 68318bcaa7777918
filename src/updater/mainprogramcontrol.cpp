#include "mainprogramcontrol.h"

#include "foundation/executablelock.h"
#include "foundation/privateruntimefolder.h"
#include "instancechannel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>

namespace {

const int PollIntervalMs = 100;
const int ChannelTimeoutMs = 3000;
const qsizetype MaxAnswerBytes = 64;

} // namespace

MainProgramControl::MainProgramControl(const UpdateSettings& settings, QObject* parent)
    : QObject(parent), m_settings(settings), m_mainLock(PrivateRuntimeFolder::ChannelLockPath(settings.channelName))
{
    m_poll.setInterval(PollIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, &MainProgramControl::Poll);
}

MainProgramControl::~MainProgramControl() = default;

QString MainProgramControl::ExecutablePath() const
{
    const QString canonical = QFileInfo(m_settings.MainExecutablePath()).canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(m_settings.programFolder).canonicalFilePath();
    return (folder.isEmpty() ? QDir::cleanPath(m_settings.programFolder) : folder) + QLatin1Char('/') +
           QLatin1String(UpdateSettings::MainExecutableName);
}

void MainProgramControl::CloseAll()
{
    m_closeRequested = false;
    m_wasRunning = false;
    m_error.clear();
    m_phaseClock.start();
    m_poll.start();
    // A free lock: no main program runs, and none can start until the lock is released.
    if (m_mainLock.TryAcquire()) {
        QMetaObject::invokeMethod(this, [this] { ChannelClear(); }, Qt::QueuedConnection);
        return;
    }
    // Only a main program that runs from this program folder is asked to close; the channel is
    // per user, so it may belong to a copy of the program in another folder, which is left alone
    // (this folder's copy cannot run beside it).
    const std::optional<QString> where = InstanceChannel::Request(m_settings.channelName, QStringLiteral("where"), ChannelTimeoutMs);
    if (where && !where->isEmpty() && QFileInfo(*where).canonicalFilePath() != ExecutablePath()) {
        QMetaObject::invokeMethod(this, [this] { ChannelClear(); }, Qt::QueuedConnection);
        return;
    }
    m_wasRunning = true;
    if (where) {
        AskToClose();
        return;
    }
    // The lock is held but nobody answers yet (a main program starting): wait for the lock or
    // for the channel.
    m_phase = Phase::WaitingForLock;
}

void MainProgramControl::AskToClose()
{
    m_phase = Phase::WaitingForAnswer;
    m_phaseClock.restart();
    m_answer.clear();
    m_closeRequested = true;
    const QString path = PrivateRuntimeFolder::ChannelPath(m_settings.channelName);
    if (path.isEmpty() || !PrivateRuntimeFolder::OwnedByMe(QFile::encodeName(path))) {
        m_phase = Phase::WaitingForLock;   // the lock tells whether it still runs
        return;
    }
    m_socket = new QLocalSocket(this);
    connect(m_socket, &QLocalSocket::readyRead, this, &MainProgramControl::OnAnswer);
    connect(m_socket, &QLocalSocket::disconnected, this, &MainProgramControl::OnAnswer);
    connect(m_socket, &QLocalSocket::errorOccurred, this, &MainProgramControl::OnAnswer);
    m_socket->connectToServer(path);
    if (m_socket)   // a connection refused at once has been handled already
        m_socket->write("close\n");
}

void MainProgramControl::OnAnswer()
{
    if (m_phase != Phase::WaitingForAnswer || !m_socket)
        return;
    m_answer += m_socket->read(MaxAnswerBytes);
    const qsizetype end = m_answer.indexOf('\n');
    if (end < 0 && m_socket->state() == QLocalSocket::ConnectedState && m_answer.size() < MaxAnswerBytes)
        return;
    const QByteArray answer = m_answer.left(end).trimmed();
    m_socket->disconnect(this);
    m_socket->deleteLater();
    m_socket = nullptr;
    if (answer == "kept") {
        Finish(false, QStringLiteral("the main program was kept open"));
        return;
    }
    // "closed": the main program is ending and its lock goes with it. A channel that broke
    // without an answer leaves the lock to tell whether the program still runs.
    m_phase = Phase::WaitingForLock;
    m_phaseClock.restart();
    Poll();
}

void MainProgramControl::Poll()
{
    switch (m_phase) {
    case Phase::Idle:
        return;
    case Phase::WaitingForAnswer:
        if (m_phaseClock.elapsed() >= m_settings.closeWaitMs)
            Finish(false, QStringLiteral("the main program did not close in time"));
        return;
    case Phase::WaitingForLock:
        if (m_mainLock.TryAcquire()) {
            ChannelClear();
        } else if (!m_closeRequested && InstanceChannel::Request(m_settings.channelName, QStringLiteral("where"), PollIntervalMs)) {
            AskToClose();
        } else if (m_phaseClock.elapsed() >= (m_closeRequested ? m_settings.releaseWaitMs : m_settings.closeWaitMs)) {
            Finish(false, QStringLiteral("the main program is still running"));
        }
        return;
    case Phase::WaitingForExecutable:
        if (!ExecutableLock::InUse(ExecutablePath()))
            Finish(true);
        else if (m_phaseClock.elapsed() >= m_settings.closeWaitMs)
            Finish(false, QStringLiteral("a main program of this folder runs out of reach of the channel"));
        return;
    }
}

void MainProgramControl::ChannelClear()
{
    // Every main program holds a lock on its executable: one of this folder may still run in
    // another session or with another private folder, where the channel does not reach. It
    // cannot be asked to close; the update waits a while for it to end, and never installs
    // beside it.
    if (!ExecutableLock::InUse(ExecutablePath())) {
        Finish(true);
        return;
    }
    m_wasRunning = true;
    m_phase = Phase::WaitingForExecutable;
    m_phaseClock.restart();
    m_poll.start();
}

void MainProgramControl::Finish(bool ok, const QString& error)
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    m_poll.stop();
    m_phase = Phase::Idle;
    m_error = error;
    emit Finished(ok);
}

void MainProgramControl::ReleaseMainLock()
{
    m_mainLock.Release();
}

bool MainProgramControl::StartMainProgram()
{
    ReleaseMainLock();
    const QString executable = m_settings.MainExecutablePath();
    if (!QFileInfo(executable).isFile())
        return false;
    return QProcess::startDetached(executable, {}, m_settings.programFolder);
}
