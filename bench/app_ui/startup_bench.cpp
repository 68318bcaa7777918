// Time from process start to the main window shown and to the first idle of the event loop,
// for Norvella started with a parameter (so without the splash) and for a minimal Qt Widgets
// window built with the same flags. Each iteration is a whole new process; the summary gives
// medians (and quartiles), as the machine may be busy with other work.
// NORVELLA_BENCH_EXE runs another build of Norvella instead of the one next to the benchmark.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <ctime>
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

Moments RunOnce(const QString& exe, const QStringList& args, const QString& instanceName)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("NORVELLA_BENCH_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    else
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), env.value(QStringLiteral("NORVELLA_BENCH_PLATFORM")));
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

struct Spread {
    double p25 = 0;
    double median = 0;
    double p75 = 0;
};

Spread SpreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    auto at = [&](double q) { return values[size_t(q * double(values.size() - 1) + 0.5)]; };
    return {at(0.25), at(0.5), at(0.75)};
}

struct Summary {
    Spread main;
    Spread shown;
    Spread idle;
};

std::map<std::string, Summary> g_summaries;

void Measure(benchmark::State& state, const QString& exe, const QStringList& args, const std::string& key)
{
    const QString instance = QStringLiteral("NorvellaBench-") + QUuid::createUuid().toString(QUuid::Id128).left(10);
    RunOnce(exe, args, instance);  // warm-up: first-run files, page cache
    std::vector<double> entry;
    std::vector<double> shown;
    std::vector<double> idle;
    for (auto _ : state) {
        const Moments m = RunOnce(exe, args, instance);
        if (!m.ok) {
            state.SkipWithError("the program did not report its start-up");
            return;
        }
        state.SetIterationTime(m.shownMs / 1000.0);
        entry.push_back(m.mainMs);
        shown.push_back(m.shownMs);
        idle.push_back(m.idleMs);
    }
    if (!shown.empty()) {
        const Summary summary{SpreadOf(entry), SpreadOf(shown), SpreadOf(idle)};
        state.counters["main_ms"] = summary.main.median;
        state.counters["shown_ms"] = summary.shown.median;
        state.counters["idle_ms"] = summary.idle.median;
        g_summaries[key] = summary;
    }
}

void PrintRow(const char* what, const Summary& s)
{
    std::printf("%-28s %9.1f ms %9.1f ms %9.1f ms\n", what, s.main.median, s.shown.median, s.idle.median);
    std::printf("%-28s %5.1f-%-5.1f ms %5.1f-%-5.1f ms %5.1f-%-5.1f ms\n", "  (quartiles)", s.main.p25, s.main.p75,
                s.shown.p25, s.shown.p75, s.idle.p25, s.idle.p75);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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

    benchmark::RegisterBenchmark("StartUp/MinimalQtWindow", [&](benchmark::State& s) {
        Measure(s, minimal, {}, "minimal");
    })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
    benchmark::RegisterBenchmark("StartUp/NorvellaWithParameter", [&](benchmark::State& s) {
        Measure(s, norvella, {QStringLiteral("--bench")}, "norvella");
    })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (g_summaries.count("minimal") && g_summaries.count("norvella")) {
        const Summary& a = g_summaries["minimal"];
        const Summary& b = g_summaries["norvella"];
        std::printf("\n%-28s %12s %12s %12s   (medians)\n", "process start to", "main()", "window shown",
                    "first idle");
        PrintRow("minimal Qt Widgets window", a);
        PrintRow("Norvella (parameter)", b);
        std::printf("%-28s %11.2fx %11.2fx %11.2fx   (target: within 1.5x)\n", "ratio of medians",
                    b.main.median / a.main.median, b.shown.median / a.shown.median, b.idle.median / a.idle.median);
    }
    return 0;
}
