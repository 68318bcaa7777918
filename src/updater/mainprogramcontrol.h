#pragma once

#include "updatesettings.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

// The running main programs of this program folder: asks them to close through the main
// program's single-instance channel (so the user can save), waits, and forces only those that
// remain, of this user, whose executable is the main executable of this program folder.
// Processes of other folders and other users are never touched.
class MainProgramControl : public QObject
{
    Q_OBJECT
public:
    explicit MainProgramControl(const UpdateSettings& settings, QObject* parent = nullptr);

    // Process ids of this user whose executable is executablePath (also after that file was
    // replaced or deleted); the calling process is never listed.
    static QList<qint64> RunningInstances(const QString& executablePath);

    // Starts the closing; Finished(true) when no instance of this folder runs any more.
    void CloseAll();
    // Some instance of this folder was running when CloseAll started.
    bool WasRunning() const { return m_wasRunning; }
    bool CloseWasRequested() const { return m_closeRequested; }
    // Instances that had to be ended by a signal.
    QList<qint64> ForcedInstances() const { return m_forced; }

    // Starts the main program of this folder, detached and visible; false when it is missing or
    // does not start.
    bool StartMainProgram();

signals:
    void Finished(bool allClosed);

private:
    enum class Phase { Idle, WaitingForClose, Terminating, Killing };

    void Poll();
    void SignalRemaining(int signal);
    void Finish(bool ok);
    QString ExecutablePath() const;

    UpdateSettings m_settings;
    QTimer m_poll;
    QElapsedTimer m_phaseClock;
    Phase m_phase = Phase::Idle;
    bool m_wasRunning = false;
    bool m_closeRequested = false;
    QList<qint64> m_forced;
};
