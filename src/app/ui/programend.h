#pragma once

#include <QObject>

#include <functional>

#include <signal.h>

class QSessionManager;
class QSocketNotifier;
class TFrmMain;

// The ways the program is told to end from outside its windows: the signals a logout, a
// shutdown or a closing terminal sends (SIGTERM, SIGHUP, SIGINT), the session manager's request
// before the session ends, and a close asked over the instance channel. Each goes through the
// main window's own close, so a changed card is asked about as at every other close; a user who
// keeps the card (a save given up after "Sì") keeps the program running. With nothing to ask
// the window closes at once and the program ends.
class ProgramEnd : public QObject {
    Q_OBJECT
public:
    explicit ProgramEnd(TFrmMain& main, QObject* parent = nullptr);
    // The signals go back to what they did before WatchSignals.
    ~ProgramEnd() override;
    ProgramEnd(const ProgramEnd&) = delete;
    ProgramEnd& operator=(const ProgramEnd&) = delete;

    // From now on SIGTERM, SIGHUP and SIGINT close the main window instead of ending the process
    // on the spot; one object at a time watches them. False when they cannot be watched (they
    // then keep ending the program at once).
    bool WatchSignals();

    // The main window's close. True when the window closed and the program is ending; false
    // when the user kept it open, or when another close is still waiting for its answer (that
    // close decides).
    bool Close();

    // The session manager's request before the session ends, while the user may still be asked:
    // when the main window's close has a question, the close runs now; a user who keeps the card
    // cancels the end of the session. Without a question nothing happens here: the program ends
    // when the session ends it.
    void CommitData(QSessionManager& manager);
    // The same with what the manager offers as calls: whether the user may be asked (asking for
    // that permission), and the cancel of the session's end.
    void CommitData(const std::function<bool()>& allowsInteraction, const std::function<void()>& cancel);

signals:
    // A termination signal came in; the close it leads to follows.
    void SignalReceived(int signal);

private:
    void ReadSignals();

    TFrmMain& m_main;
    bool m_closing = false;
    int m_fds[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
    bool m_watching = false;
    struct sigaction m_before[3] = {};
};
