// Time from process start to the main window shown and to the first idle of the event loop,
// for Norvella started with a parameter (so without the splash) and for a minimal Qt Widgets
// window built with the same flags. Each iteration is a whole new process.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <ctime>
#include <map>
#include <string>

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

std::map<std::string, Moments> g_means;

void Measure(benchmark::State& state, const QString& exe, const QStringList& args, const std::string& key)
{
    const QString instance = QStringLiteral("NorvellaBench-") + QUuid::createUuid().toString(QUuid::Id128).left(10);
    RunOnce(exe, args, instance);  // warm-up: first-run files, page cache
    double entry = 0;
    double shown = 0;
    double idle = 0;
    int runs = 0;
    for (auto _ : state) {
        const Moments m = RunOnce(exe, args, instance);
        if (!m.ok) {
            state.SkipWithError("the program did not report its start-up");
            return;
        }
        state.SetIterationTime(m.shownMs / 1000.0);
        entry += m.mainMs;
        shown += m.shownMs;
        idle += m.idleMs;
        ++runs;
    }
    if (runs > 0) {
        state.counters["main_ms"] = entry / runs;
        state.counters["shown_ms"] = shown / runs;
        state.counters["idle_ms"] = idle / runs;
        g_means[key] = {entry / runs, shown / runs, idle / runs, true};
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Norvella runs from a copy in its own folder, so its files land there.
    QTemporaryDir folder;
    const QString norvella = folder.path() + QStringLiteral("/Norvella");
    QFile::copy(QStringLiteral(NORVELLA_EXE), norvella);
    const QString minimal = QStringLiteral(MINIMAL_WINDOW_EXE);

    benchmark::RegisterBenchmark("StartUp/MinimalQtWindow", [&](benchmark::State& s) {
        Measure(s, minimal, {}, "minimal");
    })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
    benchmark::RegisterBenchmark("StartUp/NorvellaWithParameter", [&](benchmark::State& s) {
        Measure(s, norvella, {QStringLiteral("--bench")}, "norvella");
    })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (g_means.count("minimal") && g_means.count("norvella")) {
        const Moments& a = g_means["minimal"];
        const Moments& b = g_means["norvella"];
        std::printf("\n%-28s %12s %12s %12s\n", "process start to", "main()", "window shown", "first idle");
        std::printf("%-28s %9.1f ms %9.1f ms %9.1f ms\n", "minimal Qt Widgets window", a.mainMs, a.shownMs,
                    a.idleMs);
        std::printf("%-28s %9.1f ms %9.1f ms %9.1f ms\n", "Norvella (parameter)", b.mainMs, b.shownMs, b.idleMs);
        std::printf("%-28s %11.2fx %11.2fx %11.2fx   (target: within 1.5x)\n", "ratio", b.mainMs / a.mainMs,
                    b.shownMs / a.shownMs, b.idleMs / a.idleMs);
    }
    return 0;
}
