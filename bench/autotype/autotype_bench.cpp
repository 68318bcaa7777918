// Typing speed into a real window on the X display ($DISPLAY, e.g. an Xvfb with a window manager):
//   Xvfb :151 -screen 0 1280x1024x24 & DISPLAY=:151 matchbox-window-manager -use_titlebar no &
//   DISPLAY=:151 build/bench/bench_autotype
// The player runs with its pacing set to zero; each iteration types one text and waits until the
// target window holds all of it. Counters: characters per second, milliseconds per character.
#include "autotype/autotypeengine.h"
#include "support/recordingnotifier.h"
#include "support/recordingsiteopener.h"
#include "platform/x11display.h"
#include "platform/x11keyinjector.h"
#include "platform/x11windowsystem.h"
#include "targetwindow.h"
#include "benchsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

struct Rig {
    std::shared_ptr<X11Display> display = X11Display::Open();
    X11KeyInjector keys{display};
    X11WindowSystem windows{display};
    RecordingSiteOpener opener;
    RecordingNotifier notifier;
    AutoTypeEngine engine{keys, windows, opener, notifier};
    TargetWindow target;
    bool ready = false;

    Rig()
    {
        if (!display->Handle() || !target.Start(QStringLiteral("Bench target")))
            return;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000 && !ready) {
            for (const WindowSystem::Window& w : windows.TopLevelWindows())
                ready = ready || w.title == QLatin1String("Bench target");
            QThread::msleep(20);
        }
        engine.SetCharacterDelay(0);
        engine.SetActivationPause(0);
        engine.SetHostStyle({false, true});
    }
};

Rig& TheRig()
{
    static Rig rig;
    return rig;
}

// Characters the layout lacks borrow spare key codes, which stay mapped for a while after the
// typing: the first use of a code (borrowed and mapped) costs more than a reuse.
enum class Borrowing { None, FirstUse, Reuse };

// Gives the borrowed key codes back now and waits until the layout no longer has the keysym.
void GiveBack(Rig& rig, std::uint32_t keysym)
{
    rig.keys.SetGiveBackTime(0);
    QElapsedTimer t;
    t.start();
    while (rig.keys.LayoutHas(keysym) && t.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
}

void TypeText(benchmark::State& state, const QString& text, Borrowing borrowing = Borrowing::None)
{
    Rig& rig = TheRig();
    if (!rig.ready) {
        state.SkipWithError("no X display or the target window did not start");
        return;
    }
    AutoTypeEngine::Job job;
    job.site = QStringLiteral("Bench target");
    job.texts = QStringList{text};
    job.recipe = QStringLiteral("testo-0");
    const std::uint32_t firstKeysym = 0x1000000u + text.at(0).unicode();
    if (borrowing == Borrowing::Reuse) {
        // Codes borrowed by an untimed typing stay mapped for the whole run.
        rig.keys.SetGiveBackTime(600000);
        rig.target.Clear();
        rig.engine.SbTestClick(job);
        rig.target.WaitForText(text);
    }
    double typingMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (borrowing == Borrowing::FirstUse)
            GiveBack(rig, firstKeysym);
        rig.target.Clear();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        if (rig.engine.SbTestClick(job) != AutoTypeEngine::Outcome::Passed) {
            state.SkipWithError(qPrintable(rig.notifier.lines.join('\n')));
            return;
        }
        if (rig.target.WaitForText(text) != text) {
            std::fprintf(stderr, "got: %s\n", qPrintable(rig.target.Text()));
            state.SkipWithError("the target window did not receive the text");
            return;
        }
        typingMs += static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }
    const double chars = static_cast<double>(state.iterations()) * static_cast<double>(text.size());
    state.counters["chars_per_s"] = benchmark::Counter(chars, benchmark::Counter::kIsRate);
    state.counters["ms_per_char"] = typingMs / chars;
    if (borrowing != Borrowing::None)
        state.counters["spare_keys"] = rig.keys.SpareKeyCount();
    if (borrowing == Borrowing::FirstUse)
        GiveBack(rig, firstKeysym);
    state.counters["default_pacing_ms"] = AutoTypeEngine::kDefaultCharacterDelayMs;
}

// Characters the layout has.
void BM_TypeLayoutCharacters(benchmark::State& state)
{
    QString text;
    for (int i = 0; i < 200; ++i)
        text.append(QChar(u'a' + i % 26));
    TypeText(state, text);
}
BENCHMARK(BM_TypeLayoutCharacters)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Characters the layout lacks, all different (Latin Extended-A).
QString Remapped(std::int64_t count)
{
    QString text;
    for (std::int64_t i = 0; i < count; ++i)
        text.append(QChar(static_cast<char16_t>(0x0100 + i)));
    return text;
}

// First use: every code is given back before each typing, so the text's characters borrow
// spare key codes (two characters a code) and map them, all in one go while they fit (16); 60
// different characters need more than the spare codes hold, so codes are taken back and mapped
// anew, each time after clients had time to catch up with the earlier map.
void BM_TypeRemappedCharactersFirstUse(benchmark::State& state)
{
    TypeText(state, Remapped(state.range(0)), Borrowing::FirstUse);
}
BENCHMARK(BM_TypeRemappedCharactersFirstUse)->Arg(16)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Reuse: the codes are still mapped from an earlier typing (within the give-back time).
void BM_TypeRemappedCharactersReuse(benchmark::State& state)
{
    TypeText(state, Remapped(state.range(0)), Borrowing::Reuse);
}
BENCHMARK(BM_TypeRemappedCharactersReuse)->Arg(16)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The same 200 characters typed by the program (a recipe at zero pacing, the window found by
// its title and activated) and by `xdotool search --name ... windowactivate --sync type --delay 0`
// (the same steps), alternated round by round; each run ends when the target window holds the
// whole text. Layout characters, then characters the layout lacks (both remap spare key codes;
// the program keeps its borrowed codes between typings, as it does in use).
void CompareWithXdotool()
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    Rig& rig = TheRig();
    if (xdotool.isEmpty() || !rig.ready) {
        std::printf("\nxdotool or the X display is missing: the comparison with xdotool is skipped\n");
        return;
    }
    std::printf("\n== 200 characters at zero pacing beside xdotool type --delay 0, same window ==\n");
    struct Text {
        const char* name;
        QString text;
    };
    QString layout, remapped;
    for (int i = 0; i < 200; ++i) {
        layout.append(QChar(u'a' + i % 26));
        remapped.append(QChar(static_cast<char16_t>(0x0100 + i % 40)));
    }
    const Text texts[] = {{"layout characters", layout}, {"remapped characters", remapped}};
    rig.keys.SetGiveBackTime(600000);
    for (const Text& t : texts) {
        AutoTypeEngine::Job job;
        job.site = QStringLiteral("Bench target");
        job.texts = QStringList{t.text};
        job.recipe = QStringLiteral("testo-0");
        // Whether each side's every run delivered the whole text (a short wait past the end: a
        // tool that drops characters never completes it), and the least it delivered.
        bool toolOk = true, ours = true;
        qsizetype toolLeast = t.text.size();
        const auto typed = [&](bool& ok, int waitMs) {
            const QString got = rig.target.WaitForText(t.text, waitMs);
            ok = ok && got == t.text;
            rig.target.Clear();
            return got.size();
        };
        const bench::Pair p = bench::Alternate(
            9,
            [&] {
                QProcess::execute(xdotool, {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Bench target$"),
                                            QStringLiteral("windowactivate"), QStringLiteral("--sync"), QStringLiteral("type"),
                                            QStringLiteral("--delay"), QStringLiteral("0"), t.text});
                toolLeast = std::min(toolLeast, typed(toolOk, 1000));
            },
            [&] {
                ours = rig.engine.SbTestClick(job) == AutoTypeEngine::Outcome::Passed && ours;
                typed(ours, 20000);
            });
        const QByteArray title = QByteArray(t.name) + ", 200";
        bench::PrintPair(title.constData(), "xdotool type --delay 0", "Norvella", p, 1.5);
        if (!toolOk)
            std::printf("  xdotool's text arrived incomplete (at least %lld of %lld characters; its time includes a 1 s wait)\n",
                        static_cast<long long>(toolLeast), static_cast<long long>(t.text.size()));
        if (!ours)
            std::printf("  Norvella's text arrived incomplete: its figures are not to be trusted\n");
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!X11Display::Open()->Handle())
        std::fprintf(stderr, "bench_autotype needs an X display: set DISPLAY (an Xvfb with a window manager)\n");
    benchmark::RunSpecifiedBenchmarks();
    CompareWithXdotool();
    benchmark::Shutdown();
    return 0;
}
