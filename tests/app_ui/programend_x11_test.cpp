// The real program, started as a child process on the X server of the test script with its
// window manager, told to end by a real termination signal (or the update program's close
// request over the instance channel) while its card holds a change made with real keys: the main
// window's close asks the save question, "No" ends the program without writing, "Sì" writes the
// card and ends it; with nothing changed the program ends at once. So also minimised to the
// tray, during a save (the end waits for it) and over the question of the window's own close
// (that question decides, and a card kept keeps the window).
#include "app/tmodulo1.h"
#include "app/ui/singleinstance.h"
#include "card/cardsession.h"
#include "support/waitfor.h"
#include "support/widgetfakes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <csignal>
#include <future>
#include <string_view>

#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

// The X headers define Bool, Status and None: they come after every Qt header.
#include "programwindows.h"
#include "support/x11desktop.h"
#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace {

const QString kKey = QStringLiteral("Chiave-7x");

// The synthetic unmaps on the root by which a client withdraws its window (ICCCM 4.1.4): how the
// program's hide of its main window into the tray shows on the server.
class Withdrawals {
public:
    Withdrawals() : x_(XOpenDisplay(nullptr))
    {
        if (x_) {
            XSelectInput(x_, DefaultRootWindow(x_), SubstructureNotifyMask);
            XSync(x_, False);
        }
    }
    ~Withdrawals()
    {
        if (x_)
            XCloseDisplay(x_);
    }
    Withdrawals(const Withdrawals&) = delete;
    Withdrawals& operator=(const Withdrawals&) = delete;

    bool Ready() const { return x_ != nullptr; }
    bool Seen(Window w)
    {
        while (XPending(x_)) {
            XEvent e;
            XNextEvent(x_, &e);
            if (e.type == UnmapNotify && e.xunmap.send_event && e.xunmap.window == w)
                seen_.append(w);
        }
        return seen_.contains(w);
    }

private:
    Display* x_;
    QList<Window> seen_;
};

// The update program's close request over the instance channel: the command is sent at once, the
// answer ("closed" once the program is ending, "kept" when the user kept the card) read later.
class CloseRequest {
public:
    explicit CloseRequest(const QString& instance)
    {
        const QByteArray path = QFile::encodeName(SingleInstance::SocketPath(instance));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.isEmpty() || static_cast<size_t>(path.size()) >= sizeof address.sun_path)
            return;
        std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sent_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
                && ::send(fd_, "close\n", 6, MSG_NOSIGNAL) == 6;
    }
    ~CloseRequest()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    CloseRequest(const CloseRequest&) = delete;
    CloseRequest& operator=(const CloseRequest&) = delete;

    bool Sent() const { return sent_; }
    // The answer's line; empty when none came within the bound or the program ended without one.
    QByteArray Answer()
    {
        QByteArray answer;
        while (!answer.contains('\n')) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, kLongWaitMs) <= 0)
                break;
            char chunk[64];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            answer.append(chunk, n);
        }
        return answer.left(answer.indexOf('\n'));
    }

private:
    int fd_ = -1;
    bool sent_ = false;
};

// A window of the test for auto-typing to type into: every key press it takes is kept with the
// X server's time of the key.
class TypingTarget : public QLineEdit {
public:
    struct Key {
        QString text;
        unsigned long time;
    };
    static constexpr int kSentinelKey = 0x1000000 + 0xffff; // no key of a keyboard

    explicit TypingTarget(const QString& title)
    {
        setWindowTitle(title);
        resize(480, 60);
    }
    QList<Key> keys;
    bool sentinelSeen = false;

    // A key press sent to the window by the test itself: once the window has it, it has taken
    // every key the X server made before it.
    void SendSentinel(Display* x)
    {
        XEvent e{};
        e.xkey.type = KeyPress;
        e.xkey.display = x;
        e.xkey.window = static_cast<Window>(winId());
        e.xkey.root = DefaultRootWindow(x);
        e.xkey.keycode = XKeysymToKeycode(x, XK_F35) ? XKeysymToKeycode(x, XK_F35) : 255;
        e.xkey.same_screen = True;
        XSendEvent(x, e.xkey.window, True, KeyPressMask, &e);
        XSync(x, False);
        sentinelKeycode_ = e.xkey.keycode;
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (sentinelKeycode_ != 0 && event->nativeScanCode() == sentinelKeycode_ && event->timestamp() == 0) {
            sentinelSeen = true;
            return;
        }
        keys.append({event->text(), static_cast<unsigned long>(event->timestamp())});
        QLineEdit::keyPressEvent(event);
    }

private:
    quint32 sentinelKeycode_ = 0;
};

// The X server's time now: a property written on a window of the test's own connection, whose
// change the server reports with its time.
unsigned long ServerTimeNow(Display* x)
{
    XSetWindowAttributes a{};
    a.event_mask = PropertyChangeMask;
    const Window w = XCreateWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                                   CWEventMask, &a);
    XChangeProperty(x, w, XA_WM_NAME, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent e{};
    do {
        XWindowEvent(x, w, PropertyChangeMask, &e);
    } while (e.type != PropertyNotify);
    XDestroyWindow(x, w);
    XSync(x, False);
    return e.xproperty.time;
}

// The ways the program is told to end from outside: the termination signals, and the update
// program's close request (signal 0).
struct WayToEnd {
    const char* what;
    int signal;
};
constexpr WayToEnd kWaysToEnd[] = {
    {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}, {"the update program's close request", 0}};

class ProgramEndX11 : public X11UserTest {
protected:
    void SetUp() override
    {
        X11UserTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
        exe = Folder() + QStringLiteral("Norvella");
        ASSERT_TRUE(QFile::copy(QStringLiteral(NORVELLA_EXE), exe));
        ASSERT_NO_FATAL_FAILURE(WriteProgramCard(Folder(), CardPath(), kKey, 0, &rounds));
    }
    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning)
            KillTheProgram();
    }

    // The test display's window manager has been seen to crash some time after a killed
    // program's stack of modal windows went all at once: the dialogs are closed with Esc first,
    // the one in front first, and the program is killed with what Esc does not close (a key
    // field that holds text takes one Esc to empty itself; a question of Sì and No takes none).
    void KillTheProgram()
    {
        for (int unmoved = 0; unmoved < 2 && windows && windows->DialogTakesKeys();) {
            const Window front = windows->Focused();
            Press(XK_Escape);
            const bool moved = WaitFor([&] { return program.state() == QProcess::NotRunning || windows->Focused() != front; },
                                       "the dialog in front closed by Esc", 2000);
            unmoved = moved ? 0 : unmoved + 1;
        }
        program.kill();
        program.waitForFinished(5000);
    }

    QString Folder() const { return dir.path() + QLatin1Char('/'); }
    QString CardPath() const { return Folder() + QStringLiteral("Schede/Viaggi.tlq"); }
    QByteArray CardBytes() const
    {
        QFile file(CardPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The group captions of the card file as the program's reader reads it under kKey.
    QStringList GroupsOfTheCardFile() const
    {
        TModulo1 m(Folder());
        CardSession session(SessionComponents{m.Rin1, m.Rinpas, m.Lbrd}, m.SessionKeySecret());
        if (!session.MakeSessionKeys())
            return {QStringLiteral("<no session keys>")};
        session.SetKeyRounds(rounds);
        const QByteArray key = kKey.toLatin1();
        if (!session.Open(CardPath(), AsBytes(key)).ok())
            return {QStringLiteral("<not opened>")};
        QStringList groups;
        for (const auto& node : session.Card().groups.nodes)
            groups << node.text;
        return groups;
    }

    // A setting of the configuration the program reads at its start.
    void SetSetting(const QString& key, const QString& value)
    {
        ConfigFile config(Folder());
        ASSERT_TRUE(config.LoadListConf());
        for (int i = 0; i < config.ListConf.size(); ++i) {
            if (config.ListConf.at(i).section(u'=', 0, 0).trimmed() == key) {
                ASSERT_TRUE(config.PutIniLine(i, key + QStringLiteral(" = ") + value));
                return;
            }
        }
        FAIL() << "no line " << key.toStdString() << " in the configuration";
    }

    // The program started with the card: its open dialog comes up over the main window.
    void Start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        instance = QStringLiteral("NorvellaEndTest-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        env.insert(QStringLiteral("NORVELLA_INSTANCE_NAME"), instance);
        // The program's log of the clicks and closes it takes, which a failed wait shows.
        inputLog = Folder() + QStringLiteral("input.log");
        QFile::remove(inputLog);
        env.insert(QString::fromLatin1(X11InputLog::kVariable), inputLog);
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(exe, {CardPath()});
        ASSERT_TRUE(program.waitForStarted());
        windows = std::make_unique<ProgramWindows>(display->Handle(), program.processId());
    }

    // Waits for what the program shows; false (with what it said) when it ended instead.
    ::testing::AssertionResult Until(const std::function<bool()>& condition, const char* step)
    {
        const ::testing::AssertionResult shown =
            WaitFor([&] { return program.state() == QProcess::NotRunning || condition(); }, step);
        if (!shown)
            return shown;
        if (program.state() == QProcess::NotRunning)
            return ::testing::AssertionFailure() << "the program ended while the test waited for " << step
                                                 << "; it said: " << program.readAll().toStdString();
        return shown;
    }

    // The card opened with its key in the open dialog (the key, then Tab, as the dialog's hint
    // says).
    void OpenTheCard()
    {
        ASSERT_TRUE(Until([this] { return windows->DialogTakesKeys(); }, "the open dialog with the keyboard"));
        Type(kKey.toLatin1().constData());
        Press(XK_Tab);
        ASSERT_TRUE(Until([this] { return windows->MainTakesKeys(); }, "the main window with the card, taking keys"));
        mainWindow = windows->Focused();
        // The program drops the keys, clicks and closes that come while the open's key rounds
        // run, until its wait for their worker has seen it end (a poll of a few milliseconds):
        // the worker gone, then two turns of its event loop.
        ASSERT_TRUE(Until([this] { return UnnamedThreads().isEmpty(); }, "the open's worker done"));
        Settled();
    }
    // The open dialog closed with Esc: the main window without a card.
    void LeaveTheCardClosed()
    {
        ASSERT_TRUE(Until([this] { return windows->DialogTakesKeys(); }, "the open dialog with the keyboard"));
        Press(XK_Escape);
        ASSERT_TRUE(Until([this] { return windows->MainTakesKeys(); }, "the main window without a card, taking keys"));
        mainWindow = windows->Focused();
    }
    // Then a group added with Ctrl+H in the group dialog.
    void OpenTheCardAndAddAGroup()
    {
        OpenTheCard();
        if (HasFatalFailure())
            return;
        Chord({XK_Control_L}, XK_h);
        ASSERT_TRUE(Until([this] { return windows->DialogTakesKeys(); }, "the group dialog after Ctrl+H"));
        Type("viaggi");
        Press(XK_Return);
        ASSERT_TRUE(Until([this] { return windows->MainTakesKeys(); }, "the main window after the group was added"));
    }

    // The main window is on the screen (mapped and shown by the server).
    bool MainShown() const
    {
        XWindowAttributes a{};
        return mainWindow != 0 && XGetWindowAttributes(display->Handle(), mainWindow, &a) && a.map_state == IsViewable;
    }

    // The title bar's minimise, as a desktop's window manager iconifies the main window; the
    // program takes it into the tray (it withdraws the window; the lock on minimise follows).
    void MinimiseToTheTray()
    {
        Withdrawals withdrawals;
        ASSERT_TRUE(withdrawals.Ready());
        X11IconifyAsTheWindowManagerDoes(display->Handle(), mainWindow);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Until([&] { return withdrawals.Seen(mainWindow); }, "the main window withdrawn into the tray"));
    }

    // The close button of the main window's title bar (or Alt+F4): the window manager's request.
    void CloseButton()
    {
        Display* x = display->Handle();
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = mainWindow;
        e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(x, mainWindow, False, NoEventMask, &e);
        XSync(x, False);
    }

    // The request to end from outside: a signal, or the update program's close request (whose
    // answer is read from what this returns).
    std::unique_ptr<CloseRequest> AskToEnd(int signal)
    {
        if (signal != 0) {
            EXPECT_EQ(::kill(static_cast<pid_t>(program.processId()), signal), 0);
            return nullptr;
        }
        auto request = std::make_unique<CloseRequest>(instance);
        EXPECT_TRUE(request->Sent());
        return request;
    }
    // The program has taken what was sent to it before: two commands over the channel answered
    // one after the other, each read in a later turn of its event loop.
    void Settled()
    {
        for (int i = 0; i < 2; ++i)
            ASSERT_FALSE(SingleInstance::SendCommand(instance, "where", kLongWaitMs).isEmpty()) << "the channel's answer";
    }

    // The program's threads that have no name of their own: the workers of the key rounds and of
    // the re-encryption (std::thread) take the program's; Qt names its threads.
    QStringList UnnamedThreads() const
    {
        const QString task = QStringLiteral("/proc/%1/task/").arg(program.processId());
        QStringList found;
        for (const QString& tid : QDir(task).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm(task + tid + QStringLiteral("/comm"));
            if (tid.toLongLong() != program.processId() && comm.open(QIODevice::ReadOnly)
                && comm.readAll().trimmed() == "Norvella")
                found << tid;
        }
        return found;
    }
    ino_t CardInode() const
    {
        struct stat st {};
        return ::stat(QFile::encodeName(CardPath()).constData(), &st) == 0 ? st.st_ino : 0;
    }

    // The program has ended by itself, normally.
    void ExpectEnded()
    {
        ASSERT_TRUE(WaitFor([this] { return program.state() == QProcess::NotRunning; }, "the program's end"));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
        EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
    }

    QTemporaryDir dir;
    QString exe;
    int rounds = 0;
    QProcess program;
    QString instance;
    std::unique_ptr<ProgramWindows> windows;
    Window mainWindow = 0;
};

// SIGTERM over a card with a new group: the save question comes up; "No" ends the program and the
// card file stays as it was, "Sì" (Enter, the box's default answer) writes the group into it.
TEST_F(ProgramEndX11, ASignalOverAChangedCardAsksAndTheAnswerDecides)
{
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "Sì" : "No");
        const QByteArray before = CardBytes();
        ASSERT_FALSE(before.isEmpty());
        Start();
        OpenTheCardAndAddAGroup();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
        ASSERT_TRUE(Until([this] { return windows->DialogTakesKeys(); }, "the save question after SIGTERM"));
        if (save)
            Press(XK_Return);
        else
            Press(XK_n);
        ExpectEnded();
        if (save) {
            EXPECT_NE(CardBytes(), before);
            EXPECT_TRUE(GroupsOfTheCardFile().contains(QStringLiteral("Viaggi"))) << GroupsOfTheCardFile().join(u',').toStdString();
        } else {
            EXPECT_EQ(CardBytes(), before);
        }
    }
}

// A wait that fails tells what the program took and what the X server shows: the program's log
// has the window manager's close request and the question it asked, then a click on the
// question; the scene names the question as the window with the keyboard, and the pointer's place.
TEST_F(ProgramEndX11, AFailedWaitTellsTheClosesAndClicksTheProgramTook)
{
    Start();
    OpenTheCardAndAddAGroup();
    if (HasFatalFailure())
        return;
    CloseButton();
    Window question = 0;
    ASSERT_TRUE(Until([&] { return (question = windows->DialogWithKeys()) != 0; }, "the close question"));
    const std::string atTheQuestion = WaitFor([] { return false; }, "a step that never comes", 1).message();
    EXPECT_NE(atTheQuestion.find("client message WM_PROTOCOLS WM_DELETE_WINDOW, time 0 to " + x11scene::Hex(mainWindow)),
              std::string::npos) << atTheQuestion;
    EXPECT_NE(atTheQuestion.find("program: main window close, asking"), std::string::npos) << atTheQuestion;
    EXPECT_NE(atTheQuestion.find("keyboard focus: " + x11scene::Hex(question)), std::string::npos) << atTheQuestion;

    // A click on the question's corner, where it has no button.
    Display* x = display->Handle();
    int rootX = 0, rootY = 0;
    Window child = 0;
    ASSERT_TRUE(XTranslateCoordinates(x, question, DefaultRootWindow(x), 2, 2, &rootX, &rootY, &child));
    ClickAt(QPoint(rootX, rootY));
    const std::string onQuestion = " on " + x11scene::Hex(question);
    const auto logged = [this](const std::string& line) {
        QFile log(inputLog);
        return log.open(QIODevice::ReadOnly) && log.readAll().contains(QByteArray::fromStdString(line));
    };
    EXPECT_TRUE(WaitFor([&] { return logged("button 1 release" + onQuestion); }, "the click in the program's log"));
    const std::string afterTheClick = WaitFor([] { return false; }, "a step that never comes", 1).message();
    EXPECT_NE(afterTheClick.find("button 1 press" + onQuestion), std::string::npos) << afterTheClick;
    EXPECT_NE(afterTheClick.find("pointer at " + std::to_string(rootX) + "," + std::to_string(rootY)), std::string::npos)
        << afterTheClick;
    ASSERT_TRUE(Until([&] { return windows->DialogWithKeys() == question; }, "the question with the keyboard after the click"));
    Press(XK_n);
    ExpectEnded();
}

// With nothing changed the signal ends the program at once, without a question.
TEST_F(ProgramEndX11, ASignalOverAnUnchangedCardEndsTheProgramAtOnce)
{
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        const QByteArray before = CardBytes();
        Start();
        OpenTheCard();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), signal), 0);
        ExpectEnded();
        EXPECT_EQ(CardBytes(), before);
    }
}

// A signal while a dialog is open over the main window (the group dialog again): the question
// comes up over both, and "No" ends the program with the card file as it was.
TEST_F(ProgramEndX11, ASignalUnderAnOpenDialogStillAsksAndEnds)
{
    const QByteArray before = CardBytes();
    Start();
    OpenTheCardAndAddAGroup();
    if (HasFatalFailure())
        return;
    Chord({XK_Control_L}, XK_h);
    Window groupDialog = 0;
    ASSERT_TRUE(Until([&] { return (groupDialog = windows->DialogWithKeys()) != 0; }, "the group dialog after Ctrl+H"));
    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
    ASSERT_TRUE(Until([&] { const Window d = windows->DialogWithKeys(); return d != 0 && d != groupDialog; },
                      "the save question over the group dialog after SIGTERM"));
    Press(XK_n);
    ExpectEnded();
    EXPECT_EQ(CardBytes(), before);
}

// Minimised to the tray by the window manager's minimise (the card locked then, or not, as the
// setting says), the program told to end ends as from its window: at once with no card or an
// unchanged one; with a changed card after the save question in front, "No" leaving the card
// file as it was and "Sì" writing it. The update program's request is answered "closed".
TEST_F(ProgramEndX11, MinimisedToTheTrayTheProgramEndsAsFromTheWindow)
{
    TestSystemTray tray;
    ASSERT_TRUE(tray.Ready());
    enum class Card { Closed, Unchanged, ChangedNo, ChangedYes };
    const struct {
        const char* what;
        Card card;
    } cards[] = {{"no card", Card::Closed},
                 {"an unchanged card", Card::Unchanged},
                 {"a changed card, No", Card::ChangedNo},
                 {"a changed card, Sì", Card::ChangedYes}};
    for (const bool lockOnMinimise : {true, false}) {
        for (const WayToEnd& way : kWaysToEnd) {
            for (const auto& c : cards) {
                SCOPED_TRACE(testing::Message() << way.what << ", " << c.what << ", lock on minimise "
                                                << (lockOnMinimise ? "on" : "off"));
                ASSERT_NO_FATAL_FAILURE(WriteProgramCard(Folder(), CardPath(), kKey, 0, &rounds));
                SetSetting(QStringLiteral("NorvOptionsCardLockIconProgram"),
                           lockOnMinimise ? QStringLiteral("True") : QStringLiteral("False"));
                if (HasFatalFailure())
                    return;
                const QByteArray before = CardBytes();
                Start();
                if (c.card == Card::Closed)
                    LeaveTheCardClosed();
                else if (c.card == Card::Unchanged)
                    OpenTheCard();
                else
                    OpenTheCardAndAddAGroup();
                if (HasFatalFailure())
                    return;
                ASSERT_TRUE(Until([&] { return tray.IconShown(); }, "the program's icon in the tray"));
                MinimiseToTheTray();
                if (HasFatalFailure())
                    return;
                const std::unique_ptr<CloseRequest> request = AskToEnd(way.signal);
                if (c.card == Card::ChangedNo || c.card == Card::ChangedYes) {
                    ASSERT_TRUE(Until([this] { return windows->DialogTakesKeys(); }, "the save question in front"));
                    Press(c.card == Card::ChangedYes ? XK_Return : XK_n);
                }
                ExpectEnded();
                if (request) {
                    EXPECT_EQ(request->Answer(), QByteArray("closed"));
                }
                if (c.card == Card::ChangedYes) {
                    EXPECT_TRUE(GroupsOfTheCardFile().contains(QStringLiteral("Viaggi")))
                        << GroupsOfTheCardFile().join(u',').toStdString();
                } else {
                    EXPECT_EQ(CardBytes(), before);
                }
            }
        }
    }
}

// A request to end while the question of the window's own close is up (its close button, or
// "Chiudi sessione"): the main window stays under the one question, and the answer decides. "No"
// ends the program with the card file as it was, "Sì" writes the changed card and ends it; "Sì"
// to a new card and "Chiudi" in its save window keep the card and the main window, which comes
// forward for a second start and asks again at a later end.
TEST_F(ProgramEndX11, ARequestOverTheCloseQuestionLeavesItToTheAnswer)
{
    enum class Answer { No, Yes, YesThenChiudi };
    // The new card's save window opens through the anti-keylogger backdrop (the default) or without it.
    const struct {
        const char* what;
        Answer answer;
        bool backdrop;
    } answers[] = {{"No", Answer::No, true},
                   {"Sì", Answer::Yes, true},
                   {"Sì to a new card, then Chiudi, through the backdrop", Answer::YesThenChiudi, true},
                   {"Sì to a new card, then Chiudi, without the backdrop", Answer::YesThenChiudi, false}};
    for (const bool fromTheMenu : {false, true}) {
        for (const WayToEnd& way : kWaysToEnd) {
            for (const auto& a : answers) {
                SCOPED_TRACE(testing::Message() << (fromTheMenu ? "Chiudi sessione" : "the close button") << ", then "
                                                << way.what << ", " << a.what);
                ASSERT_NO_FATAL_FAILURE(WriteProgramCard(Folder(), CardPath(), kKey, 0, &rounds));
                SetSetting(QStringLiteral("NorvOptionsAKLActive"), a.backdrop ? QStringLiteral("True") : QStringLiteral("False"));
                if (HasFatalFailure())
                    return;
                const QByteArray before = CardBytes();
                Start();
                if (a.answer == Answer::YesThenChiudi) {
                    LeaveTheCardClosed();
                    Chord({XK_Control_L}, XK_a);  // Nuova scheda
                } else {
                    OpenTheCardAndAddAGroup();
                }
                if (HasFatalFailure())
                    return;
                if (fromTheMenu)
                    Chord({XK_Control_L, XK_Shift_L}, XK_F11);
                else
                    CloseButton();
                Window question = 0;
                ASSERT_TRUE(Until([&] { return (question = windows->DialogWithKeys()) != 0; }, "the close question"));
                const std::unique_ptr<CloseRequest> request = AskToEnd(way.signal);
                Settled();
                EXPECT_TRUE(MainShown()) << "the main window under the question";
                EXPECT_EQ(windows->Dialogs().size(), 1) << "one question";
                EXPECT_EQ(windows->Focused(), question);
                switch (a.answer) {
                case Answer::No:
                    Press(XK_n);
                    ExpectEnded();
                    EXPECT_EQ(CardBytes(), before);
                    break;
                case Answer::Yes:
                    Press(XK_Return);
                    ExpectEnded();
                    EXPECT_TRUE(GroupsOfTheCardFile().contains(QStringLiteral("Viaggi")))
                        << GroupsOfTheCardFile().join(u',').toStdString();
                    break;
                case Answer::YesThenChiudi:
                    Press(XK_Return);
                    ASSERT_TRUE(Until([&] { const Window d = windows->DialogWithKeys(); return d != 0 && d != question; },
                                      "the new card's save window"));
                    Press(XK_Escape);
                    ASSERT_TRUE(Until([this] { return windows->MainTakesKeys(); }, "the main window with the new card kept"));
                    EXPECT_EQ(windows->Focused(), mainWindow);
                    if (request) {
                        EXPECT_EQ(request->Answer(), QByteArray("kept"));
                    }
                    // A second start brings the window forward; a later signal asks again.
                    EXPECT_EQ(SingleInstance::SendCommand(instance, "raise", kLongWaitMs), QByteArray("ok"));
                    Settled();
                    EXPECT_TRUE(MainShown()) << "the main window after a second start";
                    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
                    ASSERT_TRUE(Until([this] { return windows->DialogTakesKeys(); }, "the question at a later end"));
                    // Its answers are tried in the other cases; this program is ended here.
                    KillTheProgram();
                    EXPECT_EQ(CardBytes(), before);
                    EXPECT_EQ(QDir(Folder() + QStringLiteral("Schede")).entryList(QDir::Files).size(), 1);
                    break;
                }
                if (request && a.answer != Answer::YesThenChiudi) {
                    EXPECT_EQ(request->Answer(), QByteArray("closed"));
                }
            }
        }
    }
}

// A request to end that comes while a large card is being saved (File > "Salva scheda...", sent
// once the save's worker runs) waits for the save and is carried out when it ends: the card is
// written, nothing is left to ask, the program ends.
TEST_F(ProgramEndX11, ARequestDuringASaveWaitsForTheSaveAndEnds)
{
    constexpr int kEntries = 200000;
    for (const WayToEnd& way : kWaysToEnd) {
        SCOPED_TRACE(way.what);
        ASSERT_NO_FATAL_FAILURE(WriteProgramCard(Folder(), CardPath(), kKey, 1, &rounds, kEntries - 1));
        // No re-encryption on the way there: the only worker the save's own.
        for (const char* trigger : {"NorvEncryptionEventMouse", "NorvEncryptionClockEvent", "NorvEncryptionOpenWindow",
                                    "NorvEncryptionCloseWindow", "NorvEncryptionDecPasw", "NorvEncryptionClipbrd",
                                    "NorvEncryptionMem"})
            SetSetting(QString::fromLatin1(trigger), QStringLiteral("False"));
        if (HasFatalFailure())
            return;
        const ino_t written = CardInode();
        Start();
        OpenTheCardAndAddAGroup();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Until([this] { return UnnamedThreads().isEmpty(); }, "no worker running before the save"));
        Chord({XK_Alt_L}, XK_f);
        Press(XK_v);  // Sal&va scheda...
        ASSERT_TRUE(Until([this] { return !UnnamedThreads().isEmpty(); }, "the save's worker running"));
        const std::unique_ptr<CloseRequest> request = AskToEnd(way.signal);
        EXPECT_EQ(CardInode(), written) << "the save had ended before the request: the card is too small to tell";
        ExpectEnded();
        if (request) {
            EXPECT_EQ(request->Answer(), QByteArray("closed"));
        }
        EXPECT_TRUE(GroupsOfTheCardFile().contains(QStringLiteral("Viaggi"))) << GroupsOfTheCardFile().join(u',').toStdString();
    }
}

// A new card holding a group, the entry editor open over it (through the decoy backdrop, as the
// program starts), then SIGTERM: "Sì" to the question opens the save window over the editor, which
// takes the key twice and goes on to ask for the card's file. (Last of the file: the program is
// left to the fixture to end, and a test after it could meet the window manager's focus as the
// ended program left it.)
TEST_F(ProgramEndX11, ASignalOverANewCardWithTheEditorOpenOpensTheSaveWindow)
{
    Start();
    OpenTheCard();
    if (HasFatalFailure())
        return;
    Chord({XK_Control_L}, XK_a);
    Chord({XK_Control_L}, XK_h);
    ASSERT_TRUE(Until([this] { return windows->DialogTakesKeys(); }, "the group dialog of the new card after Ctrl+H"));
    Type("viaggi");
    Press(XK_Return);
    ASSERT_TRUE(Until([this] { return windows->MainTakesKeys(); }, "the main window after the group was added"));
    Chord({XK_Control_L}, XK_l);
    Window editor = 0;
    ASSERT_TRUE(Until([&] { return (editor = windows->DialogWithKeys()) != 0; }, "the entry editor after Ctrl+L"));
    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
    Window question = 0;
    ASSERT_TRUE(Until([&] { return (question = windows->DialogWithKeys()) != 0 && question != editor; },
                      "the save question over the editor after SIGTERM"));
    Press(XK_Return);
    Window save = 0;
    ASSERT_TRUE(Until([&] {
        save = windows->DialogWithKeys();
        return save != 0 && save != editor && save != question;
    }, "the save window after Sì"));
    Type(kKey.toLatin1().constData());
    Press(XK_Tab);
    Type(kKey.toLatin1().constData());
    Press(XK_Tab);
    ASSERT_TRUE(Until([&] {
        const Window d = windows->DialogWithKeys();
        return d != 0 && d != editor && d != question && d != save;
    }, "the file dialog of the save"));
}


// Told to end while auto-typing (Ctrl+T) types an entry's texts into a window of the test, the
// program stops the run first, as Esc stops it, and then ends as from its window: at once with
// the card as it was; after its question, "No" here, with a changed card. No key stamped by the X
// server after a signal reaches the window. The update program's request is read between two
// keys: the key under way when it comes may still go out, no later one.
TEST_F(ProgramEndX11, ARequestToEndStopsAutoTypingBeforeTheWindowsGo)
{
    const QString texts = QStringLiteral("Buongiorno a tutti quanti-Seconda riga del testo-");
    for (const bool changed : {false, true}) {
        for (const WayToEnd& way : kWaysToEnd) {
            SCOPED_TRACE(testing::Message() << way.what << (changed ? ", a changed card" : ", an unchanged card"));
            const QString site = QStringLiteral("Prova ") + QUuid::createUuid().toString(QUuid::Id128).left(8);
            // Two entries alike: whichever row the keys select, the same recipe plays.
            ASSERT_NO_FATAL_FAILURE(WriteProgramCard(Folder(), CardPath(), kKey, 2, &rounds, 0, [&](CardModel& card) {
                for (EntryRecord& r : card.records) {
                    r.SetField(EntryField::Site, site);
                    r.SetField(EntryField::UserName, QStringLiteral("mario.rossi"));
                    r.SetField(EntryField::TypingTexts, texts);
                    r.SetField(EntryField::TypingRecipe, QStringLiteral("testo-0-testo-1-username-tab-1-password"));
                    r.SetField(EntryField::GroupNodeIndex, QStringLiteral("0"));
                }
            }));
            TypingTarget target(site);
            target.show();
            ASSERT_TRUE(WaitFor([&] { return X11UserTest::Settled(&target); }, "the test's window on the screen"));
            const QByteArray before = CardBytes();
            Start();
            if (changed)
                OpenTheCardAndAddAGroup();
            else
                OpenTheCard();
            if (HasFatalFailure())
                return;
            // The keys go from the group tree to the grid of the first group's entries, and pick a row.
            Press(XK_Tab);
            Press(XK_Down);
            Chord({XK_Control_L}, XK_t);
            ASSERT_TRUE(Until([&] { return target.keys.size() >= 3; }, "auto-typing under way in the test's window"));
            // Right after a key has come, the run waits before its next one.
            const qsizetype seen = target.keys.size();
            ASSERT_TRUE(Until([&] { return target.keys.size() > seen; }, "the next key"));
            const std::unique_ptr<CloseRequest> request = AskToEnd(way.signal);
            const unsigned long asked = ServerTimeNow(display->Handle());
            if (changed) {
                ASSERT_TRUE(Until([this] { return windows->DialogTakesKeys(); }, "the save question"));
                Press(XK_n);
            }
            ExpectEnded();
            if (request) {
                EXPECT_EQ(request->Answer(), QByteArray("closed"));
            }
            target.SendSentinel(display->Handle());
            ASSERT_TRUE(WaitFor([&] { return target.sentinelSeen; }, "the test's own key after the program's"));
            QStringList late;
            for (const TypingTarget::Key& key : target.keys) {
                if (key.time > asked)
                    late << key.text;
            }
            EXPECT_LE(late.size(), way.signal != 0 ? 0 : 1)
                << "typed after the request: \"" << late.join(QString()).toStdString() << "\" of \""
                << target.text().toStdString() << "\"";
            EXPECT_EQ(CardBytes(), before);
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// A request to end over the save question of a card command (closing the card with Ctrl+C,
// opening another with Ctrl+B): the question already up decides, and no second one comes over it. Its answer settles the card ("No" drops
// the change, "Sì" writes it) and the program then ends as asked; a user who keeps the card (the
// new card's save window closed) keeps the program running, and the update program hears "kept".

namespace {

class CardQuestionEndX11 : public ProgramEndX11 {};

TEST_F(CardQuestionEndX11, ARequestOverTheCloseCardQuestionLeavesItToTheAnswer)
{
    enum class Answer { No, Yes, Kept };
    // The close-card command (Ctrl+C), or the open-card command (Ctrl+B), whose file choice would
    // follow the answer.
    const struct {
        const char* what;
        Answer answer;
        std::uint32_t command;
    } answers[] = {{"Ctrl+C, No", Answer::No, XK_c},
                   {"Ctrl+C, Sì", Answer::Yes, XK_c},
                   {"Ctrl+C, Sì to a new card, then Chiudi", Answer::Kept, XK_c},
                   {"Ctrl+B, No", Answer::No, XK_b}};
    for (const WayToEnd& way : kWaysToEnd) {
        if (way.signal == SIGHUP)
            continue; // as SIGTERM
        for (const auto& a : answers) {
            SCOPED_TRACE(testing::Message() << way.what << " over " << a.what);
            ASSERT_NO_FATAL_FAILURE(WriteProgramCard(Folder(), CardPath(), kKey, 0, &rounds));
            const QByteArray before = CardBytes();
            Start();
            if (a.answer == Answer::Kept) {
                // A new card with a group: closing it asks "Creata una nuova scheda: memorizzare?".
                LeaveTheCardClosed();
                if (HasFatalFailure())
                    return;
                Chord({XK_Control_L}, XK_a); // Nuova scheda
                ASSERT_TRUE(Until([this] { return windows->MainTakesKeys(); }, "the main window with the new card"));
                Chord({XK_Control_L}, XK_h);
                ASSERT_TRUE(Until([this] { return windows->DialogTakesKeys(); }, "the group dialog after Ctrl+H"));
                Type("viaggi");
                Press(XK_Return);
                ASSERT_TRUE(Until([this] { return windows->MainTakesKeys(); }, "the main window after the group was added"));
            } else {
                OpenTheCardAndAddAGroup();
            }
            if (HasFatalFailure())
                return;
            Chord({XK_Control_L}, a.command);
            Window question = 0;
            ASSERT_TRUE(Until([&] { return (question = windows->DialogWithKeys()) != 0; }, "the card's save question"));
            const std::unique_ptr<CloseRequest> request = AskToEnd(way.signal);
            Settled();
            EXPECT_EQ(windows->Dialogs().size(), 1) << "one question";
            EXPECT_EQ(windows->Focused(), question);
            switch (a.answer) {
            case Answer::No:
                Press(XK_n);
                ExpectEnded();
                EXPECT_EQ(CardBytes(), before);
                break;
            case Answer::Yes:
                Press(XK_Return);
                ExpectEnded();
                EXPECT_TRUE(GroupsOfTheCardFile().contains(QStringLiteral("Viaggi")))
                    << GroupsOfTheCardFile().join(u',').toStdString();
                break;
            case Answer::Kept:
                Press(XK_Return);
                ASSERT_TRUE(Until([&] { const Window d = windows->DialogWithKeys(); return d != 0 && d != question; },
                                  "the new card's save window"));
                Press(XK_Escape);
                ASSERT_TRUE(Until([this] { return windows->MainTakesKeys(); }, "the main window with the new card kept"));
                if (request) {
                    EXPECT_EQ(request->Answer(), QByteArray("kept"));
                }
                Settled();
                EXPECT_EQ(program.state(), QProcess::Running) << "the program goes on";
                EXPECT_TRUE(windows->Dialogs().isEmpty()) << "no question left behind";
                KillTheProgram();
                EXPECT_EQ(CardBytes(), before);
                break;
            }
            if (request && a.answer != Answer::Kept) {
                EXPECT_EQ(request->Answer(), QByteArray("closed"));
            }
        }
    }
}

} // namespace

namespace {

// The close question of a changed card ("Scheda modificata: memorizzare?") in the real program
// takes no key the user pressed before it came up: "s" (for Sì) pressed at once after the close
// button, as the question is still to come, tapped or held on with the X server's own repeat at
// 300, 500 and 660 ms. The question stays with the card file as it was; a fresh "n" answers it.
class TypedAheadEndX11 : public ProgramEndX11 {};

TEST_F(TypedAheadEndX11, AKeyPressedBeforeTheCloseQuestionCameUpDoesNotAnswerIt)
{
    const struct {
        const char* what;
        unsigned delayMs;
        bool tap;
    } cases[] = {{"a tap", 500, true},
                 {"held, repeat delay 300 ms", 300, false},
                 {"held, repeat delay 500 ms", 500, false},
                 {"held, repeat delay 660 ms", 660, false}};
    Display* x = display->Handle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(WriteProgramCard(Folder(), CardPath(), kKey, 0, &rounds));
        ASSERT_TRUE(XkbSetAutoRepeatRate(x, XkbUseCoreKbd, c.delayMs, 30));
        XSync(x, False);
        Start();
        OpenTheCardAndAddAGroup();
        if (HasFatalFailure())
            return;
        const QByteArray before = CardBytes();
        CloseButton();
        if (c.tap) {
            Press(XK_s);
        } else {
            keys->KeyDown(XK_s);
            keys->Sync();
        }
        Window question = 0;
        ASSERT_TRUE(Until([&] { return (question = windows->DialogWithKeys()) != 0; }, "the close question"))
            << "the card file " << (CardBytes() == before ? "as it was" : "rewritten");
        if (!c.tap) {
            // The user keeps the key down well past the repeat delay, the question on the screen.
            QElapsedTimer held;
            held.start();
            while (held.elapsed() < c.delayMs + 400)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            keys->KeyUp(XK_s);
            keys->Sync();
        }
        // Everything the program was sent before has been handled.
        Settled();
        EXPECT_EQ(windows->DialogWithKeys(), question) << "the question after the key pressed ahead of it";
        EXPECT_EQ(CardBytes(), before) << "the card rewritten by a key pressed before the question came up";
        Press(XK_n);
        ExpectEnded();
        EXPECT_EQ(CardBytes(), before);
    }
    XkbSetAutoRepeatRate(x, XkbUseCoreKbd, 660, 25);
    XSync(x, False);
}

} // namespace
