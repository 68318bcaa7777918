// Time from process start to the main window shown and to the first idle of the event loop,
// for Norvella started as a user starts it (no parameter: the main window with its splash) and
// for a minimal Qt Widgets window built with the same flags. Each run is a whole new process,
// and the two programs run alternately, run by run, so a busy machine slows both alike; the
// summary gives min/median/max. Measured on the offscreen platform and on X: on the display
// DISPLAY names, or, with --xvfb=:N, on an Xvfb the benchmark starts on display :N with a
// window manager (--wm=COMMAND, matchbox-window-manager by default), the same for both
// programs. The window manager that runs on the display is named in the output.
//   bench_app_ui_startup [--runs=30] [--xvfb=:N [--wm=matchbox-window-manager]]
// NORVELLA_BENCH_EXE runs another build of Norvella instead of the one next to the benchmark;
// NORVELLA_BENCH_PLATFORM measures on that platform only.
#include "benchsupport.h"
#include "xsession.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

long long NowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct Moments {
    double mainMs = 0;
    double shownMs = 0;
    double idleMs = 0;
    bool ok = false;
};

Moments RunOnce(const QString& exe, const QStringList& args, const QString& instanceName, const QString& platform)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.insert(QStringLiteral("NORVELLA_STARTUP_PROBE"), QStringLiteral("1"));
    env.insert(QStringLiteral("NORVELLA_INSTANCE_NAME"), instanceName);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const long long start = NowNs();
    process.start(exe, args);
    Moments m;
    if (!process.waitForFinished(30000))
        return m;
    long long entry = 0;
    long long shown = 0;
    long long idle = 0;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (line.startsWith("main "))
            entry = line.mid(5).toLongLong();
        else if (line.startsWith("shown "))
            shown = line.mid(6).toLongLong();
        else if (line.startsWith("idle "))
            idle = line.mid(5).toLongLong();
    }
    m.ok = shown > 0 && idle > 0;
    m.mainMs = double(entry - start) / 1e6;
    m.shownMs = double(shown - start) / 1e6;
    m.idleMs = double(idle - start) / 1e6;
    return m;
}


struct Summary {
    bench::Spread main;
    bench::Spread shown;
    bench::Spread idle;
};

struct Runs {
    std::vector<double> entry, shown, idle;
    void Add(const Moments& m)
    {
        entry.push_back(m.mainMs);
        shown.push_back(m.shownMs);
        idle.push_back(m.idleMs);
    }
    Summary Sum() const { return {bench::SpreadOf(entry), bench::SpreadOf(shown), bench::SpreadOf(idle)}; }
};

void PrintRow(const char* what, const Summary& s)
{
    std::printf("%-28s %9.1f ms %9.1f ms %9.1f ms\n", what, s.main.median, s.shown.median, s.idle.median);
    std::printf("%-28s %5.1f-%-5.1f ms %5.1f-%-5.1f ms %5.1f-%-5.1f ms\n", "  (min-max)", s.main.min, s.main.max,
                s.shown.min, s.shown.max, s.idle.min, s.idle.max);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::string runsArg = bench::TakeOption(argc, argv, "runs");
    const int runs = runsArg.empty() ? 30 : std::max(1, std::atoi(runsArg.c_str()));
    bench::XSession x;
    if (!x.StartFromOptions(argc, argv, "matchbox-window-manager -use_titlebar yes"))
        return 1;
    // Norvella runs from a copy in its own folder, so its files land there.
    QTemporaryDir folder;
    const QString norvella = folder.path() + QStringLiteral("/Norvella");
    const QString build = qEnvironmentVariableIsSet("NORVELLA_BENCH_EXE") ? qEnvironmentVariable("NORVELLA_BENCH_EXE")
                                                                          : QStringLiteral(NORVELLA_EXE);
    if (!QFile::copy(build, norvella)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(build));
        return 1;
    }
    const QString minimal = QStringLiteral(MINIMAL_WINDOW_EXE);
    QStringList platforms;
    if (qEnvironmentVariableIsSet("NORVELLA_BENCH_PLATFORM"))
        platforms << qEnvironmentVariable("NORVELLA_BENCH_PLATFORM");
    else {
        platforms << QStringLiteral("offscreen");
        if (!qEnvironmentVariableIsEmpty("DISPLAY"))
            platforms << QStringLiteral("xcb");
        else
            std::printf("DISPLAY is not set: measuring offscreen only (run under Xvfb to measure on X)\n");
    }

    for (const QString& platform : platforms) {
        const QString instance = QStringLiteral("NorvellaBench-") + QUuid::createUuid().toString(QUuid::Id128).left(10);
        // A normal start: any parameter that is not a card opens the file-encryption window.
        const QStringList args;
        // Warm-up: first-run files, page cache.
        RunOnce(minimal, {}, instance, platform);
        RunOnce(norvella, args, instance, platform);
        Runs a, b;
        for (int i = 0; i < runs; ++i) {
            // Alternately, and each one first every other round.
            const bool norvellaFirst = i % 2 == 1;
            Moments mb;
            if (norvellaFirst)
                mb = RunOnce(norvella, args, instance, platform);
            const Moments ma = RunOnce(minimal, {}, instance, platform);
            if (!norvellaFirst)
                mb = RunOnce(norvella, args, instance, platform);
            if (!ma.ok || !mb.ok) {
                std::fprintf(stderr, "%s: a program did not report its start-up\n", qPrintable(platform));
                return 1;
            }
            a.Add(ma);
            b.Add(mb);
        }
        const Summary sa = a.Sum(), sb = b.Sum();
        std::printf("\n== Platform %s, %d runs each, alternated ==\n", qPrintable(platform), runs);
        if (platform == QStringLiteral("xcb"))
            std::printf("display %s, window manager: %s\n", qgetenv("DISPLAY").constData(),
                        qPrintable(bench::WindowManagerName(qEnvironmentVariable("DISPLAY"))));
        std::printf("%-28s %12s %12s %12s   (medians)\n", "process start to", "main()", "window shown", "first idle");
        PrintRow("minimal Qt Widgets window", sa);
        PrintRow("Norvella (normal start)", sb);
        const double shownRatio = sb.shown.median / sa.shown.median, idleRatio = sb.idle.median / sa.idle.median;
        std::printf("%-28s %11.2fx %11.2fx %11.2fx   (goal: within 1.5x: %s)\n", "ratio of medians",
                    sb.main.median / sa.main.median, shownRatio, idleRatio,
                    shownRatio <= 1.5 && idleRatio <= 1.5 ? "met" : "NOT MET");
    }
    return 0;
}
