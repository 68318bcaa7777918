// Fast typing into the entry editor of a large card in the real program on a real X server, with
// the default settings (decoy keys on) and busy processes beside it.
//
//   bench_decoy_typing [--entries=N] [--chars=N] [--busy=N] [--runs=N] [--xvfb=:N [--wm=COMMAND]]
//
// The card holds 100,000 entries by default. Ctrl+L opens the entry editor; then, field by field
// (the protected ones, the user name and the password, and the plain ones), the field takes the
// focus, its focus burst comes back, and 200 keys (--chars) are typed through XTest with no pause
// between them, all sent at once, while --busy processes (8 by default) spin beside the program.
// Per field and run:
// - the GUI thread's longest hold from the first key until the field holds what was typed and no
//   decoy is on its way, watched from outside by a ping (_NET_WM_PING) every millisecond to the
//   editor, which Qt answers only once its GUI thread has handled what came before;
// - the time from the last key sent until then (the decoys stopped, every key in the field);
// - whether the field holds exactly the keys typed (as many as it takes), each once;
// - the program's resident memory (VmRSS) then.
// A field that has not settled 60 s after the last key (90 s when the GUI thread does not come
// back to the benchmark meanwhile) is reported with the program's memory and the benchmark ends
// (exit code 2): the decoys feed themselves.
//
// Printed first and last: the command, the time (UTC) and the load over one minute.

#include "app/actionid.h"
#include "app/ui/tfrmmain.h"
#include "card/cardsession.h"
#include "card/ui/cardactions.h"
#include "platform/x11decoychannel.h"
#include "secureinput/ui/taklledit.h"
#include "workspace/ui/tfrmpasw.h"

#include "benchsupport.h"
#include "programbench.h"
#include "xsession.h"
#include "xwaits.h"

#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>

namespace {

using bench::MsBetween;
using bench::SteadyClock;
using bench::WaitUntil;

QString LoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 0)
                                       : QStringLiteral("?");
}

double ResidentMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// Processes that keep a core each busy for the time of the benchmark.
class BusyProcesses {
public:
    explicit BusyProcesses(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto p = std::make_unique<QProcess>();
            p->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            if (p->waitForStarted(5000))
                spinning_.push_back(std::move(p));
        }
    }
    ~BusyProcesses()
    {
        for (auto& p : spinning_) {
            p->kill();
            p->waitForFinished(3000);
        }
    }
    int Count() const { return static_cast<int>(spinning_.size()); }
    std::vector<qint64> Pids() const
    {
        std::vector<qint64> pids;
        for (const auto& p : spinning_)
            pids.push_back(p->processId());
        return pids;
    }

private:
    std::vector<std::unique_ptr<QProcess>> spinning_;
};

// Reports, from a thread of its own, a field that has not settled long after the last key and
// ends the benchmark: the GUI thread may never come back to the benchmark then (decoys taken
// for keys keep it busy), so neither the report nor the end can wait for it.
class Watchdog {
public:
    Watchdog() : thread_([this] { Run(); }) {}
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            running_ = false;
        }
        thread_.join();
    }
    // Processes ended with the benchmark.
    void Own(const std::vector<qint64>& pids)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pids_.insert(pids_.end(), pids.begin(), pids.end());
    }
    void Arm(const char* field, int seconds)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        field_ = field;
        armedAt_ = SteadyClock::now();
        deadline_ = armedAt_ + std::chrono::seconds(seconds);
        memoryAtArm_ = ResidentMb();
    }
    void Disarm()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        field_ = nullptr;
    }

private:
    void Run()
    {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::lock_guard<std::mutex> lock(mutex_);
            if (!running_)
                return;
            if (!field_ || SteadyClock::now() < deadline_)
                continue;
            std::printf("  %s: NOT settled %.0f s after the last key: the GUI thread has not come back; resident "
                        "memory %.0f MB (%.0f MB at the last key)\n",
                        field_, MsBetween(armedAt_, SteadyClock::now()) / 1000.0, ResidentMb(), memoryAtArm_);
            std::fflush(nullptr);
            for (const qint64 pid : pids_)
                ::kill(static_cast<pid_t>(pid), SIGKILL);
            std::_Exit(2);
        }
    }

    std::mutex mutex_;
    bool running_ = true;
    const char* field_ = nullptr;
    SteadyClock::time_point armedAt_, deadline_;
    double memoryAtArm_ = 0;
    std::vector<qint64> pids_;
    std::thread thread_;
};

struct Field {
    const char* name;
    bool isProtected;
    std::vector<double> held, stopped, memory;
    int wrong = 0;
};

// What the field holds: the clear password of a password field, the text of any other.
QString Holds(QLineEdit* edit)
{
    if (auto* password = qobject_cast<TAklEdit*>(edit)) {
        const SecureBytes clear = password->Password();
        return QString::fromLatin1(reinterpret_cast<const char*>(clear.data()), static_cast<qsizetype>(clear.size()));
    }
    return edit->text();
}

int Run(const std::string& command, int entries, int chars, int busyCount, int runs, Watchdog& watchdog)
{
    std::printf("command: %s\n", command.c_str());
    std::printf("fast typing into the entry editor; taken %s UTC, load %s (one minute, %d cores)\n",
                qPrintable(QDateTime::currentDateTimeUtc().toString(QStringLiteral("d MMM yyyy hh:mm"))),
                qPrintable(LoadAverage()), QThread::idealThreadCount());
    std::printf("platform %s on display %s, window manager: %s\n", qPrintable(QGuiApplication::platformName()),
                qgetenv("DISPLAY").constData(), qPrintable(bench::WindowManagerName(qEnvironmentVariable("DISPLAY"))));

    bench::Program program;
    TFrmMain& main = program.Main();
    main.CardCmds().NuovaschedaExecute();
    bench::AddEntries(main.Session(), entries);
    main.RefreshCardViews();
    bench::Settle(main.Session());
    if (!main.Settings().lab_akl) {
        std::fprintf(stderr, "the decoy keys are off in the default settings\n");
        return 1;
    }
    bench::KeyTapper keys;
    if (!keys.Ready() || !X11DecoyChannel::Instance()) {
        std::fprintf(stderr, "no XTest keyboard on the display\n");
        return 1;
    }
    main.raise();
    main.activateWindow();
    if (!WaitUntil([&] { return main.isActiveWindow() && bench::HoldsKeyboard(&main); }, 10)) {
        std::fprintf(stderr, "the main window did not get the keyboard (is a window manager running?)\n");
        return 1;
    }

    QString typed; // keys of the first level, which the decoys tap too
    while (typed.size() < chars)
        typed += QStringLiteral("7b mario r0ssi ");
    typed.truncate(chars);

    Field fields[] = {{"EdUser (user name, decoys)", true, {}, {}, {}},
                      {"Edit1 (password, decoys)", true, {}, {}, {}},
                      {"EdIdent (plain)", false, {}, {}, {}},
                      {"EdSito (plain)", false, {}, {}, {}},
                      {"Edparola (plain)", false, {}, {}, {}}};
    BusyProcesses busy(busyCount);
    watchdog.Own(busy.Pids());
    X11DecoyChannel* channel = X11DecoyChannel::Instance();
    int result = 0;
    bool ran = false;
    // The steps run from a timer once the editor is up: its own event loop runs inside the key's
    // handling.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TFrmPasw* editor = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* e = qobject_cast<TFrmPasw*>(w); e && e->isVisible() && e->isActiveWindow() && bench::HoldsKeyboard(e))
                editor = e;
        }
        if (!editor)
            return;
        poll.stop();
        ran = true;
        bench::WmPinger pinger;
        if (!pinger.Start({static_cast<std::uint32_t>(editor->winId())})
            || !WaitUntil([&] { return pinger.Counts(0).second > 10; }, 10)) {
            std::fprintf(stderr, "the editor does not answer pings\n");
            result = 1;
            editor->reject();
            return;
        }
        for (int run = 0; run < runs && result == 0; ++run) {
            for (Field& f : fields) {
                auto* edit = editor->findChild<QLineEdit*>(QString::fromLatin1(f.name).section(QLatin1Char(' '), 0, 0));
                if (!edit) {
                    std::fprintf(stderr, "the editor has no field %s\n", f.name);
                    result = 1;
                    break;
                }
                const QString expected = typed.left(edit->maxLength());
                const auto settled = [&](int length) {
                    return channel->Pending() == 0 && Holds(edit).size() >= length;
                };
                edit->setFocus();
                if (!WaitUntil([&] { return edit->hasFocus() && bench::HoldsKeyboard(editor) && settled(0); }, 20)) {
                    std::fprintf(stderr, "%s did not take the focus\n", f.name);
                    result = 1;
                    break;
                }
                const SteadyClock::time_point start = SteadyClock::now();
                for (const QChar c : typed)
                    keys.Tap(c == QLatin1Char(' ') ? XK_space : c.unicode());
                const SteadyClock::time_point sent = SteadyClock::now();
                watchdog.Arm(f.name, 90);
                const bool done = WaitUntil([&] { return settled(static_cast<int>(expected.size())); }, 60);
                const SteadyClock::time_point end = SteadyClock::now();
                watchdog.Disarm();
                if (!done) {
                    std::printf("  %s: NOT settled 60 s after the last key: %zu decoy key events on their way, the "
                                "field holds %d characters of %d, resident memory %.0f MB\n",
                                f.name, channel->Pending(), static_cast<int>(Holds(edit).size()),
                                static_cast<int>(expected.size()), ResidentMb());
                    result = 2;
                    break;
                }
                (void)WaitUntil([&] { bool pending = false; (void)pinger.LongestMs(0, start, end, &pending); return !pending; }, 5);
                f.held.push_back(pinger.LongestMs(0, start, end));
                f.stopped.push_back(MsBetween(sent, end));
                f.memory.push_back(ResidentMb());
                if (Holds(edit).compare(expected, Qt::CaseInsensitive) != 0) // the editor capitalises some
                    ++f.wrong;
                if (auto* password = qobject_cast<TAklEdit*>(edit))
                    password->Wipe();
                else
                    edit->clear();
            }
        }
        editor->reject();
    });
    poll.start();
    if (!keys.Tap(XK_l, XK_Control_L)) {
        std::fprintf(stderr, "no key for Ctrl+L on this display\n");
        return 1;
    }
    if (!WaitUntil([&] { return ran || result != 0; }, 30)) {
        std::fprintf(stderr, "the entry editor did not open\n");
        return 1;
    }
    (void)WaitUntil([&] { return QApplication::activeModalWidget() == nullptr; }, 600);
    if (result == 1)
        return 1;

    std::printf("\n== %d keys with no pause into each field at %d entries, %d runs, %d busy processes (load %s) ==\n",
                chars, entries, runs, busy.Count(), qPrintable(LoadAverage()));
    std::printf("  %-30s %-26s %-26s %-22s %s\n", "field (min / median / max)", "longest hold (ms)",
                "last key to settled (ms)", "memory after (MB)", "keys landed once");
    for (const Field& f : fields) {
        if (f.held.empty())
            continue;
        const auto cell = [](const std::vector<double>& v) {
            const bench::Spread s = bench::SpreadOf(v);
            return QStringLiteral("%1 / %2 / %3").arg(s.min, 0, 'f', 0).arg(s.median, 0, 'f', 0).arg(s.max, 0, 'f', 0);
        };
        std::printf("  %-30s %-26s %-26s %-22s %s\n", f.name, qPrintable(cell(f.held)), qPrintable(cell(f.stopped)),
                    qPrintable(cell(f.memory)),
                    f.wrong == 0 ? "every run" : qPrintable(QStringLiteral("WRONG in %1 runs").arg(f.wrong)));
    }
    std::printf("ended %s UTC, load %s\n",
                qPrintable(QDateTime::currentDateTimeUtc().toString(QStringLiteral("d MMM yyyy hh:mm"))),
                qPrintable(LoadAverage()));
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    std::string command = "bench/bench_decoy_typing";
    for (int i = 1; i < argc; ++i)
        command += std::string(" ") + argv[i];
    const int entries = bench::TakeEntryCounts(argc, argv, {100000}).front();
    const auto number = [&](const char* name, int fallback) {
        const std::string option = bench::TakeOption(argc, argv, name);
        return option.empty() ? fallback : std::max(0, std::atoi(option.c_str()));
    };
    const int chars = std::max(1, number("chars", 200));
    const int busy = number("busy", 8);
    const int runs = std::max(1, number("runs", 3));
    auto session = std::make_unique<bench::XSession>();
    if (!session->StartFromOptions(argc, argv, "matchbox-window-manager -use_titlebar no"))
        return 1;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "the benchmark types on a real X server: give --xvfb=:N or set DISPLAY\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    int result = 0;
    {
        QApplication app(argc, argv);
        QApplication::setCursorFlashTime(0);
        Watchdog watchdog;
        watchdog.Own(session->Pids());
        result = Run(command, entries, chars, busy, runs, watchdog);
    }
    // The program's own X connections live until the process ends: it ends here, before they
    // would be closed on a display already gone.
    std::fflush(nullptr);
    session.reset();
    std::_Exit(result);
}
