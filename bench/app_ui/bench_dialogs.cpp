// The re-encryption's triggers with a large card in the real main window (--entries=N, 1,000,000
// by default; --runs=N, 5 by default; --part=dialogs, --part=statistics or --part=clock-save for
// one part). With
// the default settings a dialog renews the session key of every password when it is shown and
// again when it is closed, the clock every three minutes, and a save before it writes. Timed:
// - the two hooks the dialogs call, alone (OnDialogShown, then OnDialogClosed), and the longest
//   turn of the event loop until the renewed passwords are in place;
// - real dialogs opened from the program's launchers and closed once shown, the longest turn of
//   the event loop from the launcher's call until the re-encryptions they asked for are done,
//   alternated run by run with the same dialog and the dialog triggers off, so that the dialog's
//   own making and showing is told from the re-encryption;
// - the safety statistics window, whose rows are made on a worker while it is open (the dialog
//   triggers off, so that only the window's own work is timed): the longest turn of the loop
//   from its command until it shows, from then until its rows are there (their arrival
//   included), and from its close until the loop is quiet again, closed once filled and closed
//   while it fills;
// - the clock's tick that renews the key, and the save command on a card from a file (its
//   renewal, key rounds, sealing and writing), each started from the event loop: the longest
//   turn of the loop until the save is written and every renewal is in place.
// The first lines say when (UTC) and under what load (the load averages of /proc/loadavg) it
// ran.
// The goal: no turn of the event loop longer than one 60 Hz frame (16.7 ms) for the
// re-encryption. The loop is watched by a heartbeat of one millisecond: the longest gap between
// two beats, less the millisecond, is the longest the loop was held (with the launcher's call up
// to the first beat of the dialog's own loop).

#include "analysis/backgroundstatistics.h"
#include "analysis/ui/safetyrowsmodel.h"
#include "analysis/ui/tfrmglobal.h"
#include "app/settingssnapshot.h"
#include "app/ui/norvellaapp.h"
#include "app/ui/tfrmmain.h"
#include "app/ui/windowlaunchers.h"
#include "card/cardsession.h"
#include "card/groupmodel.h"
#include "card/sessionkeys.h"
#include "card/ui/cardactions.h"
#include "services/countdowntimer.h"
#include "support/manualtimer.h"
#include "support/recordingmessagebox.h"
#include "support/recordingsoundplayer.h"

#include "benchsupport.h"
#include "programbench.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

using bench::AddEntries;
using bench::Settle;
using bench::TurnWatch;

constexpr double kFrameMs = 1000.0 / 60.0;




// The time (UTC) and the load averages of the machine, for the figures' row.
void PrintWhen()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    const QByteArray averages = load.open(QIODevice::ReadOnly) ? load.readLine().trimmed() : QByteArray("?");
    std::printf("%s UTC, load averages %s\n",
                qPrintable(QDateTime::currentDateTimeUtc().toString(QStringLiteral("d MMM yyyy hh:mm"))),
                averages.constData());
}

// Runs work from the event loop (so that the heartbeat sees how long it holds the loop) and
// then the loop until every renewal it started is in place; the longest turn meanwhile.
double LongestTurnOf(TurnWatch& watch, CardSession& session, const std::function<void()>& work)
{
    bool done = false;
    // A few beats first, so that the turn that runs the work is measured from the beat before.
    watch.Reset();
    {
        QEventLoop beats;
        QTimer::singleShot(5, &beats, &QEventLoop::quit);
        beats.exec();
    }
    watch.ResetLongest();
    QTimer::singleShot(0, [&] {
        work();
        done = true;
    });
    Settle(session, [&] { return done; });
    return watch.LongestMs();
}

void SetDialogTriggers(TFrmMain& main, bool on)
{
    SettingsSnapshot changed = main.Settings();
    changed.Lab_ev3 = on;
    changed.lab_ev4 = on;
    main.UseSettings(changed);
}

struct Dialog {
    const char* name;
    std::function<void()> show;
};

using Line = std::function<void(const char* what, const std::vector<double>& ms)>;

void BenchDialogs(TFrmMain& main, CardSession& session, TurnWatch& watch, const Dialog* dialogs, std::size_t dialogCount,
                  int runs, int entries, const Line& line)
{
    SetDialogTriggers(main, true);
    std::vector<double> shown, closed, after;
    for (int i = 0; i < runs; ++i) {
        shown.push_back(bench::Seconds([&] { main.OnDialogShown(); }) * 1e3);
        closed.push_back(bench::Seconds([&] { main.OnDialogClosed(); }) * 1e3);
        watch.Reset();
        Settle(session);
        after.push_back(watch.LongestMs());
    }
    // The GUI thread's share of a run that has finished, timed alone: a run started by the
    // hook, left to finish (the worker's time is generous), then put in place.
    std::vector<double> putInPlace;
    for (int i = 0; i < runs; ++i) {
        main.OnDialogShown();
        std::this_thread::sleep_for(std::chrono::milliseconds(entries / 100 + 500));
        putInPlace.push_back(bench::Seconds([&] { session.FinishReencryption(); }) * 1e3);
        main.OnDialogClosed();
        Settle(session);
    }
    std::printf("  %-44s %8s %8s %8s\n", "the hooks alone (min / median / max)", "min", "median", "max");
    line("OnDialogShown", shown);
    line("OnDialogClosed", closed);
    line("longest turn until both runs are in place", after);
    line("a finished run put in place (GUI thread)", putInPlace);

    std::printf("  %-44s %8s %8s   (longest turn, median of %d, alternated)\n", "real dialogs", "on", "off", runs);
    for (std::size_t k = 0; k < dialogCount; ++k) {
        const Dialog& d = dialogs[k];
        std::vector<double> on, off;
        for (int i = 0; i < runs; ++i) {
            for (const bool triggers : {true, false}) {
                SetDialogTriggers(main, triggers);
                watch.Reset();
                watch.Start();
                d.show();
                watch.End();
                watch.Start();
                Settle(session);
                (triggers ? on : off).push_back(watch.LongestMs());
            }
        }
        std::printf("  %-44s %8.2f %8.2f ms\n", d.name, bench::Median(on), bench::Median(off));
    }
}

// The safety statistics window (the dialog triggers off): opened by its command, then closed
// once its rows are there or as soon as it shows, still filling. From the watch: the command
// until the window's own loop first beats (open), from then until the rows are there and a
// few beats after (the fill, its arrival included), and from the close until the loop has been
// quiet a while (close).
void BenchStatistics(TFrmMain& main, CardSession& session, TurnWatch& watch, WindowLaunchers& launch, int runs,
                     int entries, const Line& line)
{
    SetDialogTriggers(main, false);
    std::vector<double> open, fill, filledAfter, closeFilled, openBeforeClose, closeFilling;
    bool complete = true;
    for (int i = 0; i < runs; ++i) {
        for (const bool waitForRows : {true, false}) {
            QElapsedTimer clock;
            double openMs = -1, fillMs = -1, filledMs = -1;
            int quietAfterFill = -1;
            TFrmGlobal* window = nullptr;
            QTimer poll;
            poll.setInterval(1);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                auto* w = qobject_cast<TFrmGlobal*>(QApplication::activeModalWidget());
                if (!w || !w->isVisible())
                    return;
                window = w;
                if (openMs < 0) {
                    openMs = watch.LongestMs();
                    watch.ResetLongest();
                    if (!waitForRows) {
                        watch.Start();
                        w->close();
                    }
                    return;
                }
                if (w->Filling() || w->Model()->rowCount() < entries)
                    return;
                if (filledMs < 0)
                    filledMs = clock.nsecsElapsed() / 1e6;
                // A few beats after the rows came, so that the turn that brought them is counted.
                if (++quietAfterFill < 5)
                    return;
                fillMs = watch.LongestMs();
                watch.ResetLongest();
                watch.Start();
                w->close();
            });
            watch.Reset();
            {
                QEventLoop beats;
                QTimer::singleShot(5, &beats, &QEventLoop::quit);
                beats.exec();
            }
            watch.ResetLongest();
            poll.start();
            clock.start();
            watch.From();
            launch.ShowGlobal();
            watch.End();
            poll.stop();
            Settle(session);
            if (!window || openMs < 0) {
                complete = false;
                continue;
            }
            if (waitForRows) {
                open.push_back(openMs);
                fill.push_back(fillMs);
                filledAfter.push_back(filledMs);
                closeFilled.push_back(watch.LongestMs());
            } else {
                openBeforeClose.push_back(openMs);
                closeFilling.push_back(watch.LongestMs());
            }
            // What the closed window left to the worker (a stopped fill, its copy of the card,
            // the rows) goes before the next run.
            BackgroundStatistics::WaitIdle();
        }
    }
    std::printf("  %-44s %8s %8s %8s   (longest turn of the loop, triggers off)\n",
                "safety statistics window (min / median / max)", "min", "median", "max");
    line("open: the command until it shows", open);
    line("fill: shown until its rows are there", fill);
    line("close once filled", closeFilled);
    line("open, to be closed at once", openBeforeClose);
    line("close while it fills", closeFilling);
    const bench::Spread after = bench::SpreadOf(filledAfter);
    std::printf("  %-44s %8.2f %8.2f %8.2f ms  (from the command)\n", "its rows there after", after.min, after.median,
                after.max);
    if (!complete)
        std::printf("  the window did NOT open in every run\n");
}

// The clock's tick that renews the key (the period's last second) and the save command with
// the save trigger on, on the card from a file; the dialogs' triggers off.
void BenchClockAndSave(TFrmMain& main, CardSession& session, TurnWatch& watch, int runs, const Line& line)
{
    SetDialogTriggers(main, false);
    SettingsSnapshot settings = main.Settings();
    settings.Lab_ev2 = true;
    settings.Lab_clock = 3;
    settings.Lab_ev7 = true;
    main.UseSettings(settings);
    auto* clock = static_cast<ManualTimer*>(main.Timer(3));
    std::vector<double> ticks, saves, onThisThread;
    int renewed = 0;
    bool written = true;
    for (int i = 0; i < runs; ++i) {
        const QString keyBefore = session.Keys().WrappedSessionKey;
        main.ReClock().Lab_cmin = settings.Lab_clock - 1;
        main.ReClock().Lab_csec = 59;
        ticks.push_back(LongestTurnOf(watch, session, [&] { clock->Fire(); }));
        renewed += session.Keys().WrappedSessionKey != keyBefore;
        session.MarkModified();
        saves.push_back(LongestTurnOf(watch, session, [&] { main.CardCmds().SalvschedaExecute(); }));
        written = written && !session.IsModified();
        // What the tick did before it handed the renewal to the worker, for comparison.
        onThisThread.push_back(LongestTurnOf(watch, session, [&] { (void)session.Reencrypt(); }));
    }
    std::printf("  %-44s %8s %8s %8s   (longest turn of the loop)\n", "clock and save (min / median / max)", "min",
                "median", "max");
    line("clock tick that renews the key", ticks);
    line("save command (Lab_ev7 on)", saves);
    line("(the renewal on the GUI thread, for comparison)", onThisThread);
    std::printf("  %-44s %d of %d ticks renewed the key; %s\n", "check", renewed, runs,
                written ? "every save written" : "a save was NOT written");
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<int> sizes = bench::TakeEntryCounts(argc, argv, {1000000});
    const std::string runsOption = bench::TakeOption(argc, argv, "runs");
    const int runs = runsOption.empty() ? 5 : std::max(1, std::atoi(runsOption.c_str()));
    const std::string part = bench::TakeOption(argc, argv, "part");
    const bool dialogsPart = part.empty() || part == "dialogs";
    const bool clockSavePart = part.empty() || part == "clock-save";
    const bool statisticsPart = part.empty() || part == "statistics";
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    bench::Program program;
    NorvellaApp& app = *program.app;
    TFrmMain& main = program.Main();
    QTemporaryDir& dir = program.dir;
    CardSession& session = main.Session();
    TurnWatch watch;

    // Closes each modal window once it is shown.
    QTimer closer;
    closer.setInterval(2);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
            modal->close();
    });
    closer.start();

    WindowLaunchers& launch = app.Launchers();
    const Dialog dialogs[] = {
        {"generator", [&] { launch.ShowGenerator(); }},
        {"options", [&] { launch.ShowOptions(); }},
        {"language", [&] { launch.ShowLanguage(); }},
        {"recipes", [&] { launch.ShowRecipes(); }},
        {"password analysis", [&] { launch.ShowAnalysis(); }},
        {"safety statistics", [&] { launch.ShowGlobal(); }},
    };

    const Line line = [](const char* what, const std::vector<double>& ms) {
        const bench::Spread s = bench::SpreadOf(ms);
        std::printf("  %-44s %8.2f %8.2f %8.2f ms  %s\n", what, s.min, s.median, s.max,
                    s.max <= kFrameMs ? "within a frame" : "LONGER than a frame");
    };
    PrintWhen();
    for (const int entries : sizes) {
        // An open card (the statistics window opens only on one); from a file, so that the
        // save command writes it without a dialog.
        session.New(main.NewCardGroups());
        AddEntries(session, entries);
        if (clockSavePart) {
            const QString path = dir.path() + QStringLiteral("/bench.tlq");
            if (!session.SaveAs(path, AsBytes(std::string_view("benchmark-key")), CardCipher::Rijndael).ok()) {
                std::fprintf(stderr, "the card could not be written to %s\n", qPrintable(path));
                return 1;
            }
        }
        Settle(session);
        std::printf("\n== %d entries, platform %s ==\n", entries, qPrintable(QGuiApplication::platformName()));
        if (dialogsPart)
            BenchDialogs(main, session, watch, dialogs, std::size(dialogs), runs, entries, line);
        if (statisticsPart) {
            closer.stop(); // the block closes the window itself
            BenchStatistics(main, session, watch, launch, runs, entries, line);
            closer.start();
        }
        if (clockSavePart)
            BenchClockAndSave(main, session, watch, runs, line);
        std::printf("  %-44s %8.1f MB (peak %.1f MB)\n", "resident", bench::StatusKb("VmRSS") / 1024.0,
                    bench::StatusKb("VmHWM") / 1024.0);
    }
    PrintWhen();
    closer.stop();
    main.hide();
    return 0;
}
