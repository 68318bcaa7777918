#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QProcess;

// Copies of the main-program stand-in running from temporary program folders. Every process
// that a copy logs as started (also those the update program starts) is ended by pid when the
// object goes away.
class FixtureProcesses
{
public:
    explicit FixtureProcesses(const QString& logPath);
    ~FixtureProcesses();

    // Copies the stand-in into folder as "Norvella" (executable).
    static bool Install(const QString& folder);
    // How long a fixture program may take to start: generous, for sanitizer builds on a busy machine
    // (a start that comes sooner ends the wait at once).
    static constexpr int kStartTimeoutMs = 30000;

    // How a started stand-in behaves: answers "close" with "closed" and ends; answers "kept" and
    // stays (the user kept the card open); holds the lock but never listens (still starting).
    enum class Mode { Answers, KeepsOpen, Silent };
    // Starts folder/Norvella on the channel name and waits until it runs.
    qint64 Start(const QString& folder, const QString& channelName, Mode mode = Mode::Answers);

    QStringList LogLines() const;
    // Pids logged as started from executable that are still alive.
    QList<qint64> Alive(const QString& executable) const;
    bool IsAlive(qint64 pid) const;
    bool WaitForStart(const QString& executable, int count, int timeoutMs) const;
    // Ends pid and waits until it is gone, reaped too: a dead holder of the channel's lock that
    // is not yet reaped still counts as running for the next copy.
    void End(qint64 pid);

private:
    QString m_log;
    QList<QProcess*> m_processes;
};
