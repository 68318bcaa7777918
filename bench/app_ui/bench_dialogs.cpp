// The dialogs' re-encryption with a large card in the real main window (--entries=N, 1,000,000
// by default; --runs=N, 5 by default). With the default settings a dialog renews the session
// key of every password when it is shown and again when it is closed. Timed:
// - the two hooks the dialogs call, alone (OnDialogShown, then OnDialogClosed), and the longest
//   turn of the event loop until the renewed passwords are in place;
// - real dialogs opened from the program's launchers and closed once shown, the longest turn of
//   the event loop from the launcher's call until the re-encryptions they asked for are done,
//   alternated run by run with the same dialog and the dialog triggers off, so that the dialog's
//   own making and showing is told from the re-encryption.
// The goal: no turn of the event loop longer than one 60 Hz frame (16.7 ms) for the
// re-encryption. The loop is watched by a heartbeat of one millisecond: the longest gap between
// two beats, less the millisecond, is the longest the loop was held (with the launcher's call up
// to the first beat of the dialog's own loop).

#include "app/settingssnapshot.h"
#include "app/ui/norvellaapp.h"
#include "app/ui/tfrmmain.h"
#include "app/ui/windowlaunchers.h"
#include "card/cardsession.h"

#include "benchsupport.h"
#include "programbench.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;

void SetDialogTriggers(TFrmMain& main, bool on)
{
    SettingsSnapshot changed = main.Settings();
    changed.Lab_ev3 = on;
    changed.lab_ev4 = on;
    main.UseSettings(changed);
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<int> sizes = bench::TakeEntryCounts(argc, argv, {1000000});
    const std::string runsOption = bench::TakeOption(argc, argv, "runs");
    const int runs = runsOption.empty() ? 5 : std::max(1, std::atoi(runsOption.c_str()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    bench::Program program;
    NorvellaApp& app = *program.app;
    TFrmMain& main = program.Main();
    CardSession& session = main.Session();
    bench::TurnWatch watch;

    // Closes each modal window once it is shown.
    QTimer closer;
    closer.setInterval(2);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
            modal->close();
    });
    closer.start();

    struct Dialog {
        const char* name;
        std::function<void()> show;
    };
    WindowLaunchers& launch = app.Launchers();
    const Dialog dialogs[] = {
        {"generator", [&] { launch.ShowGenerator(); }},
        {"options", [&] { launch.ShowOptions(); }},
        {"language", [&] { launch.ShowLanguage(); }},
        {"recipes", [&] { launch.ShowRecipes(); }},
        {"password analysis", [&] { launch.ShowAnalysis(); }},
        {"safety statistics", [&] { launch.ShowGlobal(); }},
    };

    for (const int entries : sizes) {
        bench::AddEntries(session, entries);
        bench::Settle(session);
        std::printf("\n== %d entries, platform %s ==\n", entries, qPrintable(QGuiApplication::platformName()));

        SetDialogTriggers(main, true);
        std::vector<double> shown, closed, after;
        for (int i = 0; i < runs; ++i) {
            shown.push_back(bench::Seconds([&] { main.OnDialogShown(); }) * 1e3);
            closed.push_back(bench::Seconds([&] { main.OnDialogClosed(); }) * 1e3);
            watch.Reset();
            bench::Settle(session);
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
            bench::Settle(session);
        }
        const auto line = [](const char* what, const std::vector<double>& ms) {
            const bench::Spread s = bench::SpreadOf(ms);
            std::printf("  %-44s %8.2f %8.2f %8.2f ms  %s\n", what, s.min, s.median, s.max,
                        s.max <= kFrameMs ? "within a frame" : "LONGER than a frame");
        };
        std::printf("  %-44s %8s %8s %8s\n", "the hooks alone (min / median / max)", "min", "median", "max");
        line("OnDialogShown", shown);
        line("OnDialogClosed", closed);
        line("longest turn until both runs are in place", after);
        line("a finished run put in place (GUI thread)", putInPlace);

        std::printf("  %-44s %8s %8s   (longest turn, median of %d, alternated)\n", "real dialogs", "on", "off", runs);
        for (const Dialog& d : dialogs) {
            std::vector<double> on, off;
            for (int i = 0; i < runs; ++i) {
                for (const bool triggers : {true, false}) {
                    SetDialogTriggers(main, triggers);
                    watch.Reset();
                    watch.Start();
                    d.show();
                    watch.End();
                    watch.Start();
                    bench::Settle(session);
                    (triggers ? on : off).push_back(watch.LongestMs());
                }
            }
            std::printf("  %-44s %8.2f %8.2f ms\n", d.name, bench::Median(on), bench::Median(off));
        }
        std::printf("  %-44s %8.1f MB (peak %.1f MB)\n", "resident", bench::StatusKb("VmRSS") / 1024.0,
                    bench::StatusKb("VmHWM") / 1024.0);
    }
    closer.stop();
    main.hide();
    return 0;
}
