#include "fixtureprocesses.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <csignal>
#include <unistd.h>

FixtureProcesses::FixtureProcesses(const QString& logPath) : m_log(logPath) {}

FixtureProcesses::~FixtureProcesses()
{
    // End by pid only what this test started or what the update program started for it.
    for (const QString& line : LogLines()) {
        const QStringList parts = line.split(QLatin1Char(' '));
        // A pid that is not a number becomes 0, which IsAlive rejects, so kill(0) is never sent to
        // this test's own process group.
        if (parts.size() >= 3 && parts[0] == QLatin1String("start")) {
            const qint64 pid = parts[1].toLongLong();
            if (IsAlive(pid))
                ::kill(static_cast<pid_t>(pid), SIGKILL);
        }
    }
    // A copy the update program started again may not have logged its start yet: it runs from a
    // program folder beside the log, and would outlive the test (holding the test's output open).
    const QString root = QFileInfo(QFileInfo(m_log).absolutePath()).canonicalFilePath() + QLatin1Char('/');
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        // The root is canonical and ends in a slash because /proc exe links hold resolved paths:
        // <root>/A/Norvella matches, while a sibling folder sharing the prefix does not; the test
        // process itself is spared.
        if (number && pid != ::getpid() && QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(entry)).startsWith(root))
            ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
    // The kills come first, so each wait returns as soon as the child is reaped, before its
    // QProcess is deleted.
    for (QProcess* process : m_processes) {
        process->waitForFinished(2000);
        delete process;
    }
}

bool FixtureProcesses::Install(const QString& folder)
{
    const QString target = folder + QStringLiteral("/Norvella");
    // QFile::copy does not overwrite, so an earlier copy is removed first.
    QFile::remove(target);
    if (!QFile::copy(QStringLiteral(NORVELLA_FIXTURE_PATH), target))
        return false;
    return QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                             QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

qint64 FixtureProcesses::Start(const QString& folder, const QString& channelName, Mode mode)
{
    // canonicalFilePath is empty when the file is missing, so Install must have run on folder; the
    // log is matched against this resolved form.
    const QString executable = QFileInfo(folder + QStringLiteral("/Norvella")).canonicalFilePath();
    // Lines already naming this executable are counted, so with one earlier start logged, the wait
    // below needs two.
    const int before = static_cast<int>(LogLines().filter(QStringLiteral(" ") + executable).size());
    auto* process = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NORVELLA_FIXTURE_LOG"), m_log);
    env.insert(QStringLiteral("NORVELLA_INSTANCE_NAME"), channelName);
    if (mode == Mode::Silent)
        env.insert(QStringLiteral("NORVELLA_FIXTURE_NO_CHANNEL"), QStringLiteral("1"));
    if (mode == Mode::KeepsOpen)
        env.insert(QStringLiteral("NORVELLA_FIXTURE_KEEP_OPEN"), QStringLiteral("1"));
    process->setProcessEnvironment(env);
    process->setProgram(executable);
    process->start();
    // The process is stored before any wait, so the destructor reaps it even when Start returns
    // -1.
    m_processes << process;
    if (!process->waitForStarted(kStartTimeoutMs) || !WaitForStart(executable, before + 1, kStartTimeoutMs))
        return -1;
    return process->processId();
}

QStringList FixtureProcesses::LogLines() const
{
    QFile file(m_log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A log that is missing or unreadable gives an empty list; SkipEmptyParts drops the empty
    // piece after the last newline.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool FixtureProcesses::IsAlive(qint64 pid) const
{
    // A zombie has no executable link any more.
    return pid > 0 && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).exists();
}

QList<qint64> FixtureProcesses::Alive(const QString& executable) const
{
    QList<qint64> pids;
    for (const QString& line : LogLines()) {
        const QStringList parts = line.split(QLatin1Char(' '));
        // The path is rejoined from every part after the pid, so a folder containing spaces still
        // compares equal; the match is exact, not a prefix.
        if (parts.size() >= 3 && parts[0] == QLatin1String("start") && parts.mid(2).join(QLatin1Char(' ')) == executable &&
            IsAlive(parts[1].toLongLong()))
            pids << parts[1].toLongLong();
    }
    return pids;
}

void FixtureProcesses::End(qint64 pid)
{
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    // A child of this object is reaped by waitForFinished, and only the first QProcess whose pid
    // matches is waited on.
    for (QProcess* process : m_processes) {
        if (process->processId() == pid) {
            process->waitForFinished(5000);
            return;
        }
    }
    // Started by the update program: its parent is not this test, the system reaps it.
    (void)QTest::qWaitFor([pid] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); }, 5000);
}

bool FixtureProcesses::WaitForStart(const QString& executable, int count, int timeoutMs) const
{
    // qWaitFor keeps the event loop running between full rereads of the log; count is the number
    // of start lines to reach, as in Start's before + 1.
    return QTest::qWaitFor(
        [&] { return LogLines().filter(QStringLiteral(" ") + executable).filter(QStringLiteral("start ")).size() >= count; },
        timeoutMs);
}
