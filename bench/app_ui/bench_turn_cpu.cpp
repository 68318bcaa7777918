// The GUI thread's own processor time in each turn of the event loop at a large card
// (--entries=N, 1,000,000 by default; --runs=N, 5 by default; --part=statistics or --part=group
// for one part), with the default settings (a dialog renews the session key when it is shown and
// again when it is closed, on a worker), for:
// - the safety statistics window: Ctrl+F5 until it shows (open), from then until its rows,
//   figures and chart are there and the opening's renewal is in place (fill), Esc until it is
//   gone and the closing's renewal is in place (close), and Esc while it still fills;
// - a new group: Ctrl+H until the group dialog shows, then a name and Return until the group is
//   in the tree, the closing's renewal is in place and the expiry counters are counted again.
// The keys go through the main window's and the dialogs' own key handling, each from a turn of
// the event loop of its own.
//
// A turn is one pass of the event dispatcher (from one `awake` to the next: the posted events,
// the wait, the timers, the window system's events); its own time is the GUI thread's processor
// time in it (CLOCK_THREAD_CPUTIME_ID: user and system), which waiting for a core on a busy
// machine does not add to. Printed for each step, min / median / max over the runs: the longest
// turn's own time, the longest own time between two beats of a 1 ms heartbeat on the loop (a
// hold as a watcher outside sees it), and the longest hold the heartbeat sees (wall clock, which
// a busy machine does lengthen). Goal: no turn over one 60 Hz frame (16.7 ms) of own time.
// The first and last lines say when (UTC) and under what load (/proc/loadavg) it ran.
//
// The Unix event dispatcher is used (QT_NO_GLIB), whose every pass starts with `awake`; with
// --glib the program's own (GLib's), whose passes the turn column need not split as above: the
// own time between two beats of the heartbeat (the middle columns) is the figure to read then.
// Offscreen unless QT_QPA_PLATFORM says otherwise (QT_QPA_PLATFORM=xcb on the display DISPLAY
// names, with a window manager, for the X server's share of the paints).

#include "analysis/backgroundstatistics.h"
#include "analysis/ui/safetyrowsmodel.h"
#include "analysis/ui/tfrmglobal.h"
#include "app/actionid.h"
#include "app/ui/findingwiring.h"
#include "app/ui/norvellaapp.h"
#include "app/ui/tfrmmain.h"
#include "card/cardsession.h"
#include "card/groupmodel.h"
#include "workspace/ui/cardfinding.h"

#include "benchsupport.h"
#include "programbench.h"
#include "shownlargecard.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using bench::Settle;
using bench::TurnWatch;

constexpr double kFrameMs = 1000.0 / 60.0;

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The GUI thread's own processor time since the last Reset: in the longest turn of the event
// dispatcher (each `awake` ends the turn before it), and in the longest hold between two beats of
// a 1 ms heartbeat on the loop (what a watcher outside the program sees as one hold, whatever
// the dispatcher; it may span several turns).
class TurnCpuWatch {
public:
    TurnCpuWatch()
    {
        last_ = lastBeat_ = ThreadCpuMs();
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [this] {
            const double now = ThreadCpuMs();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
        beat_.setTimerType(Qt::PreciseTimer);
        beat_.setInterval(1);
        QObject::connect(&beat_, &QTimer::timeout, [this] {
            const double now = ThreadCpuMs();
            longestHold_ = std::max(longestHold_, now - lastBeat_);
            lastBeat_ = now;
        });
        beat_.start();
    }
    // Forgets the longest turn and hold; the ones under way are counted from their start.
    void Reset() { longest_ = longestHold_ = 0; }
    // The turn and the hold under way (the caller's) end here.
    double LongestTurnMs() const { return std::max(longest_, ThreadCpuMs() - last_); }
    double LongestHoldMs() const { return std::max(longestHold_, ThreadCpuMs() - lastBeat_); }

private:
    QTimer beat_;
    double last_ = 0;
    double longest_ = 0;
    double lastBeat_ = 0;
    double longestHold_ = 0;
};

void PrintWhen()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    const QByteArray averages = load.open(QIODevice::ReadOnly) ? load.readLine().trimmed() : QByteArray("?");
    std::printf("%s UTC, load averages %s\n",
                qPrintable(QDateTime::currentDateTimeUtc().toString(QStringLiteral("d MMM yyyy hh:mm:ss"))),
                averages.constData());
}

// One step of a run: once `ready` has held for ten beats of a 1 ms poll, `then` runs. The steps
// are driven from the poll, which the windows' own loops run too (a modal window's loop does not
// return to the caller until it closes).
struct Stage {
    std::function<bool()> ready;
    std::function<void()> then;
};

// Runs the stages in turn from the event loop; false when one was not ready within a minute.
bool RunStages(const std::vector<Stage>& stages)
{
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    std::size_t at = 0;
    int held = 0;
    bool met = true;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (at >= stages.size())
            return;
        if (clock.elapsed() > 60000) {
            met = false;
            at = stages.size();
            loop.quit();
            return;
        }
        held = stages[at].ready() ? held + 1 : 0;
        if (held < 10)
            return;
        held = 0;
        clock.restart();
        const Stage& stage = stages[at++];
        if (stage.then)
            stage.then();
        if (at >= stages.size())
            loop.quit();
    });
    poll.start();
    loop.exec();
    return met;
}

bool Always()
{
    return true;
}

// Both watches forgotten: the next turn is the first one counted.
void Forget(TurnWatch& wall, TurnCpuWatch& cpu)
{
    wall.ResetLongest();
    cpu.Reset();
}

struct Step {
    const char* name;
    std::vector<double> turn; // own CPU
    std::vector<double> hold; // own CPU
    std::vector<double> wall;
};

void Take(Step& step, TurnWatch& wall, TurnCpuWatch& cpu)
{
    step.turn.push_back(cpu.LongestTurnMs());
    step.hold.push_back(cpu.LongestHoldMs());
    step.wall.push_back(wall.LongestMs());
}

void Print(const std::vector<Step>& steps)
{
    std::printf("  %-38s %-26s   %-26s   %-26s\n", "", "longest turn, own CPU (ms)", "longest hold, own CPU (ms)",
                "longest hold, wall (ms)");
    std::printf("  %-38s %8s %8s %8s   %8s %8s %8s   %8s %8s %8s\n", "step", "min", "median", "max", "min", "median",
                "max", "min", "median", "max");
    for (const Step& s : steps) {
        if (s.turn.empty()) {
            std::printf("  %-38s NOT taken\n", s.name);
            continue;
        }
        const bench::Spread t = bench::SpreadOf(s.turn);
        const bench::Spread h = bench::SpreadOf(s.hold);
        const bench::Spread w = bench::SpreadOf(s.wall);
        std::printf("  %-38s %8.2f %8.2f %8.2f   %8.2f %8.2f %8.2f   %8.2f %8.2f %8.2f  %s\n", s.name, t.min, t.median,
                    t.max, h.min, h.median, h.max, w.min, w.median, w.max,
                    t.max <= kFrameMs ? "within a frame" : "LONGER than a frame");
    }
}

// No renewal of the key and no key rounds run, and the expiry counters are counted.
bool Settled(TFrmMain& main)
{
    return !main.Session().ReencryptionRunning() && !main.Session().Busy() && !main.Finding().Finding().Counting();
}

TFrmGlobal* ShownStatistics()
{
    auto* w = qobject_cast<TFrmGlobal*>(QApplication::activeModalWidget());
    return w && w->isVisible() ? w : nullptr;
}

// Presses a key on `target` from a turn of the loop of its own.
void PostKey(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTimer::singleShot(0, target, [target, key, modifiers] { QTest::keyClick(target, key, modifiers); });
}

void BenchStatistics(TFrmMain& main, TurnWatch& wall, TurnCpuWatch& cpu, int runs, int entries)
{
    Step open{"statistics: Ctrl+F5 until shown", {}, {}, {}};
    Step fill{"statistics: shown until filled", {}, {}, {}};
    Step close{"statistics: Esc once filled", {}, {}, {}};
    Step closeFilling{"statistics: Esc while it fills", {}, {}, {}};
    int wrong = 0, failed = 0;
    const auto settled = [&] { return Settled(main); };
    for (int i = 0; i < runs; ++i) {
        for (const bool waitForRows : {true, false}) {
            TFrmGlobal* window = nullptr;
            std::vector<Stage> stages;
            stages.push_back({settled, [&] {
                                  Forget(wall, cpu);
                                  PostKey(&main, Qt::Key_F5, Qt::ControlModifier);
                              }});
            if (waitForRows) {
                stages.push_back({[&] { return (window = ShownStatistics()) != nullptr; }, [&] {
                                      Take(open, wall, cpu);
                                      Forget(wall, cpu);
                                  }});
                stages.push_back({[&] {
                                      return !window->Filling() && window->Statistics()
                                          && window->Model()->rowCount() == entries && settled();
                                  },
                                  [&] {
                                      Take(fill, wall, cpu);
                                      const SafetyStatistics& st = *window->Statistics();
                                      if (st.poor + st.good + st.excellent != entries)
                                          ++wrong;
                                      Forget(wall, cpu);
                                      PostKey(window, Qt::Key_Escape);
                                  }});
            } else {
                // Esc as soon as it shows: the turn that shows it is the opening's, not the close's.
                stages.push_back({[&] { return (window = ShownStatistics()) != nullptr; }, [&] {
                                      Forget(wall, cpu);
                                      PostKey(window, Qt::Key_Escape);
                                  }});
            }
            stages.push_back({[&] { return ShownStatistics() == nullptr && settled(); },
                              [&] { Take(waitForRows ? close : closeFilling, wall, cpu); }});
            if (!RunStages(stages))
                ++failed;
            BackgroundStatistics::WaitIdle();
        }
    }
    Print({open, fill, close, closeFilling});
    if (wrong)
        std::printf("  the statistics counted a wrong number of entries in %d runs\n", wrong);
    if (failed)
        std::printf("  %d runs did NOT end (a window did not open or close within a minute)\n", failed);
}

QDialog* ShownGroupDialog()
{
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    return dialog && dialog->isVisible() && dialog->objectName() == QLatin1String("FrmGruppi") ? dialog : nullptr;
}

void BenchGroupAdd(TFrmMain& main, CardSession& session, TurnWatch& wall, TurnCpuWatch& cpu, int runs)
{
    Step open{"group: Ctrl+H until the dialog shows", {}, {}, {}};
    Step add{"group: Return until added", {}, {}, {}};
    int wrong = 0, failed = 0;
    const auto settled = [&] { return Settled(main); };
    for (int i = 0; i < runs; ++i) {
        const int before = session.Card().groups.Count();
        QLineEdit* name = nullptr;
        const bool ended = RunStages({
            {settled, [&] {
                 Forget(wall, cpu);
                 PostKey(&main, Qt::Key_H, Qt::ControlModifier);
             }},
            {[&] { return ShownGroupDialog() != nullptr && settled(); }, [&] {
                 Take(open, wall, cpu);
                 name = ShownGroupDialog()->findChild<QLineEdit*>(QStringLiteral("Edit1"));
                 if (name)
                     QTest::keyClicks(name, QStringLiteral("Bench %1").arg(i));
             }},
            {Always, [&] {
                 Forget(wall, cpu);
                 if (name)
                     PostKey(name, Qt::Key_Return);
             }},
            {[&] { return ShownGroupDialog() == nullptr && settled(); }, [&] { Take(add, wall, cpu); }},
        });
        if (!ended)
            ++failed;
        if (session.Card().groups.Count() != before + 1)
            ++wrong;
    }
    Print({open, add});
    if (wrong)
        std::printf("  the group was NOT added in %d runs\n", wrong);
    if (failed)
        std::printf("  %d runs did NOT end (the dialog did not open or close within a minute)\n", failed);
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<int> sizes = bench::TakeEntryCounts(argc, argv, {1000000});
    const std::string runsOption = bench::TakeOption(argc, argv, "runs");
    const int runs = runsOption.empty() ? 5 : std::max(1, std::atoi(runsOption.c_str()));
    const std::string part = bench::TakeOption(argc, argv, "part");
    bool glib = false;
    for (int i = 1; i < argc; ++i)
        glib = glib || std::string(argv[i]) == "--glib";
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!glib)
        qputenv("QT_NO_GLIB", "1");
    QApplication qapp(argc, argv);
    bench::Program program;
    TFrmMain& main = program.Main();
    CardSession& session = main.Session();
    TurnWatch wall;
    TurnCpuWatch cpu;

    PrintWhen();
    for (const int entries : sizes) {
        session.New(main.NewCardGroups());
        bench::FillCard(main, entries);
        main.activateWindow();
        std::printf("\n== %d entries, platform %s, %s event dispatcher, default settings ==\n", entries,
                    qPrintable(QGuiApplication::platformName()), glib ? "GLib" : "Unix");
        if (part.empty() || part == "statistics")
            BenchStatistics(main, wall, cpu, runs, entries);
        if (part.empty() || part == "group")
            BenchGroupAdd(main, session, wall, cpu, runs);
        std::printf("  %-40s %8.1f MB (peak %.1f MB)\n", "resident", bench::StatusKb("VmRSS") / 1024.0,
                    bench::StatusKb("VmHWM") / 1024.0);
    }
    PrintWhen();
    main.hide();
    return 0;
}
