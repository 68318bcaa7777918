#pragma once
// An X server of a test's own, with the window manager the test names, for what must be seen
// under one manager in particular (the test script's display keeps its own manager). Include it
// after every Qt header (the X headers define Bool, Status and None).

#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTest>

#include "support/x11desktop.h"
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>

#include <optional>
#include <utility>
#include <vector>

// The display numbers tried: NORVELLA_OWN_DISPLAYS ("FIRST-LAST"), else 141-199, above those the
// test script and repeat-test take for the shared display.
inline std::pair<int, int> OwnDisplayRange()
{
    const QStringList range = qEnvironmentVariable("NORVELLA_OWN_DISPLAYS").split(QLatin1Char('-'));
    bool firstOk = false, lastOk = false;
    const int first = range.value(0).toInt(&firstOk);
    const int last = range.value(1).toInt(&lastOk);
    if (range.size() == 2 && firstOk && lastOk && first <= last)
        return {first, last};
    return {141, 199};
}

// Ends a process the test started: asked first, then killed.
inline void StopProcess(QProcess& process)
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
    // A loaded machine can take many seconds to bring a server, a manager or a program up.
    static constexpr int kUpMs = 60000;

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
        const auto [first, last] = OwnDisplayRange();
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
            // A window that goes while it is looked at (another program's) is no error of the test.
            XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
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
        // A manager names itself before the rest of its start (its theme, its menus), which a
        // loaded machine can make long: ready once it takes a window in and lets it go again.
        if (!TakesWindowsIn()) {
            m_why = QStringLiteral("%1 on %2 took no window in").arg(manager, m_name);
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

    // A key pressed and released through XTEST, as the user types it, with Control held when
    // asked.
    void Press(KeySym key, bool control = false) const
    {
        const KeyCode ctrl = XKeysymToKeycode(m_x, XK_Control_L);
        if (control)
            XTestFakeKeyEvent(m_x, ctrl, True, CurrentTime);
        XTestFakeKeyEvent(m_x, XKeysymToKeycode(m_x, key), True, CurrentTime);
        XTestFakeKeyEvent(m_x, XKeysymToKeycode(m_x, key), False, CurrentTime);
        if (control)
            XTestFakeKeyEvent(m_x, ctrl, False, CurrentTime);
        XSync(m_x, False);
    }
    // The windows the manager lists, bottom to top (_NET_CLIENT_LIST_STACKING), of the process pid
    // when pid is not 0.
    std::vector<::Window> Stacking(qint64 pid = 0) const
    {
        std::vector<::Window> windows;
        if (const auto clients = Property(Root(), "_NET_CLIENT_LIST_STACKING")) {
            for (const unsigned long client : *clients) {
                const auto owner = Property(static_cast<::Window>(client), "_NET_WM_PID");
                if (pid == 0 || (owner && !owner->empty() && static_cast<qint64>(owner->front()) == pid))
                    windows.push_back(static_cast<::Window>(client));
            }
        }
        return windows;
    }
    // The listed window that the server sends the keyboard to (its focus is on it or inside it),
    // 0 when none.
    ::Window Focused() const
    {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_x, &focus, &revert);
        const std::vector<::Window> clients = Stacking();
        for (::Window at = focus; at != 0 && at != PointerRoot && at != Root(); at = X11ParentOf(m_x, at)) {
            if (std::find(clients.begin(), clients.end(), at) != clients.end())
                return at;
        }
        return 0;
    }
    // Whether the window is shown: the manager has taken it in as normal and the server maps it.
    bool Shown(::Window window) const
    {
        const auto state = Property(window, "WM_STATE");
        XWindowAttributes a{};
        return state && !state->empty() && state->front() == NormalState && XGetWindowAttributes(m_x, window, &a) &&
               a.map_state == IsViewable;
    }
    // The root's children, bottom to top, as the server stacks them.
    std::vector<::Window> TopLevels() const
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        std::vector<::Window> windows;
        if (XQueryTree(m_x, Root(), &root, &parent, &children, &count))
            windows.assign(children, children + count);
        if (children)
            XFree(children);
        return windows;
    }
    bool Transient(::Window window) const
    {
        ::Window owner = 0;
        return XGetTransientForHint(m_x, window, &owner) && owner != 0;
    }

private:
    // A window of the object's own mapped, until the manager lists it and shows it, then
    // destroyed, until the manager no longer lists it. A map asked for while the manager still
    // starts can go unanswered (the window stays unmapped for good), so it is asked again.
    bool TakesWindowsIn()
    {
        const ::Window probe = XCreateSimpleWindow(m_x, Root(), 0, 0, 64, 64, 0, 0, 0);
        const auto listed = [&] {
            const std::vector<::Window> clients = Stacking();
            return std::find(clients.begin(), clients.end(), probe) != clients.end();
        };
        QElapsedTimer asked;
        const bool taken = QTest::qWaitFor([&] {
            if (m_manager.state() == QProcess::NotRunning)
                return true;
            if (listed() && Shown(probe))
                return true;
            if (!asked.isValid() || asked.elapsed() > 500) {
                XMapWindow(m_x, probe);
                XSync(m_x, False);
                asked.start();
            }
            return false;
        }, kUpMs) && m_manager.state() != QProcess::NotRunning;
        XDestroyWindow(m_x, probe);
        XSync(m_x, False);
        return taken && QTest::qWaitFor([&] { return !listed(); }, kUpMs);
    }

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
