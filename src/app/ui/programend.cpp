#include "app/ui/programend.h"

#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <atomic>
#include <utility>
#include <cerrno>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kSignals[3] = {SIGTERM, SIGHUP, SIGINT};

// The write end of the signal socket of the watching object, -1 when none watches. A signal
// handler may touch only lock-free atomics and async-signal-safe calls.
std::atomic<int> g_signalWriteFd{-1};
static_assert(std::atomic<int>::is_always_lock_free);
// Set by the handler, cleared when the event loop reads the signal.
std::atomic<bool> g_signalUnread{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnEndSignal(int signal)
{
    const int savedErrno = errno;
    const int fd = g_signalWriteFd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        g_signalUnread.store(true, std::memory_order_relaxed);
        const unsigned char number = static_cast<unsigned char>(signal);
        // Non-blocking: a full socket already holds signals that are still to be read.
        [[maybe_unused]] const ssize_t written = ::write(fd, &number, 1);
    }
    errno = savedErrno;
}

} // namespace

ProgramEnd::ProgramEnd(Host host, QObject* parent) : QObject(parent), m_host(std::move(host))
{
    m_afterBusy = new QTimer(this);
    m_afterBusy->setInterval(20);
    connect(m_afterBusy, &QTimer::timeout, this, [this] {
        if (Ask(m_host.busy))
            return;
        m_afterBusy->stop();
        Request();
    });
    m_questionWatch = new QTimer(this);
    m_questionWatch->setInterval(50);
    connect(m_questionWatch, &QTimer::timeout, this, &ProgramEnd::BringQuestionForward);
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager& manager) { CommitData(manager); }, Qt::DirectConnection);
}

ProgramEnd::~ProgramEnd()
{
    if (m_watching) {
        for (int i = 0; i < 3; ++i)
            ::sigaction(kSignals[i], &m_before[i], nullptr);
        g_signalWriteFd.store(-1);
    }
    delete m_notifier;
    for (int fd : m_fds) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool ProgramEnd::SignalPending()
{
    if (g_signalWriteFd.load(std::memory_order_relaxed) < 0)
        return false;
    if (g_signalUnread.load(std::memory_order_relaxed))
        return true;
    // Sent, but its handler has not run yet: the kernel may have picked another thread of the
    // process, which still waits for a processor.
    sigset_t pending;
    if (::sigpending(&pending) != 0)
        return false;
    for (const int signal : kSignals) {
        if (sigismember(&pending, signal) == 1)
            return true;
    }
    return false;
}

bool ProgramEnd::WatchSignals()
{
    if (m_watching)
        return true;
    if (g_signalWriteFd.load() >= 0)
        return false;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, m_fds) != 0) {
        m_fds[0] = m_fds[1] = -1;
        return false;
    }
    m_notifier = new QSocketNotifier(m_fds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ProgramEnd::ReadSignals);
    g_signalWriteFd.store(m_fds[1]);
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i)
        ::sigaction(kSignals[i], &action, &m_before[i]);
    m_watching = true;
    return true;
}

void ProgramEnd::ReadSignals()
{
    // Every signal waiting is taken now; however many came, they ask one close. From here on the
    // request itself stops a run of auto-typing.
    g_signalUnread.store(false, std::memory_order_relaxed);
    bool any = false;
    unsigned char numbers[16];
    for (;;) {
        const ssize_t got = ::read(m_fds[0], numbers, sizeof numbers);
        if (got > 0) {
            for (ssize_t i = 0; i < got; ++i)
                emit SignalReceived(numbers[i]);
            any = true;
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        break;
    }
    if (any)
        Request();
}

void ProgramEnd::Request()
{
    // A close that waits for the user's answer (a signal's, the window's own, also while the
    // answer's save runs) decides for this request too: one question. A second close now would
    // take the window away under it.
    if (m_closing || Ask(m_host.closeWaits)) {
        m_waitingForAnswer = true;
        QuestionsForward(true);
        return;
    }
    // So does a card command's save question: a close now would ask the same question over it.
    if (Ask(m_host.cardQuestionWaits)) {
        m_waitingForCardAnswer = true;
        QuestionsForward(true);
        return;
    }
    // The key rounds of a save (or an open) run on their worker and the window takes no close
    // meanwhile: the request is carried out once they have ended, and the card is then as saved.
    // A run of auto-typing is stopped as Esc stops it (the request comes between two of its keys),
    // and the close follows once it has unwound: the window is then the user's again.
    if (Ask(m_host.busy)) {
        if (m_host.stopRun)
            m_host.stopRun();
        m_afterBusy->start();
        return;
    }
    Close();
}

bool ProgramEnd::Close()
{
    // A request that comes while a close waits for the user's answer (a second signal, the
    // session manager, the update program) is left to that close.
    if (m_closing || Ask(m_host.closeWaits) || Ask(m_host.cardQuestionWaits))
        return false;
    m_closing = true;
    QuestionsForward(false);
    const bool answered = std::exchange(m_cardAnswered, false);
    const bool closed = answered && m_host.closeAnswered ? m_host.closeAnswered() : m_host.close();
    m_closing = false;
    m_waitingForAnswer = false;
    Decided(closed);
    return closed;
}

void ProgramEnd::QuestionsForward(bool takeCurrent)
{
    if (!m_host.bringForward || m_questionWatch->isActive())
        return;
    m_forward.clear();
    if (!takeCurrent)
        m_forward.append(QApplication::activeModalWidget());
    m_questionWatch->start();
    BringQuestionForward();
}

void ProgramEnd::BringQuestionForward()
{
    QWidget* question = QApplication::activeModalWidget();
    if (!question || !question->isVisible() || m_forward.contains(question))
        return;
    QWindow* window = question->windowHandle();
    // Once the server shows it: the window manager takes no request for a window it has not
    // taken in.
    if (!window || !window->isExposed())
        return;
    // The question alone: the windows its answer opens come up over it, where the user is.
    m_questionWatch->stop();
    m_host.bringForward(window);
}

void ProgramEnd::MainCloseDecided(bool closed)
{
    // The main window's own close, or the one Close runs (which decides for itself).
    if (!m_waitingForAnswer || m_closing)
        return;
    m_waitingForAnswer = false;
    Decided(closed);
}

void ProgramEnd::CardQuestionDecided(bool settled)
{
    if (!m_waitingForCardAnswer)
        return;
    m_waitingForCardAnswer = false;
    if (!settled) {
        Decided(false);
        return;
    }
    // The command the question belongs to ends first (the card closes, is saved, or is left
    // for another); then the end asked for, with nothing more asked about the card: a change the
    // user chose not to save is dropped as answered.
    m_questionWatch->stop();
    m_forward.clear();
    m_cardAnswered = true;
    QTimer::singleShot(0, this, &ProgramEnd::Request);
}

void ProgramEnd::Decided(bool closed)
{
    m_cardAnswered = false;
    m_questionWatch->stop();
    m_forward.clear();
    if (!closed) {
        emit Kept();
        return;
    }
    // A main window closed while hidden in the tray is not the last window Qt sees close: the
    // loop is ended here, whatever windows the close left.
    if (m_host.endProgram)
        m_host.endProgram();
}

void ProgramEnd::CommitData(QSessionManager& manager)
{
    CommitData([&manager] { return manager.allowsInteraction(); }, [&manager] { manager.cancel(); });
}

void ProgramEnd::CommitData(const std::function<bool()>& allowsInteraction, const std::function<void()>& cancel)
{
    // Permission to ask is requested only when there is something to ask.
    if (m_closing || Ask(m_host.closeWaits) || Ask(m_host.cardQuestionWaits) || !Ask(m_host.closeAsks)
        || !allowsInteraction())
        return;
    // The close runs now: a run of auto-typing types nothing more.
    if (m_host.stopRun)
        m_host.stopRun();
    if (!Close())
        cancel();
}
