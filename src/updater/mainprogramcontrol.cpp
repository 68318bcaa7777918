#include "mainprogramcontrol.h"

#include "instancechannel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

const int PollIntervalMs = 100;
const int ChannelTimeoutMs = 3000;
const int KillWaitMs = 3000;

QString ProcessExecutable(qint64 pid)
{
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    char buffer[4096];
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    QString path = QFile::decodeName(QByteArray(buffer, static_cast<qsizetype>(n)));
    const QString deleted = QStringLiteral(" (deleted)");
    if (path.endsWith(deleted) && !QFileInfo::exists(path))
        path.chop(deleted.size());
    return path;
}

bool OwnedByMe(qint64 pid)
{
    struct stat info;
    const QByteArray dir = "/proc/" + QByteArray::number(pid);
    return ::stat(dir.constData(), &info) == 0 && info.st_uid == ::getuid();
}

// Sends a signal to pid only if it still is the process we mean; a process handle (pidfd) makes
// sure the check and the signal reach the same process even if the id is reused meanwhile.
bool SignalIfStillMain(qint64 pid, const QString& executable, int signal)
{
#if defined(SYS_pidfd_open) && defined(SYS_pidfd_send_signal)
    const long fd = ::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0);
    if (fd >= 0) {
        bool sent = false;
        if (OwnedByMe(pid) && ProcessExecutable(pid) == executable)
            sent = ::syscall(SYS_pidfd_send_signal, static_cast<int>(fd), signal, nullptr, 0) == 0;
        ::close(static_cast<int>(fd));
        return sent;
    }
    if (errno != ENOSYS)
        return false;
#endif
    if (!OwnedByMe(pid) || ProcessExecutable(pid) != executable)
        return false;
    return ::kill(static_cast<pid_t>(pid), signal) == 0;
}

} // namespace

MainProgramControl::MainProgramControl(const UpdateSettings& settings, QObject* parent)
    : QObject(parent), m_settings(settings)
{
    m_poll.setInterval(PollIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, &MainProgramControl::Poll);
}

QString MainProgramControl::ExecutablePath() const
{
    const QString canonical = QFileInfo(m_settings.MainExecutablePath()).canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(m_settings.programFolder).canonicalFilePath();
    return (folder.isEmpty() ? QDir::cleanPath(m_settings.programFolder) : folder) + QLatin1Char('/') +
           QLatin1String(UpdateSettings::MainExecutableName);
}

QList<qint64> MainProgramControl::RunningInstances(const QString& executablePath)
{
    QList<qint64> pids;
    const qint64 self = ::getpid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric || pid == self || !OwnedByMe(pid))
            continue;
        if (ProcessExecutable(pid) == executablePath)
            pids << pid;
    }
    return pids;
}

void MainProgramControl::CloseAll()
{
    const QString executable = ExecutablePath();
    m_forced.clear();
    m_closeRequested = false;
    m_wasRunning = !RunningInstances(executable).isEmpty();

    // Only an instance that runs from this program folder is asked to close; the channel is per
    // user, so it may belong to a copy of the program in another folder.
    const std::optional<QString> where = InstanceChannel::Request(m_settings.channelName, QStringLiteral("where"), ChannelTimeoutMs);
    if (where && !where->isEmpty() && QFileInfo(*where).canonicalFilePath() == executable) {
        const std::optional<QString> answer = InstanceChannel::Request(m_settings.channelName, QStringLiteral("close"), ChannelTimeoutMs);
        m_closeRequested = answer.has_value();
        m_wasRunning = true;
    }

    m_phase = m_closeRequested ? Phase::WaitingForClose : Phase::Terminating;
    if (m_phase == Phase::Terminating)
        SignalRemaining(SIGTERM);
    m_phaseClock.start();
    m_poll.start();
    QMetaObject::invokeMethod(this, &MainProgramControl::Poll, Qt::QueuedConnection);
}

void MainProgramControl::SignalRemaining(int signal)
{
    const QString executable = ExecutablePath();
    for (const qint64 pid : RunningInstances(executable)) {
        if (SignalIfStillMain(pid, executable, signal) && !m_forced.contains(pid))
            m_forced << pid;
    }
}

void MainProgramControl::Poll()
{
    if (m_phase == Phase::Idle)
        return;
    if (RunningInstances(ExecutablePath()).isEmpty()) {
        Finish(true);
        return;
    }
    const qint64 elapsed = m_phaseClock.elapsed();
    switch (m_phase) {
    case Phase::WaitingForClose:
        if (elapsed >= m_settings.closeWaitMs) {
            SignalRemaining(SIGTERM);
            m_phase = Phase::Terminating;
            m_phaseClock.restart();
        }
        break;
    case Phase::Terminating:
        if (elapsed >= m_settings.terminateWaitMs) {
            SignalRemaining(SIGKILL);
            m_phase = Phase::Killing;
            m_phaseClock.restart();
        }
        break;
    case Phase::Killing:
        if (elapsed >= KillWaitMs)
            Finish(false);
        break;
    case Phase::Idle:
        break;
    }
}

void MainProgramControl::Finish(bool ok)
{
    m_poll.stop();
    m_phase = Phase::Idle;
    emit Finished(ok);
}

bool MainProgramControl::StartMainProgram()
{
    const QString executable = m_settings.MainExecutablePath();
    if (!QFileInfo(executable).isFile())
        return false;
    return QProcess::startDetached(executable, {}, m_settings.programFolder);
}
