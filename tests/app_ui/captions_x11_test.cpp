// The captions the window manager reads (_NET_WM_NAME) of the real programs' windows, on the X
// server of the test script with its window manager: the main program started from a copy of the
// program folder the build makes, as the user starts it, with a configuration file to repair (a
// message box), a newer release on the server (the update question) and the options window; the
// windows that name themselves in their own header, over a card opened with its key; and the
// update program with its fixed frame. Each window shows its own caption and nothing added; an
// empty caption stays empty.
#include "programwindows.h"

#include "app/configtemplate.h"
#include "foundation/textfile.h"
#include "support/waitfor.h"
#include "support/x11user.h"
#include "updater/testhttpserver.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>
#include <QUuid>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr std::uint32_t kShift = 0xFFE1;
constexpr std::uint32_t kF7 = 0xFFC4;

// The bits of _MOTIF_WM_HINTS that name a minimise or maximise button or function.
constexpr unsigned long kMotifFunctions = 1UL << 0;
constexpr unsigned long kMotifDecorations = 1UL << 1;
constexpr unsigned long kMotifAll = 1UL << 0;
constexpr unsigned long kFunctionMinimize = 1UL << 3;
constexpr unsigned long kFunctionMaximize = 1UL << 4;
constexpr unsigned long kDecorationMinimize = 1UL << 5;
constexpr unsigned long kDecorationMaximize = 1UL << 6;

// The files of a folder, relative to it.
QStringList FilesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    return files;
}

// A copy of the program folder the build makes, as the user has it.
void CopyProgramFolder(const QString& folder)
{
    const QString built = QStringLiteral(NORVELLA_PROGRAM_DIR);
    for (const QString& file : FilesUnder(built)) {
        const QString target = folder + QLatin1Char('/') + file;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()));
        ASSERT_TRUE(QFile::copy(built + QLatin1Char('/') + file, target)) << file.toStdString();
    }
}

// The environment of a program started by the test: on the test's X server, with a channel and
// an update program's lock of its own.
QProcessEnvironment ProgramEnvironment(const QTemporaryDir& root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("NORVELLA_INSTANCE_NAME"), QStringLiteral("NorvellaTest-") + QUuid::createUuid().toString(QUuid::Id128));
    env.insert(QStringLiteral("NORVELLA_UPDATER_LOCK"), root.filePath(QStringLiteral("Updater.lock")));
    return env;
}

// The configuration file of the program in folder: the template's lines, with the lines at
// `swapped` and the next one swapped when it is not negative (the program repairs it at start and
// says so), naming the test's server after them.
void WriteConfiguration(const QString& folder, const TestHttpServer& server, int swapped)
{
    QStringList lines = ConfigTemplate::Lines();
    if (swapped >= 0)
        lines.swapItemsAt(swapped, swapped + 1);
    lines << QStringLiteral("NorvWebServer = ") + server.BaseUrl().toString();
    QFile ini(folder + QStringLiteral("/Norvella.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(TextFile::Encode(lines));
}

class CaptionsX11 : public X11UserTest {
protected:
    Display* X() const { return display->Handle(); }
    Atom AtomOf(const char* name) const { return XInternAtom(X(), name, False); }

    // A property of 32-bit items (as Xlib hands them: longs).
    std::vector<unsigned long> Items(Window w, const char* name, Atom type) const
    {
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> items;
        X11Display::ClearError();
        if (XGetWindowProperty(X(), w, AtomOf(name), 0, 1024, False, type, &actual, &format, &count, &left, &data) ==
                Success &&
            data && format == 32) {
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            items.assign(values, values + count);
        }
        if (data)
            XFree(data);
        X11Display::TakeError();
        return items;
    }

    // The caption the window manager shows: _NET_WM_NAME; nothing when the window has none.
    std::optional<QString> Caption(Window w) const
    {
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        std::optional<QString> caption;
        X11Display::ClearError();
        if (XGetWindowProperty(X(), w, AtomOf("_NET_WM_NAME"), 0, 1024, False, AtomOf("UTF8_STRING"), &actual, &format,
                               &count, &left, &data) == Success &&
            actual == AtomOf("UTF8_STRING") && format == 8)
            caption = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
        if (data)
            XFree(data);
        X11Display::TakeError();
        return caption;
    }

    bool HasType(Window w, const char* type) const
    {
        for (unsigned long t : Items(w, "_NET_WM_WINDOW_TYPE", XA_ATOM)) {
            if (t == AtomOf(type))
                return true;
        }
        return false;
    }

    // The windows the window manager manages for a process, oldest first. A splash window of it
    // that the list shows is noted.
    QList<Window> WindowsOf(qint64 pid)
    {
        QList<Window> windows;
        for (unsigned long w : Items(DefaultRootWindow(X()), "_NET_CLIENT_LIST", XA_WINDOW)) {
            const std::vector<unsigned long> owner = Items(w, "_NET_WM_PID", XA_CARDINAL);
            if (owner.size() != 1 || static_cast<qint64>(owner[0]) != pid)
                continue;
            windows << static_cast<Window>(w);
            if (HasType(w, "_NET_WM_WINDOW_TYPE_SPLASH"))
                splashSeen = true;
        }
        return windows;
    }

    // Waits for a dialog window of the process that was not there before.
    Window NewDialog(qint64 pid, const char* step)
    {
        Window found = 0;
        EXPECT_TRUE(WaitFor([&] {
            for (Window w : WindowsOf(pid)) {
                if (!seen.contains(w) && HasType(w, "_NET_WM_WINDOW_TYPE_DIALOG")) {
                    found = w;
                    return true;
                }
            }
            return false;
        }, step));
        seen.insert(found);
        return found;
    }

    // The process's window that is not a dialog, a splash or a window over another one.
    Window MainWindowOf(qint64 pid)
    {
        Window found = 0;
        EXPECT_TRUE(WaitFor([&] {
            for (Window w : WindowsOf(pid)) {
                if (HasType(w, "_NET_WM_WINDOW_TYPE_NORMAL") && !HasType(w, "_NET_WM_WINDOW_TYPE_DIALOG") &&
                    Items(w, "WM_TRANSIENT_FOR", XA_WINDOW).empty()) {
                    found = w;
                    return true;
                }
            }
            return false;
        }, "the main window"));
        return found;
    }

    // As the window manager's close box does: WM_DELETE_WINDOW to the window.
    void Close(Window w)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = AtomOf("WM_PROTOCOLS");
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(AtomOf("WM_DELETE_WINDOW"));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(X(), w, False, NoEventMask, &e);
        XSync(X(), False);
    }

    // Asks the window manager to make w the active window, as a task bar does, and waits until
    // the X server sends the keyboard to it.
    ::testing::AssertionResult Activate(Window w)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = AtomOf("_NET_ACTIVE_WINDOW");
        e.xclient.format = 32;
        e.xclient.data.l[0] = 2;   // from a pager or task bar
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(X(), DefaultRootWindow(X()), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XSync(X(), False);
        return WaitFor([&] {
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(X(), &focus, &revert);
            return focus == w;
        }, "the keyboard in the main window");
    }

    bool splashSeen = false;
    QSet<Window> seen;
};

TEST_F(CaptionsX11, EachWindowShowsItsOwnCaptionAndTheUpdaterItsFixedFrame)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.filePath(QStringLiteral("Programma"));
    ASSERT_NO_FATAL_FAILURE(CopyProgramFolder(folder));
    // The program's release date, and a newer one on the server with a bulletin before it.
    {
        QFile exe(folder + QStringLiteral("/Norvella"));
        ASSERT_TRUE(exe.open(QIODevice::ReadWrite));
        ASSERT_TRUE(exe.setFileTime(QDateTime(QDate(2026, 3, 10), QTime(12, 0)), QFileDevice::FileModificationTime));
    }
    TestHttpServer server;
    server.Set(QStringLiteral("/download/Norvpro/Contatto.txt"), "01/03/2026\r\nNotizie del progetto");
    server.Set(QStringLiteral("/download/Portable/Aggiorna.txt"), "11/03/2026");
    // The configuration file with two lines swapped (repaired at start, which the program says in a
    // message box), naming the test's server after the template's lines.
    ASSERT_NO_FATAL_FAILURE(WriteConfiguration(folder, server, 25));
    const QProcessEnvironment env = ProgramEnvironment(root);

    struct Shown {
        const char* window;
        std::optional<QString> caption;
        QString expected;
    };
    std::vector<Shown> shown;

    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(folder + QStringLiteral("/Norvella"), QStringList());
    ASSERT_TRUE(program.waitForStarted(10000));
    const qint64 pid = program.processId();

    const Window repaired = NewDialog(pid, "the message box on the repaired configuration file");
    ASSERT_NE(repaired, 0u);
    shown.push_back({"message box", Caption(repaired), QStringLiteral("Norvella")});
    Close(repaired);
    const Window question = NewDialog(pid, "the update question");
    ASSERT_NE(question, 0u);
    shown.push_back({"update question", Caption(question), QStringLiteral("Norvella Freeware Ver 4.0 Professional: Updator")});
    Close(question);   // Cancel: no update program
    const Window mainWindow = MainWindowOf(pid);
    ASSERT_NE(mainWindow, 0u);
    shown.push_back({"main window", Caption(mainWindow), QStringLiteral("Norvella Freeware 4.0 Professional")});

    // The menus answer once the splash window has gone.
    ASSERT_TRUE(WaitFor([&] {
        const QList<Window> windows = WindowsOf(pid);
        return splashSeen && std::none_of(windows.begin(), windows.end(), [&](Window w) {
                   return HasType(w, "_NET_WM_WINDOW_TYPE_SPLASH");
               });
    }, "the splash window shown and gone"));
    ASSERT_TRUE(Activate(mainWindow));
    Chord({kShift}, kF7);
    const Window options = NewDialog(pid, "the options window after Shift+F7");
    ASSERT_NE(options, 0u);
    shown.push_back({"options window", Caption(options), QString()});
    Close(options);
    ASSERT_TRUE(WaitFor([&] { return !WindowsOf(pid).contains(options); }, "the options window closed"));
    Close(mainWindow);
    EXPECT_TRUE(WaitFor([&] { return program.state() == QProcess::NotRunning; }, "the program's end"));

    QProcess updater;
    updater.setProcessEnvironment(env);
    updater.setProcessChannelMode(QProcess::ForwardedChannels);
    updater.start(folder + QStringLiteral("/Updater"),
                  {QStringLiteral("--base-url"), server.BaseUrl().toString(), QStringLiteral("--allow-http")});
    ASSERT_TRUE(updater.waitForStarted(10000));
    Window window = 0;
    ASSERT_TRUE(WaitFor([&] {
        const QList<Window> windows = WindowsOf(updater.processId());
        window = windows.isEmpty() ? 0 : windows.first();
        return window != 0;
    }, "the update program's window"));
    shown.push_back({"update program", Caption(window), QStringLiteral("Norvella Updater Portable Version...")});

    for (const Shown& s : shown) {
        SCOPED_TRACE(s.window);
        ASSERT_TRUE(s.caption.has_value()) << "no _NET_WM_NAME";
        EXPECT_EQ(*s.caption, s.expected);
    }

    // The update program's frame: fixed at its size, with no minimise or maximise.
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(X(), window, &hints, &supplied));
    ASSERT_EQ(hints.flags & (PMinSize | PMaxSize), PMinSize | PMaxSize);
    EXPECT_EQ(QSize(hints.min_width, hints.min_height), QSize(531, 290));
    EXPECT_EQ(QSize(hints.max_width, hints.max_height), QSize(531, 290));
    const std::vector<unsigned long> motif = Items(window, "_MOTIF_WM_HINTS", AtomOf("_MOTIF_WM_HINTS"));
    ASSERT_GE(motif.size(), 3u);
    ASSERT_TRUE(motif[0] & kMotifFunctions);
    EXPECT_EQ(motif[1] & (kMotifAll | kFunctionMinimize | kFunctionMaximize), 0u) << "functions " << motif[1];
    ASSERT_TRUE(motif[0] & kMotifDecorations);
    EXPECT_EQ(motif[2] & (kMotifAll | kDecorationMinimize | kDecorationMaximize), 0u) << "decorations " << motif[2];

    Close(window);
    EXPECT_TRUE(WaitFor([&] { return updater.state() == QProcess::NotRunning; }, "the update program's end"));
}

// The windows that name themselves in the header inside them have no caption of their own: the
// search window (Ctrl+P) and the personal alphabet's window (Ctrl+F4) over a card opened with its
// key, the recipe window (Shift+F5) and the backup window (Shift+F6), each closed by its close box.
TEST_F(CaptionsX11, TheWindowsThatNameThemselvesInsideShowAnEmptyCaption)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.filePath(QStringLiteral("Programma"));
    ASSERT_NO_FATAL_FAILURE(CopyProgramFolder(folder));
    // An older release on the server: no update question.
    TestHttpServer server;
    server.Set(QStringLiteral("/download/Portable/Aggiorna.txt"), "01/01/2020");
    ASSERT_NO_FATAL_FAILURE(WriteConfiguration(folder, server, -1));
    const QString card = folder + QStringLiteral("/Schede/Viaggi.tlq");
    const QString key = QStringLiteral("Chiave-7x");
    int rounds = 0;
    ASSERT_NO_FATAL_FAILURE(WriteProgramCard(folder + QLatin1Char('/'), card, key, 2, &rounds));

    QProcess program;
    program.setProcessEnvironment(ProgramEnvironment(root));
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(folder + QStringLiteral("/Norvella"), {card});
    ASSERT_TRUE(program.waitForStarted(10000));
    const ProgramWindows windows(X(), program.processId());
    const auto until = [&](const std::function<bool()>& condition, const char* step) {
        return WaitFor([&] { return program.state() == QProcess::NotRunning || condition(); }, step) &&
               program.state() != QProcess::NotRunning;
    };
    ASSERT_TRUE(until([&] { return windows.DialogTakesKeys(); }, "the open dialog with the keyboard"));
    Type(key.toLatin1().constData());
    Press(XK_Tab);
    ASSERT_TRUE(until([&] { return windows.MainTakesKeys(); }, "the main window with the card, taking keys"));

    const struct {
        const char* window;
        std::uint32_t modifier;
        std::uint32_t key;
    } ways[] = {
        {"search window", XK_Control_L, XK_p},
        {"alphabet window", XK_Control_L, XK_F4},
        {"recipe window", XK_Shift_L, XK_F5},
        {"backup window", XK_Shift_L, XK_F6},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.window);
        // A key that comes while the main window still takes none (the loop busy with what the
        // last window's closing asked for, on a loaded machine) is pressed again, as a user would.
        bool opened = false;
        for (int tries = 0; tries < 2 && !opened && program.state() != QProcess::NotRunning; ++tries) {
            Chord({way.modifier}, way.key);
            opened = until([&] { return windows.DialogTakesKeys(); }, way.window);
        }
        ASSERT_TRUE(opened);
        const Window shown = windows.Focused();
        const std::optional<QString> caption = Caption(shown);
        ASSERT_TRUE(caption.has_value()) << "no _NET_WM_NAME";
        EXPECT_EQ(*caption, QString());
        Close(shown);
        ASSERT_TRUE(until([&] { return windows.MainTakesKeys(); }, "the main window after the close box"));
    }
    program.terminate();
    if (!program.waitForFinished(20000))
        program.kill();
}

} // namespace
