// The update program's window as real window managers take it: what each offers the user for it
// (_NET_WM_ALLOWED_ACTIONS, as the manager sets it), where it shows it, and what the window asks
// for. Each case starts an Xvfb of its own on a free display number with one window manager, and
// the real Updater on it.
#include <gtest/gtest.h>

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

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <optional>
#include <utility>
#include <vector>

namespace {

// A loaded machine can take many seconds to bring a server, a manager or a program up.
constexpr int kUpMs = 60000;

// The display numbers tried: NORVELLA_OWN_DISPLAYS ("FIRST-LAST"), else 141-199, above those the
// test script and repeat-test take for the shared display.
std::pair<int, int> DisplayRange()
{
    const QStringList range = qEnvironmentVariable("NORVELLA_OWN_DISPLAYS").split(QLatin1Char('-'));
    bool firstOk = false, lastOk = false;
    const int first = range.value(0).toInt(&firstOk);
    const int last = range.value(1).toInt(&lastOk);
    if (range.size() == 2 && firstOk && lastOk && first <= last)
        return {first, last};
    return {141, 199};
}

void StopProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// An Xvfb on the first free display number of the range (no lock file and no socket, as the test
// script picks one) with a window manager, until the object goes.
class OwnDisplay
{
public:
    ~OwnDisplay()
    {
        if (m_x)
            XCloseDisplay(m_x);
        StopProcess(m_manager);
        StopProcess(m_server);
    }

    // False, with Why(), when no server or manager came up.
    bool Start(const QString& manager, const QStringList& arguments)
    {
        const auto [first, last] = DisplayRange();
        for (int n = first; n <= last && !m_x; ++n) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) || QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                continue;
            m_name = QStringLiteral(":%1").arg(n);
            m_server.start(QStringLiteral("Xvfb"), {m_name, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                                                    QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            if (!m_server.waitForStarted(kUpMs)) {
                m_why = QStringLiteral("Xvfb does not start");
                return false;
            }
            // Up when it answers and the lock of the number is its own; another server that took
            // the number first makes this one end, and the next number is tried.
            if (!QTest::qWaitFor([&] { return m_server.state() == QProcess::NotRunning || OwnsNumber(n); }, kUpMs) ||
                m_server.state() == QProcess::NotRunning) {
                StopProcess(m_server);
                continue;
            }
            m_x = XOpenDisplay(m_name.toLatin1().constData());
            if (!m_x)
                StopProcess(m_server);
        }
        if (!m_x) {
            m_why = QStringLiteral("no free display came up in %1-%2").arg(first).arg(last);
            return false;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_name);
        m_manager.setProcessEnvironment(env);
        m_manager.start(manager, arguments);
        // Up when it names itself on the root window (_NET_SUPPORTING_WM_CHECK).
        if (!m_manager.waitForStarted(kUpMs) ||
            !QTest::qWaitFor([&] { return m_manager.state() == QProcess::NotRunning || WindowOf(Root(), "_NET_SUPPORTING_WM_CHECK"); }, kUpMs) ||
            m_manager.state() == QProcess::NotRunning) {
            m_why = QStringLiteral("%1 did not come up on %2").arg(manager, m_name);
            return false;
        }
        return true;
    }

    QString Name() const { return m_name; }
    QString Why() const { return m_why; }
    ::Window Root() const { return DefaultRootWindow(m_x); }
    int Width() const { return DisplayWidth(m_x, DefaultScreen(m_x)); }
    int Height() const { return DisplayHeight(m_x, DefaultScreen(m_x)); }
    Display* X() const { return m_x; }

    Atom Intern(const char* name) const { return XInternAtom(m_x, name, False); }
    QString AtomName(Atom atom) const
    {
        char* name = XGetAtomName(m_x, atom);
        const QString text = QString::fromLatin1(name ? name : "");
        if (name)
            XFree(name);
        return text;
    }

    // A 32-bit property of window as numbers (nothing when it has none).
    std::optional<std::vector<unsigned long>> Property(::Window window, const char* name) const
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, left = 0;
        unsigned char* data = nullptr;
        XSync(m_x, False);
        const int status = XGetWindowProperty(m_x, window, Intern(name), 0, 1024, False, AnyPropertyType, &type, &format, &items,
                                              &left, &data);
        std::optional<std::vector<unsigned long>> values;
        if (status == Success && data && format == 32) {
            const auto* longs = reinterpret_cast<const unsigned long*>(data);
            values.emplace(longs, longs + items);
        }
        if (data)
            XFree(data);
        return values;
    }
    // The first window a property names (0 when none).
    ::Window WindowOf(::Window window, const char* name) const
    {
        const auto values = Property(window, name);
        return values && !values->empty() ? static_cast<::Window>(values->front()) : 0;
    }
    // The atoms of a property by their names.
    QStringList AtomNames(::Window window, const char* name) const
    {
        QStringList names;
        if (const auto values = Property(window, name)) {
            for (const unsigned long atom : *values)
                names << AtomName(static_cast<Atom>(atom));
        }
        return names;
    }

private:
    bool OwnsNumber(int n) const
    {
        QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(n));
        return lock.open(QIODevice::ReadOnly) && lock.readAll().trimmed().toLongLong() == m_server.processId() &&
               QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n));
    }

    QProcess m_server;
    QProcess m_manager;
    QString m_name;
    QString m_why;
    Display* m_x = nullptr;
};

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
