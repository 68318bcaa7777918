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
    // Starts folder/Norvella with the channel name (empty: no channel) and waits until it runs.
    // How long a fixture program may take to start: generous, for sanitizer builds on a busy machine
    // (a start that comes sooner ends the wait at once).
    static constexpr int kStartTimeoutMs = 30000;

    qint64 Start(const QString& folder, const QString& channelName, bool ignoreTerm = false);

    QStringList LogLines() const;
    // Pids logged as started from executable that are still alive.
    QList<qint64> Alive(const QString& executable) const;
    bool IsAlive(qint64 pid) const;
    bool WaitForStart(const QString& executable, int count, int timeoutMs) const;

private:
    QString m_log;
    QList<QProcess*> m_processes;
};
