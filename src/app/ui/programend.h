#pragma once

#include <QObject>

#include <QList>
#include <QPointer>

#include <functional>

#include <signal.h>

class QSessionManager;
class QSocketNotifier;
class QTimer;
class QWidget;
class QWindow;

// The ways the program is told to end from outside its windows: the signals a logout, a
// shutdown or a closing terminal sends (SIGTERM, SIGHUP, SIGINT), the session manager's request
// before the session ends, and a close asked over the instance channel. Each goes through the
// main window's own close, so a changed card is asked about as at every other close; a user who
// keeps the card (a save given up after "Sì") keeps the program running. With nothing to ask
// the window closes at once and the program ends, also when the window is hidden in the tray.
// A request that comes while the card is being saved waits for the save; one that comes while
// the main window's close already waits for the user's answer is left to that close, and one that
// comes while a card command's save question waits ("Scheda modificata: memorizzare?" of the
// close-card command, say) is left to that question: once its answer has settled the card the
// program ends, and a user who keeps the card (a save given up) keeps the program running. A run of
// auto-typing is stopped first, as Esc stops it, and the close follows once it has ended: no key
// goes out once a signal has come (SignalPending), nor after a request has been handled. The
// question such an end waits for is brought in front of every window and given the keyboard as
// it comes up, the one already up when a request comes too: the request came from outside, and
// the user is elsewhere (in the update program, which keeps itself above the other windows). The
// windows its answer opens come up over it, as at any close.
class ProgramEnd : public QObject {
    Q_OBJECT
public:
    // What the end uses of the main window and of the running program.
    struct Host {
        std::function<bool()> close;       // the main window's close: true when it closed
        // The same once the user has answered the card's save question: nothing more is asked
        // about the card (may be empty: close serves).
        std::function<bool()> closeAnswered;
        std::function<bool()> closeAsks;   // whether that close asks the save question now
        std::function<bool()> closeWaits;  // a close of the main window waits for the user's answer
        std::function<bool()> cardQuestionWaits; // a card command's save question waits for the user's answer (may be empty)
        std::function<bool()> busy;        // a save or an open runs its key rounds, or auto-typing plays
        std::function<void()> stopRun;     // stops the run of auto-typing that plays (may be empty)
        std::function<void(QWindow*)> bringForward; // puts a window in front, with the keyboard (may be empty)
        std::function<void()> endProgram;  // ends the event loop (may be empty)
    };

    explicit ProgramEnd(Host host, QObject* parent = nullptr);
    // The signals go back to what they did before WatchSignals.
    ~ProgramEnd() override;
    ProgramEnd(const ProgramEnd&) = delete;
    ProgramEnd& operator=(const ProgramEnd&) = delete;

    // From now on SIGTERM, SIGHUP and SIGINT close the main window instead of ending the process
    // on the spot; one object at a time watches them. False when they cannot be watched (they
    // then keep ending the program at once).
    bool WatchSignals();
    // A termination signal has come (or is on its way to a thread of the process) that the event
    // loop has not handled yet. Safe to call at any time, from the GUI thread.
    static bool SignalPending();

    // A request to end from outside (a signal, the instance channel): the main window's close
    // now, or once the key rounds running have ended, or the outcome of the close that waits for
    // the user's answer. The outcome follows: the program ends, or Kept.
    void Request();

    // The main window's close now. True when the window closed and the program is ending; false
    // when the user kept it open, or when another close is still waiting for its answer (that
    // close decides).
    bool Close();

    // The main window's own close (its close button, a key, a command) was decided: a request
    // that waited for it has its outcome.
    void MainCloseDecided(bool closed);
    // A card command's save question was answered: a request that waited for it goes on once
    // the command has ended (settled), or the program goes on (Kept).
    void CardQuestionDecided(bool settled);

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
    // A request was answered by a user who kept the card: the program goes on.
    void Kept();

private:
    void ReadSignals();
    void Decided(bool closed);
    // The next modal window in front (the question) is brought forward once it is on the screen,
    // before the end is decided; with takeCurrent false the one up now is left where it is.
    void QuestionsForward(bool takeCurrent);
    void BringQuestionForward();
    static bool Ask(const std::function<bool()>& call) { return call && call(); }

    Host m_host;
    bool m_closing = false;
    // A request waits for the close that waits for the user's answer.
    bool m_waitingForAnswer = false;
    // A request waits for the answer to a card command's save question.
    bool m_waitingForCardAnswer = false;
    // That answer settled the card: the close that follows asks nothing more about it.
    bool m_cardAnswered = false;
    // A request waits for the key rounds: looked at again on each tick.
    QTimer* m_afterBusy = nullptr;
    // While an end asked from outside waits for its question: looks for it on each tick.
    QTimer* m_questionWatch = nullptr;
    QList<QPointer<QWidget>> m_forward; // the window up before the close, left where it is
    int m_fds[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
    bool m_watching = false;
    struct sigaction m_before[3] = {};
};
