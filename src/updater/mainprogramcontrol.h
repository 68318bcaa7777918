#pragma once

#include "singleinstancelock.h"
#include "updatesettings.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QLocalSocket;

// The main program of this program folder, as the update program sees it: only through the main
// program's single-instance channel and lock, both in the user's private folder (the main
// program is not dumpable, so nothing under /proc tells about it). CloseAll asks a running main
// program to close, waits for its answer "closed" (given once it has closed its card, asked about
// unsaved work and is ending), then for its lock, and keeps that lock until ReleaseMainLock: no
// main program can start while the update is installed. A copy of the program in another folder
// that holds the channel is left alone. A main program of this folder that the channel does not
// reach (another private folder) is found by the lock it holds on its executable: nothing is
// installed until it has ended.
class MainProgramControl : public QObject
{
    Q_OBJECT
public:
    explicit MainProgramControl(const UpdateSettings& settings, QObject* parent = nullptr);
    ~MainProgramControl() override;

    // Starts the closing; Finished(true) when no main program of this user runs and the lock is
    // held, or when the one that runs is of another folder; Finished(false) otherwise
    // (ErrorText() says why).
    void CloseAll();
    // A main program of this folder was running when CloseAll started.
    bool WasRunning() const { return m_wasRunning; }
    bool CloseWasRequested() const { return m_closeRequested; }
    QString ErrorText() const { return m_error; }
    // Lets a main program start again.
    void ReleaseMainLock();

    // Starts the main program of this folder, detached and visible; false when it is missing or
    // does not start.
    bool StartMainProgram();

signals:
    void Finished(bool allClosed);

private:
    enum class Phase { Idle, WaitingForAnswer, WaitingForLock, WaitingForExecutable };

    void Poll();
    void OnAnswer();
    void AskToClose();
    // The channel shows no main program of this folder (or the one it shows has closed): the
    // executable's lock has the last word.
    void ChannelClear();
    void Finish(bool ok, const QString& error = QString());
    QString ExecutablePath() const;

    UpdateSettings m_settings;
    SingleInstanceLock m_mainLock;
    QLocalSocket* m_socket = nullptr;
    QByteArray m_answer;
    QTimer m_poll;
    QElapsedTimer m_phaseClock;
    Phase m_phase = Phase::Idle;
    bool m_wasRunning = false;
    bool m_closeRequested = false;
    QString m_error;
};
