// How fast the windows of a large card open in the real program, and what the user waits for at
// a large card on a real X server.
//
//   bench_window_open [--part=windows] [--entries=N] [--runs=N]
//   bench_window_open --part=search [--entries=N] [--runs=N] [--xvfb=:N [--wm=COMMAND]]
//   bench_window_open --part=statistics [--entries=N] [--runs=N] [--xvfb=:N [--wm=COMMAND]]
//
// --part=windows (the default; offscreen unless QT_QPA_PLATFORM says otherwise; 100,000 entries
// and 7 runs by default): the card safety statistics (Ctrl+F5), the search window (Ctrl+P) and
// the card parameters (Ctrl+F3), each opened by its key on the main window, with the default
// settings (a dialog renews the session key when shown and when closed). Per window:
// - key to shown: from the key to the first paint of the window;
// - key to filled: until the window holds what it shows of the card (the statistics: a row for
//   every entry; the others: as shown);
// - the longest turn of the event loop from the key until filled, watched by a one-millisecond
//   heartbeat (the key's own handling up to the first beat of the window's loop included).
// The windows take turns, run by run, so that a busy moment slows each alike. The goal: each
// window shown within 100 ms.
//
// --part=search and --part=statistics time the waits themselves on an X server with a window
// manager (with --xvfb=:N an Xvfb of their own on display :N with matchbox, else the display
// DISPLAY names), the keys typed through XTest as a user's, with the default settings:
// - search (100,000 entries by default): "site<N-1>." typed into the tool bar's search box, then
//   Enter until the result group is shown (its node added and selected, the grid filled with
//   the hit) and painted, taken by the X server; once from a group the tree shows, once again
//   over the result group of the search before;
// - statistics (1,000,000 entries by default): Ctrl+F5 until the window is painted, then until
//   its rows are there and painted and the re-encryption its opening asked for is in place;
//   then Esc until the window is gone, the main window painted again and the re-encryption the
//   closing asked for in place.
// The keys are sent without waiting for the X server (the GUI thread that sends one is not held).
// The GUI thread is watched from outside as a window manager watches it: a ping
// (_NET_WM_PING) every millisecond to the main window, which Qt answers only once its GUI thread
// has handled what came before; the longest wait for an answer of the pings sent during a wait
// is the longest the GUI thread was held. A bare Qt window in a process of its own is pinged
// beside it: its longest wait in the same span is what the machine and the X server added. The
// goal: within one 60 Hz frame (16.7 ms) the search's every wait and hold, and the statistics
// window's every hold of the GUI thread (the window's first paint is a new window's, mapped by
// the window manager, and is shown beside them).
//
// Printed first and last: the command, the time (UTC) and the load over one minute, as the
// README's rows give them.

#include "analysis/backgroundstatistics.h"
#include "analysis/ui/safetyrowsmodel.h"
#include "analysis/ui/tfrmglobal.h"
#include "app/actionid.h"
#include "app/ui/mainlayout.h"
#include "app/ui/norvellaapp.h"
#include "app/ui/tfrmmain.h"
#include "card/cardsession.h"
#include "card/ui/cardactions.h"
#include "workspace/ui/cardworkspace.h"
#include "workspace/ui/grouptreeview.h"
#include "workspace/ui/recordgridmodel.h"

#include "benchsupport.h"
#include "programbench.h"
#include "shownlargecard.h"
#include "xsession.h"
#include "xwaits.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double kGoalMs = 100.0;

QString LoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 0)
                                       : QStringLiteral("?");
}

// The first paint of a modal window after Arm.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(const QElapsedTimer& clock) : clock_(clock) { qApp->installEventFilter(this); }
    void Arm() { at_ = -1; }
    double AtMs() const { return at_ / 1e6; }
    bool Seen() const { return at_ >= 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (at_ < 0 && event->type() == QEvent::Paint && watched->isWidgetType()) {
            QWidget* window = static_cast<QWidget*>(watched)->window();
            if (window->isModal() && qobject_cast<QDialog*>(window))
                at_ = clock_.nsecsElapsed();
        }
        return false;
    }

private:
    const QElapsedTimer& clock_;
    qint64 at_ = -1;
};

struct Window {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::vector<double> shown, filled, turn;
};

int RunWindows(const std::vector<int>& sizes, int runs)
{
    std::printf("taken %s UTC, load %s (one minute, %d cores), platform %s\n",
                qPrintable(QDateTime::currentDateTimeUtc().toString(QStringLiteral("d MMM yyyy hh:mm"))),
                qPrintable(LoadAverage()), QThread::idealThreadCount(), qPrintable(QGuiApplication::platformName()));
    bench::Program program;
    TFrmMain& main = program.Main();
    main.activateWindow();
    (void)QTest::qWaitForWindowActive(&main);
    main.CardCmds().NuovaschedaExecute();
    CardSession& session = main.Session();
    QElapsedTimer clock;
    clock.start();
    bench::TurnWatch watch;
    FirstPaint paint(clock);

    for (const int entries : sizes) {
        bench::FillCard(main, entries);
        std::printf("\n== %d entries (load %s) ==\n", entries, qPrintable(LoadAverage()));

        Window windows[] = {
            {"safety statistics (Ctrl+F5)", Qt::Key_F5, Qt::ControlModifier, {}, {}, {}},
            {"search (Ctrl+P)", Qt::Key_P, Qt::ControlModifier, {}, {}, {}},
            {"card parameters (Ctrl+F3)", Qt::Key_F3, Qt::ControlModifier, {}, {}, {}},
        };
        for (int run = 0; run < runs; ++run) {
            for (Window& w : windows) {
                // Closes the window once it is shown and filled, noting when.
                qint64 key = 0;
                double filledAt = -1, turnAtFill = 0;
                QTimer closer;
                closer.setInterval(1);
                QObject::connect(&closer, &QTimer::timeout, [&] {
                    QWidget* modal = QApplication::activeModalWidget();
                    if (!modal || !modal->isVisible() || !paint.Seen())
                        return;
                    if (auto* global = qobject_cast<TFrmGlobal*>(modal);
                        global && (global->Filling() || global->Model()->rowCount() < session.Card().records.size()))
                        return;
                    if (filledAt < 0) {
                        filledAt = (clock.nsecsElapsed() - key) / 1e6;
                        turnAtFill = watch.LongestMs();
                    }
                    modal->close();
                });
                closer.start();
                main.activateWindow(); // the key goes to the main window, active again once the last window closed
                (void)QTest::qWaitForWindowActive(&main);
                paint.Arm();
                watch.Reset();
                key = clock.nsecsElapsed();
                watch.From();
                QTest::keyClick(&main, w.key, w.modifiers);
                closer.stop();
                if (!paint.Seen() || filledAt < 0) {
                    std::printf("  %s: the window did not open\n", w.name);
                    return 1;
                }
                w.shown.push_back(paint.AtMs() - key / 1e6);
                w.filled.push_back(filledAt);
                w.turn.push_back(turnAtFill);
                bench::Settle(session);
            }
        }
        std::printf("  %-30s %-24s %-24s %-24s\n", "window (min / median / max ms)", "key to shown",
                    "key to filled", "longest turn until filled");
        for (const Window& w : windows) {
            const auto cell = [](const std::vector<double>& ms) {
                const bench::Spread s = bench::SpreadOf(ms);
                return QStringLiteral("%1 / %2 / %3").arg(s.min, 0, 'f', 1).arg(s.median, 0, 'f', 1).arg(s.max, 0, 'f', 1);
            };
            const bench::Spread shown = bench::SpreadOf(w.shown);
            std::printf("  %-30s %-24s %-24s %-24s %s\n", w.name, qPrintable(cell(w.shown)), qPrintable(cell(w.filled)),
                        qPrintable(cell(w.turn)), shown.max <= kGoalMs ? "shown within 100 ms" : "shown LATER than 100 ms");
        }
        std::printf("  load at the end %s\n", qPrintable(LoadAverage()));
    }
    main.hide();
    return 0;
    return 0;
}

// --- the waits on an X server

using bench::MsBetween;
using bench::SteadyClock;

constexpr double kFrameMs = 1000.0 / 60.0;
// A wait is over when nothing has been painted for this long.
constexpr int kQuietMs = 150;

using bench::WaitUntil;

// Runs the event loop until nothing has been painted for kQuietMs since `since` (at most 5 s).
void Quiet(bench::PaintClock& app, SteadyClock::time_point since)
{
    (void)WaitUntil([&] { return MsBetween(std::max(since, app.lastPaint), SteadyClock::now()) >= kQuietMs; }, 5);
}

// A figure of every run: min / median / max, and how many were within a frame.
struct Figure {
    const char* name;
    std::vector<double> ms;
};

void PrintFigures(const std::vector<Figure>& figures)
{
    std::printf("  %-52s %8s %8s %8s   %s\n", "(ms)", "min", "median", "max", "within a frame");
    for (const Figure& f : figures) {
        const bench::Spread s = bench::SpreadOf(f.ms);
        const auto within = std::count_if(f.ms.begin(), f.ms.end(), [](double ms) { return ms <= kFrameMs; });
        std::printf("  %-52s %8.2f %8.2f %8.2f   %d of %d\n", f.name, s.min, s.median, s.max, static_cast<int>(within),
                    static_cast<int>(f.ms.size()));
    }
}

bool AllWithinFrame(const std::vector<Figure>& figures, std::initializer_list<std::size_t> goals)
{
    for (const std::size_t k : goals)
        for (const double ms : figures[k].ms)
            if (ms > kFrameMs)
                return false;
    return true;
}

// The program on the X server with a card of `entries` entries, the control window beside it,
// both pinged, and the keyboard of a user.
struct XProgram {
    bench::PaintClock& app;
    bench::ControlWindow control;
    bench::Program program;
    bench::WmPinger pinger;
    bench::KeyTapper keys;
    bool ready = false;

    XProgram(bench::PaintClock& a, const char* self, int entries) : app(a)
    {
        const std::uint32_t bare = control.Start(self);
        if (bare == 0) {
            std::fprintf(stderr, "the control window did not start\n");
            return;
        }
        TFrmMain& main = program.Main();
        main.CardCmds().NuovaschedaExecute();
        bench::FillCard(main, entries);
        if (!keys.Ready()) {
            std::fprintf(stderr, "no XTest keyboard on the display\n");
            return;
        }
        if (!ToMain()) {
            std::fprintf(stderr, "the main window did not get the keyboard (is a window manager running?)\n");
            return;
        }
        Quiet(app, SteadyClock::now());
        if (!pinger.Start({static_cast<std::uint32_t>(main.winId()), bare})) {
            std::fprintf(stderr, "cannot ping the windows\n");
            return;
        }
        // Both answer before anything is timed.
        ready = WaitUntil([&] { return pinger.Counts(0).second > 10 && pinger.Counts(1).second > 10; }, 10);
        if (!ready)
            std::fprintf(stderr, "the windows do not answer pings (main %zu of %zu, control %zu of %zu)\n",
                         pinger.Counts(0).second, pinger.Counts(0).first, pinger.Counts(1).second,
                         pinger.Counts(1).first);
    }

    TFrmMain& Main() { return program.Main(); }

    // The main window active with the X keyboard.
    bool ToMain()
    {
        TFrmMain& main = Main();
        main.raise();
        main.activateWindow();
        return WaitUntil([&] { return main.isActiveWindow() && bench::HoldsKeyboard(&main); }, 10);
    }

    // A key, with a modifier held when given; false when the keyboard has no such key.
    bool Chord(std::uint32_t modifier, std::uint32_t key) { return keys.Tap(key, modifier); }

    void PrintPings()
    {
        std::printf("  pings: main window %zu sent, %zu lost on the way; bare Qt window %zu sent, %zu lost\n",
                    pinger.Counts(0).first, pinger.Lost(0), pinger.Counts(1).first, pinger.Lost(1));
    }

    // The longest waits for an answer of the main window's pings and the control's, from `from`
    // to `to`, once both have answered them (the loop runs meanwhile: the main window answers
    // only from it), or 5 s have passed.
    std::pair<double, double> Holds(SteadyClock::time_point from, SteadyClock::time_point to)
    {
        const auto answered = [&] {
            bool main = false, bare = false;
            (void)pinger.LongestMs(0, from, to, &main);
            (void)pinger.LongestMs(1, from, to, &bare);
            return !main && !bare;
        };
        (void)WaitUntil(answered, 5);
        return {pinger.LongestMs(0, from, to), pinger.LongestMs(1, from, to)};
    }
};

void PrintHeader(const std::string& command, const char* what)
{
    std::printf("command: %s\n", command.c_str());
    std::printf("%s; taken %s UTC, load %s (one minute, %d cores)\n", what,
                qPrintable(QDateTime::currentDateTimeUtc().toString(QStringLiteral("d MMM yyyy hh:mm"))),
                qPrintable(LoadAverage()), QThread::idealThreadCount());
    std::printf("platform %s on display %s, window manager: %s\n", qPrintable(QGuiApplication::platformName()),
                qgetenv("DISPLAY").constData(), qPrintable(bench::WindowManagerName(qEnvironmentVariable("DISPLAY"))));
}

void PrintParts(const std::vector<bench::Parts>& spent)
{
    static constexpr const char* kNames[bench::kParts] = {"key events (the handlers)", "layout requests",
                                                          "paint, flush and X round trip", "timers and posted calls",
                                                          "other events"};
    std::printf("  where the time went (median ms a run, the quiet wait after the last paint not counted):\n");
    for (int k = 0; k < bench::kParts; ++k) {
        std::vector<double> part;
        for (const bench::Parts& p : spent)
            part.push_back(p[static_cast<std::size_t>(k)]);
        std::printf("    %-40s %7.2f\n", kNames[k], bench::Median(part));
    }
}

// The quick search: "site<N-1>." typed into the search box, then Enter until the result group
// is shown and painted.
int RunSearch(bench::PaintClock& app, const char* self, int entries, int runs)
{
    XProgram x(app, self, entries);
    if (!x.ready)
        return 1;
    TFrmMain& main = x.Main();
    CardSession& session = main.Session();
    CardWorkspace& ws = main.Workspace();
    QLineEdit* box = main.Layout().EdRic;
    const QString text = QStringLiteral("site%1.").arg(entries - 1);
    int resets = 0;
    QObject::connect(&ws.GridModel(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    const auto resultShown = [&] {
        const GroupModel& groups = session.Card().groups;
        return groups.IsSearchGroup(ws.Tw2()->SelectedNode()) && ws.GridModel().rowCount() == 1;
    };

    // One Enter: the wait until the result group is painted, the GUI thread's longest hold and
    // the control's, and where the time went; false when the result did not come.
    std::vector<Figure> figures = {{"from a group: Enter to the result group painted", {}},
                                   {"  the GUI thread's longest hold (ping)", {}},
                                   {"  the bare Qt window's longest wait, same span", {}},
                                   {"again over the result: Enter to painted", {}},
                                   {"  the GUI thread's longest hold (ping)", {}},
                                   {"  the bare Qt window's longest wait, same span", {}}};
    std::vector<bench::Parts> spent;
    const auto enter = [&](std::size_t first) {
        bench::Settle(session);
        Quiet(app, SteadyClock::now());
        const int resetsBefore = resets;
        app.spent = {};
        const SteadyClock::time_point start = SteadyClock::now();
        x.Chord(0, XK_Return);
        if (!WaitUntil([&] { return resets > resetsBefore && resultShown(); }, 10))
            return false;
        const SteadyClock::time_point shown = SteadyClock::now();
        Quiet(app, shown);
        spent.push_back(app.spent);
        const SteadyClock::time_point end = SteadyClock::now();
        figures[first].ms.push_back(MsBetween(start, app.lastPaint));
        const auto [held, bare] = x.Holds(start, end);
        figures[first + 1].ms.push_back(held);
        figures[first + 2].ms.push_back(bare);
        return true;
    };

    for (int run = -1; run < runs; ++run) { // the first run warms up, uncounted
        // The group the tree shows, as a click leaves it, and the text typed into the box.
        ws.Tw2()->SelectNode(1);
        ws.Tw2Click(1);
        bench::Settle(session);
        box->clear();
        box->setFocus();
        if (!x.ToMain())
            return 1;
        for (const QChar c : text) {
            if (!x.Chord(0, c.unicode())) {
                std::fprintf(stderr, "no key types \"%c\" on this display\n", c.toLatin1());
                return 1;
            }
        }
        if (!WaitUntil([&] { return box->text() == text; }, 10)) {
            std::fprintf(stderr, "the search box did not get the text (it holds \"%s\")\n", qPrintable(box->text()));
            return 1;
        }
        if (!enter(0) || !enter(3)) {
            std::fprintf(stderr, "the result group was not shown\n");
            return 1;
        }
        if (run < 0) {
            for (Figure& f : figures)
                f.ms.clear();
            spent.clear();
        }
    }
    std::printf("\n== quick search of \"%s\" at %d entries, %d runs (load %s) ==\n", qPrintable(text), entries, runs,
                qPrintable(LoadAverage()));
    PrintFigures(figures);
    PrintParts(spent);
    x.PrintPings();
    const bool met = AllWithinFrame(figures, {0, 1, 3, 4});
    std::printf("  goal: every wait and every hold within a frame (%.1f ms): %s\n", kFrameMs, met ? "met" : "NOT met");
    return 0;
}

// The safety statistics window: Ctrl+F5 until it is painted, filled and painted again, and the
// re-encryption its opening asked for is in place; Esc until it is gone and the re-encryption its
// closing asked for is in place. The steps run from a timer, since the window's own event loop
// runs inside the key's handling.
int RunStatistics(bench::PaintClock& app, const char* self, int entries, int runs)
{
    XProgram x(app, self, entries);
    if (!x.ready)
        return 1;
    TFrmMain& main = x.Main();
    CardSession& session = main.Session();
    std::vector<Figure> figures = {{"open: Ctrl+F5 to the window painted", {}},
                                   {"  to its rows there and painted", {}},
                                   {"  the GUI thread's longest hold until settled (ping)", {}},
                                   {"  the bare Qt window's longest wait, same span", {}},
                                   {"close once filled: Esc to the main window painted", {}},
                                   {"  the GUI thread's longest hold until settled (ping)", {}},
                                   {"  the bare Qt window's longest wait, same span", {}}};
    std::vector<double> settledAfter;
    for (int run = -1; run < runs; ++run) { // the first run warms up, uncounted
        bench::Settle(session);
        BackgroundStatistics::WaitIdle();
        if (!x.ToMain())
            return 1;
        Quiet(app, SteadyClock::now());
        enum class Step { Opening, Filling, Settling, Closing, Closed, Done } step = Step::Opening;
        QPointer<TFrmGlobal> window;
        SteadyClock::time_point start, shownAt, filledAt, paintedAt, openEnd, closeStart, mainPaintedAt;
        const SteadyClock::time_point never{};
        app.onPaint = [&](QObject* painted, SteadyClock::time_point at) {
            if (step == Step::Closing || step == Step::Closed) {
                // The main window's first paint once the window has gone.
                if ((painted == &main || painted == main.windowHandle()) && (!window || !window->isVisible())
                    && mainPaintedAt == never)
                    mainPaintedAt = at;
                return;
            }
            if (!window)
                return;
            const bool ofWindow = painted == window || painted == window->windowHandle();
            if (ofWindow && shownAt == never)
                shownAt = at;
            if (ofWindow && filledAt != never && paintedAt == never)
                paintedAt = at;
        };
        QTimer poll;
        poll.setInterval(1);
        bool failed = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const SteadyClock::time_point now = SteadyClock::now();
            switch (step) {
            case Step::Opening:
                window = qobject_cast<TFrmGlobal*>(QApplication::activeModalWidget());
                if (window && window->isVisible())
                    step = Step::Filling;
                break;
            case Step::Filling:
                if (!window->Filling() && window->Model()->rowCount() == session.Card().records.size()
                    && filledAt == never)
                    filledAt = now;
                if (paintedAt != never && shownAt != never)
                    step = Step::Settling;
                break;
            case Step::Settling:
                // The re-encryption the opening asked for is in place, and nothing is painted.
                if (session.ReencryptionRunning() || session.Busy()
                    || MsBetween(std::max(paintedAt, app.lastPaint), now) < kQuietMs)
                    break;
                openEnd = std::max(paintedAt, app.lastPaint);
                if (!bench::HoldsKeyboard(window))
                    break;
                step = Step::Closing;
                closeStart = SteadyClock::now();
                x.Chord(0, XK_Escape);
                break;
            case Step::Closing:
                if (QApplication::activeModalWidget() == nullptr)
                    step = Step::Closed;
                break;
            case Step::Closed:
                // The re-encryption the closing asked for is in place, the main window painted
                // again, and nothing else painted.
                if (session.ReencryptionRunning() || session.Busy() || mainPaintedAt == never
                    || MsBetween(std::max(closeStart, app.lastPaint), now) < kQuietMs)
                    break;
                step = Step::Done;
                break;
            case Step::Done:
                break;
            }
            if (now - start > std::chrono::seconds(60) && step != Step::Done) {
                failed = true;
                if (window)
                    window->close();
                step = Step::Done;
            }
        });
        start = SteadyClock::now();
        poll.start();
        x.Chord(XK_Control_L, XK_F5);
        const bool done = WaitUntil([&] { return step == Step::Done; }, 90);
        poll.stop();
        app.onPaint = nullptr;
        if (!done || failed) {
            std::fprintf(stderr, "the statistics window did not open, fill or close in time\n");
            return 1;
        }
        if (run < 0)
            continue;
        const SteadyClock::time_point settled = SteadyClock::now();
        figures[0].ms.push_back(MsBetween(start, shownAt));
        figures[1].ms.push_back(MsBetween(start, paintedAt));
        const auto [held, bare] = x.Holds(start, openEnd);
        figures[2].ms.push_back(held);
        figures[3].ms.push_back(bare);
        figures[4].ms.push_back(MsBetween(closeStart, mainPaintedAt));
        const auto [closeHeld, closeBare] = x.Holds(closeStart, settled);
        figures[5].ms.push_back(closeHeld);
        figures[6].ms.push_back(closeBare);
        settledAfter.push_back(MsBetween(start, openEnd));
    }
    std::printf("\n== safety statistics window at %d entries, %d runs (load %s) ==\n", entries, runs,
                qPrintable(LoadAverage()));
    PrintFigures(figures);
    const bench::Spread s = bench::SpreadOf(settledAfter);
    std::printf("  %-52s %8.0f %8.0f %8.0f   (the fill and the re-encryption on workers)\n",
                "open settled (rows painted, renewal in place) after", s.min, s.median, s.max);
    x.PrintPings();
    const bool met = AllWithinFrame(figures, {2, 5});
    std::printf("  goal: every hold of the GUI thread, opening and closing, within a frame (%.1f ms): %s\n", kFrameMs,
                met ? "met" : "NOT met");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    int controlExit = 0;
    if (bench::ControlWindow::RunIfAsked(argc, argv, controlExit))
        return controlExit;
    std::string command = "bench/bench_window_open";
    for (int i = 1; i < argc; ++i)
        command += std::string(" ") + argv[i];
    const std::string part = bench::TakeOption(argc, argv, "part");
    const bool search = part == "search";
    const bool statistics = part == "statistics";
    if (!part.empty() && part != "windows" && !search && !statistics) {
        std::fprintf(stderr, "--part is windows, search or statistics\n");
        return 1;
    }
    const std::vector<int> sizes = bench::TakeEntryCounts(argc, argv, {statistics ? 1000000 : 100000});
    const std::string runsOption = bench::TakeOption(argc, argv, "runs");
    const int runs = runsOption.empty() ? 7 : std::max(1, std::atoi(runsOption.c_str()));
    if (!search && !statistics) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication qapp(argc, argv);
        return RunWindows(sizes, runs);
    }

    bench::XSession session;
    if (!session.StartFromOptions(argc, argv, "matchbox-window-manager -use_titlebar no"))
        return 1;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "--part=%s measures on a real X server: give --xvfb=:N or set DISPLAY\n", part.c_str());
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    bench::PaintClock app(argc, argv);
    QApplication::setCursorFlashTime(0); // no blinking cursor paints into the waits
    PrintHeader(command, search ? "quick search" : "safety statistics window");
    int result = 0;
    for (const int entries : sizes) {
        result = search ? RunSearch(app, argv[0], entries, runs) : RunStatistics(app, argv[0], entries, runs);
        if (result != 0)
            break;
    }
    std::printf("ended %s UTC, load %s\n",
                qPrintable(QDateTime::currentDateTimeUtc().toString(QStringLiteral("d MMM yyyy hh:mm"))),
                qPrintable(LoadAverage()));
    return result;
}
