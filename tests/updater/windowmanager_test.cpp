// The update program's window as real window managers take it: what each offers the user for it
// (_NET_WM_ALLOWED_ACTIONS, as the manager sets it), where it shows it, and what the window asks
// for. Each case starts an Xvfb of its own on a free display number with one window manager, and
// the real Updater on it.
#include <gtest/gtest.h>

#include <QFile>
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

#include <optional>
#include <vector>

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

} // namespace
