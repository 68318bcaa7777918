// The update program's window as real window managers take it: what each offers the user for it
// (_NET_WM_ALLOWED_ACTIONS, as the manager sets it), where it shows it, and what the window asks
// for; and where the main program's question comes up while the update waits for its answer.
// Each case starts an Xvfb of its own on a free display number with one window manager, and the
// real Updater (or its real window with the test's server and key) on it.
#include "instancechannel.h"
#include "testhttpserver.h"
#include "testpackage.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSize>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include "support/owndisplay.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace {

constexpr int kUpMs = OwnDisplay::kUpMs;

// The real update program, from a folder of its own, on display; its check reaches no server.
class UpdaterProcess
{
public:
    bool Start(const QString& display)
    {
        if (!m_dir.isValid() || !QFile::copy(QStringLiteral(UPDATER_PATH), m_dir.filePath(QStringLiteral("Updater"))))
            return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("NORVELLA_UPDATER_LOCK"), m_dir.filePath(QStringLiteral("Updater.lock")));
        env.insert(QStringLiteral("NORVELLA_INSTANCE_NAME"), QStringLiteral("NorvellaTest-") + QUuid::createUuid().toString(QUuid::Id128));
        m_process.setProcessEnvironment(env);
        m_process.start(m_dir.filePath(QStringLiteral("Updater")),
                        {QStringLiteral("--base-url"), QStringLiteral("http://127.0.0.1:1"), QStringLiteral("--allow-http")});
        return m_process.waitForStarted(kUpMs);
    }
    ~UpdaterProcess() { StopProcess(m_process); }
    qint64 Pid() const { return m_process.processId(); }
    QString Output() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

// Motif's function bits.
constexpr unsigned long MwmHintsFunctions = 1, MwmFuncMinimize = 8, MwmFuncMaximize = 16, MwmFuncClose = 32;

// The window has a fixed border and only its close box: the manager offers no minimise and no
// maximise (nor resizing or full screen where it lists them), and shows the window at its own
// size, centred; the window asks for a fixed size and for no minimise or maximise.
TEST(UpdaterWindowManager, OffersOnlyTheCloseBox)
{
    const struct {
        const char* manager;
        QStringList arguments;
        bool listsEveryAction;   // false: the manager offers full screen to every window alike
    } cases[] = {
        {"openbox", {}, true},
        {"matchbox-window-manager", {QStringLiteral("-use_titlebar"), QStringLiteral("no")}, false},
    };
    for (const char* program : {"Xvfb", cases[0].manager, cases[1].manager}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            GTEST_SKIP() << program << " is not installed (scripts/setup-deps installs it)";
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.manager);
        const QString manager = QString::fromLatin1(c.manager);
        OwnDisplay display;
        ASSERT_TRUE(display.Start(manager, c.arguments)) << display.Why().toStdString();
        UpdaterProcess updater;
        ASSERT_TRUE(updater.Start(display.Name()));

        // The window, once its manager has taken it in: listed, with its state and its actions set.
        ::Window window = 0;
        const bool managed = QTest::qWaitFor([&] {
            window = 0;
            if (const auto clients = display.Property(display.Root(), "_NET_CLIENT_LIST")) {
                for (const unsigned long client : *clients) {
                    const ::Window candidate = static_cast<::Window>(client);
                    const auto pid = display.Property(candidate, "_NET_WM_PID");
                    if (pid && !pid->empty() && static_cast<qint64>(pid->front()) == updater.Pid())
                        window = candidate;
                }
            }
            const auto state = window ? display.Property(window, "WM_STATE") : std::nullopt;
            return state && !state->empty() && state->front() == NormalState &&
                   display.Property(window, "_NET_WM_ALLOWED_ACTIONS").has_value();
        }, kUpMs);
        ASSERT_TRUE(managed) << "the Updater's window was not taken in: " << updater.Output().toStdString();

        const QStringList actions = display.AtomNames(window, "_NET_WM_ALLOWED_ACTIONS");
        SCOPED_TRACE(actions.join(QLatin1Char(' ')).toStdString());
        EXPECT_TRUE(actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE")));
        for (const char* refused : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"})
            EXPECT_FALSE(actions.contains(QLatin1String(refused))) << refused;
        if (c.listsEveryAction) {
            EXPECT_TRUE(actions.contains(QStringLiteral("_NET_WM_ACTION_MOVE")));
            for (const char* refused : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_FULLSCREEN"})
                EXPECT_FALSE(actions.contains(QLatin1String(refused))) << refused;
            EXPECT_TRUE(display.AtomNames(window, "_NET_WM_STATE").contains(QStringLiteral("_NET_WM_STATE_ABOVE"))) << "always on top";
        }

        // Shown at its own size, centred on the screen.
        XWindowAttributes attributes{};
        ASSERT_TRUE(XGetWindowAttributes(display.X(), window, &attributes));
        EXPECT_EQ(attributes.width, 531);
        EXPECT_EQ(attributes.height, 290);
        int x = 0, y = 0;
        ::Window child = 0;
        ASSERT_TRUE(XTranslateCoordinates(display.X(), window, display.Root(), 0, 0, &x, &y, &child));
        EXPECT_NEAR(x + attributes.width / 2, display.Width() / 2, 32);
        EXPECT_NEAR(y + attributes.height / 2, display.Height() / 2, 32);

        // What the window asks for: a fixed size, and Motif functions without minimise or maximise.
        XSizeHints hints{};
        long supplied = 0;
        ASSERT_TRUE(XGetWMNormalHints(display.X(), window, &hints, &supplied));
        ASSERT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize));
        EXPECT_EQ(QSize(hints.min_width, hints.min_height), QSize(531, 290));
        EXPECT_EQ(QSize(hints.max_width, hints.max_height), QSize(531, 290));
        const auto motif = display.Property(window, "_MOTIF_WM_HINTS");
        ASSERT_TRUE(motif && motif->size() >= 2);
        EXPECT_TRUE((*motif)[0] & MwmHintsFunctions);
        EXPECT_TRUE((*motif)[1] & MwmFuncClose);
        EXPECT_FALSE((*motif)[1] & (MwmFuncMinimize | MwmFuncMaximize));
    }
}


// The update that the user started waits for the main program's answer about its card (here a
// new card, never saved): the main program's question comes up in front of the update window by
// the X server's stacking order and holds the keyboard, whatever the main program showed when the
// update asked it to close: its main window alone, its options window, or the question of its own
// close (which already held the keyboard before the update took it). "No" lets the update go on.
TEST(UpdaterWindowManager, TheQuestionTheUpdateWaitsForIsInFrontWithTheKeyboard)
{
    for (const char* program : {"Xvfb", "openbox"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            GTEST_SKIP() << program << " is not installed (scripts/setup-deps installs it)";
    }
    enum class Before { MainWindow, OptionsWindow, CloseQuestion };
    const struct {
        const char* what;
        Before before;
    } cases[] = {{"the main window", Before::MainWindow},
                 {"the options window open", Before::OptionsWindow},
                 {"the question of its own close up", Before::CloseQuestion}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OwnDisplay display;
        ASSERT_TRUE(display.Start(QStringLiteral("openbox"), {})) << display.Why().toStdString();

        // The program folder: the real main program, older than the release the server offers.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = QFileInfo(dir.path()).canonicalFilePath();
        const QString exe = folder + QStringLiteral("/Norvella");
        ASSERT_TRUE(QFile::copy(QStringLiteral(NORVELLA_EXE), exe));
        {
            QFile file(exe);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 3, 10), QTime(12, 0)), QFileDevice::FileModificationTime));
        }
        TestPackage::ListInstalled(folder, {QStringLiteral("Norvella")});
        TestHttpServer server;
        const TestPackage::KeyPair key = TestPackage::NewKeyPair();
        const QByteArray package = TestPackage::Zip({{QStringLiteral("leggimi.txt"), "nuovo"}});
        server.Set(QStringLiteral("/download/Portable/Aggiorna.txt"), "11/03/2026");
        server.Set(QStringLiteral("/download/Portable/Norvella.rar"), package);
        server.Set(QStringLiteral("/download/Portable/Norvella.rar.sig"), TestPackage::Sign(package, key));

        const QString channel = QStringLiteral("NorvellaTest-") + QUuid::createUuid().toString(QUuid::Id128);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display.Name());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("NORVELLA_INSTANCE_NAME"), channel);
        env.insert(QStringLiteral("NORVELLA_UPDATER_LOCK"), dir.filePath(QStringLiteral("Updater.lock")));
        // Whatever copy of the program runs on the display when the case ends (one the update
        // started again after a failure) is asked to close before the display goes.
        struct CloseWhatRuns {
            QString channel;
            ~CloseWhatRuns() { InstanceChannel::Request(channel, QStringLiteral("close"), 10000); }
        } closeWhatRuns{channel};

        QProcess mainProgram;
        mainProgram.setProcessEnvironment(env);
        mainProgram.setProcessChannelMode(QProcess::MergedChannels);
        mainProgram.start(exe, {});
        ASSERT_TRUE(mainProgram.waitForStarted(kUpMs));
        const qint64 mainPid = mainProgram.processId();
        const auto mainWindows = [&] { return display.Stacking(mainPid); };
        const auto mainFocused = [&] {
            const std::vector<::Window> own = mainWindows();
            return std::find(own.begin(), own.end(), display.Focused()) != own.end();
        };
        const auto transientFocused = [&] { return mainFocused() && display.Transient(display.Focused()); };
        // Once the splash window has gone, the main window alone, with the keyboard.
        ASSERT_TRUE(QTest::qWaitFor([&] { return mainFocused() && mainWindows().size() == 1; }, kUpMs))
            << "the main window alone with the keyboard: " << mainProgram.readAll().toStdString();
        const ::Window mainWindow = display.Focused();
        // The program's event loop has taken what came before: two commands over its channel
        // answered one after the other, each read in a later turn of the loop.
        const auto settled = [&] {
            for (int i = 0; i < 2; ++i)
                ASSERT_TRUE(InstanceChannel::Request(channel, QStringLiteral("where"), kUpMs).has_value()) << "the channel's answer";
        };
        ASSERT_NO_FATAL_FAILURE(settled());
        const auto optionsKey = [&] {
            const KeyCode shift = XKeysymToKeycode(display.X(), XK_Shift_L);
            XTestFakeKeyEvent(display.X(), shift, True, CurrentTime);
            display.Press(XK_F7);
            XTestFakeKeyEvent(display.X(), shift, False, CurrentTime);
            XSync(display.X(), False);
        };
        // The keys reach the program once its start is over (a key before may be lost): the
        // options window comes for Shift+F7, pressed again until it does, and goes with Esc.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            if (transientFocused())
                return true;
            optionsKey();
            return QTest::qWaitFor(transientFocused, 2000);
        }, kUpMs)) << "the options window for Shift+F7";
        display.Press(XK_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return display.Focused() == mainWindow && mainWindows().size() == 1; }, kUpMs))
            << "the main window after the options window";
        // A card to ask about: a new one (Ctrl+A) with a group (Ctrl+H, whose dialog shows that
        // the card is there).
        display.Press(XK_a, true);
        ASSERT_NO_FATAL_FAILURE(settled());
        display.Press(XK_h, true);
        ASSERT_TRUE(QTest::qWaitFor(transientFocused, kUpMs)) << "the group dialog of the new card after Ctrl+H";
        for (const KeySym letter : {XK_v, XK_i, XK_a, XK_g, XK_g, XK_i})
            display.Press(letter);
        display.Press(XK_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return display.Focused() == mainWindow && mainWindows().size() == 1; }, kUpMs))
            << "the main window after the group was added";
        ASSERT_NO_FATAL_FAILURE(settled());
        ::Window before = 0;
        if (c.before == Before::OptionsWindow) {
            optionsKey();
            ASSERT_TRUE(QTest::qWaitFor(transientFocused, kUpMs)) << "the options window";
            before = display.Focused();
        } else if (c.before == Before::CloseQuestion) {
            // The close button of the title bar: the manager's request to close the main window.
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = mainWindow;
            e.xclient.message_type = display.Intern("WM_PROTOCOLS");
            e.xclient.format = 32;
            e.xclient.data.l[0] = static_cast<long>(display.Intern("WM_DELETE_WINDOW"));
            e.xclient.data.l[1] = CurrentTime;
            XSendEvent(display.X(), mainWindow, False, NoEventMask, &e);
            XSync(display.X(), False);
            ASSERT_TRUE(QTest::qWaitFor(transientFocused, kUpMs)) << "the close question";
            before = display.Focused();
        }

        // The user starts the update program and presses "Aggiorna" once it offers the update.
        QProcess updater;
        updater.setProcessEnvironment(env);
        updater.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        updater.start(QStringLiteral(WINDOW_HELPER_PATH),
                      {folder, server.BaseUrl().toString(), QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(key.publicKey.data()),
                                                                                             static_cast<qsizetype>(key.publicKey.size())).toHex())});
        ASSERT_TRUE(updater.waitForStarted(kUpMs));
        ::Window updaterWindow = 0;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const std::vector<::Window> own = display.Stacking(updater.processId());
            updaterWindow = own.empty() ? 0 : own.back();
            return updaterWindow != 0 && display.Focused() == updaterWindow;
        }, kUpMs)) << "the update window with the keyboard";
        ASSERT_TRUE(QTest::qWaitFor([&] { return updater.canReadLine() || (updater.waitForReadyRead(50) && updater.canReadLine()); }, kUpMs));
        ASSERT_EQ(updater.readLine().trimmed(), QByteArray("offered"));
        display.Press(XK_space);

        // The question: a window of the main program over another, with the keyboard, above the
        // update window.
        ::Window question = 0;
        const bool inFront = QTest::qWaitFor([&] {
            question = display.Focused();
            const std::vector<::Window> stack = display.Stacking();
            const auto at = [&](::Window w) { return std::find(stack.begin(), stack.end(), w) - stack.begin(); };
            // Over the options window a question of its own; the close question is the one up before.
            return transientFocused() && (c.before != Before::OptionsWindow || question != before) && display.Shown(question)
                && at(question) > at(updaterWindow) && display.Shown(updaterWindow);
        }, kUpMs);
        if (!inFront) {
            QStringList stack;
            for (const ::Window w : display.Stacking())
                stack << QStringLiteral("0x%1%2").arg(w, 0, 16).arg(w == updaterWindow ? QStringLiteral("(update)") : QString());
            FAIL() << "the question in front with the keyboard; focused 0x" << std::hex << display.Focused() << ", stacking "
                   << stack.join(QLatin1Char(' ')).toStdString() << " (the main window 0x" << mainWindow << std::dec
                   << "); the main program " << (mainProgram.state() == QProcess::Running ? "runs" : "has ended")
                   << ", the update window " << (updater.state() == QProcess::Running ? "is open" : "has closed");
        }
        // Among the server's own windows too: the frame that holds it lies above the update window's.
        const std::vector<::Window> frames = display.TopLevels();
        const auto frameAt = [&](::Window w) {
            return std::find(frames.begin(), frames.end(), X11TopOf(display.X(), w)) - frames.begin();
        };
        EXPECT_GT(frameAt(question), frameAt(updaterWindow));
        display.Press(XK_n);
        EXPECT_TRUE(mainProgram.waitForFinished(kUpMs)) << "the main program ended after No";
        EXPECT_TRUE(updater.waitForFinished(kUpMs)) << "the update went on and ended: " << updater.readAll().toStdString();
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/leggimi.txt")));
        // The copy started again is asked to close as the update asked the first one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return InstanceChannel::Request(channel, QStringLiteral("where"), 500).has_value(); }, kUpMs));
        EXPECT_EQ(InstanceChannel::Request(channel, QStringLiteral("close"), kUpMs), std::optional<QString>(QStringLiteral("closed")));
    }
}

} // namespace
