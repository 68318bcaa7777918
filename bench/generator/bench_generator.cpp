// Password generation at the largest length of each class code: the heaviest code in passwords
// per second, and one click of the generate button (40 passwords, each with its analysis, its
// precision check and a dictionary suggestion drawn from the shipped Italian dictionary, or from
// letter files of 5,000 words where the build made none) against one 60 Hz frame and the goal of
// 5 ms. The window keeps the letter files it has read: its first click reads them, the clicks
// after it do not. Draws come from the system CSPRNG, as in the program.

#include "app/dictionaryfile.h"
#include "benchsupport.h"
#include "crypto/randomsource.h"
#include "generator/dictionarysuggestion.h"
#include "generator/generationroutines.h"
#include "generator/generatortables.h"
#include "secureinput/generatedpasswordanalysis.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kClick = 40;
constexpr double kFrameMs = 1000.0 / 60.0;
constexpr double kClickGoalMs = 5.0;

// Seconds per password of a class code at its largest length.
double SecondsPerPassword(int code, int passwords)
{
    GenerationRoutines g(RandomSource::System());
    g.Spn_Max = GeneratorTables::FindClassCode(code)->maxLength;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < passwords; ++i)
        benchmark::DoNotOptimize(g.GeneratePassword(code));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / passwords;
}

// The slowest code; only40: among the codes that reach length 40.
int HeaviestCode(bool only40)
{
    int heaviest = 0;
    double worst = 0;
    for (const auto& info : GeneratorTables::ClassCodes()) {
        if (only40 && info.maxLength != 40)
            continue;
        const double s = SecondsPerPassword(info.code, 400);
        if (s > worst) {
            worst = s;
            heaviest = info.code;
        }
    }
    return heaviest;
}

void BM_GenerateAtLargestLength(benchmark::State& st)
{
    const int code = static_cast<int>(st.range(0));
    GenerationRoutines g(RandomSource::System());
    g.Spn_Max = GeneratorTables::FindClassCode(code)->maxLength;
    for (auto _ : st)
        benchmark::DoNotOptimize(g.GeneratePassword(code));
    st.counters["passwords/s"] = benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
}

// One click's work outside the window's painting: per password the routine, the analysis, the
// precision check and the suggestion, from the words the window holds.
double ClickMs(int code, DictionaryWordCache& words)
{
    RandomSource& random = RandomSource::System();
    GenerationRoutines g(random);
    GeneratedPasswordAnalysis analysis(GeneratorTables::ClassSets());
    const auto* info = GeneratorTables::FindClassCode(code);
    g.Spn_Max = info->maxLength;
    CharacterClasses ticked{};
    for (int d = 1; d <= 5; ++d)
        ticked[static_cast<std::size_t>(d - 1)] = GeneratorTables::CodeHasClass(code, d);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kClick; ++i) {
        benchmark::DoNotOptimize(DictionarySuggestion::Suggest(words, 0, random, info->flagDizio, code, g.Spn_Max));
        benchmark::DoNotOptimize(g.GeneratePassword(code));
        benchmark::DoNotOptimize(analysis.AnalyseGeneratedPassword(g.Edit1, ticked, g.Spn_Max));
        const std::vector<int> used = g.UsedNumbers();
        benchmark::DoNotOptimize(analysis.UpdatePrecision(ticked, used, static_cast<int>(used.size())));
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// An Italian dictionary of 5,000 words for every letter.
void WriteDictionary(const QString& programFolder)
{
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        QList<QByteArray> words;
        for (int i = 0; i < 5000; ++i)
            words << QByteArray(1, static_cast<char>(letter + 32)) + QByteArray::number(i) + "parola";
        const QString path = DictionaryFile::PathOf(programFolder, 0, QChar(letter));
        QDir().mkpath(QFileInfo(path).path());
        DictionaryFile::Save(path, words);
    }
}

// The Italian dictionary the build made, or one of 5,000 words for every letter in scratch.
QString DictionaryFolder(const QString& scratch)
{
    const QString shipped = QStringLiteral(NORVELLA_PROGRAM_DIR);
    if (QFileInfo(DictionaryFile::PathOf(shipped, 0, QChar(u'A'))).size() > 0)
        return shipped;
    WriteDictionary(scratch);
    return scratch;
}


} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int heaviest40 = HeaviestCode(true);
    const int heaviest = HeaviestCode(false);
    benchmark::RegisterBenchmark("BM_GenerateAtLargestLength", BM_GenerateAtLargestLength)
        ->Arg(heaviest40)
        ->Arg(heaviest)
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    QTemporaryDir scratch;
    const QString folder = DictionaryFolder(scratch.path());
    std::printf("dictionary suggestions from %s\n", qPrintable(DictionaryFile::PathOf(folder, 0, QChar(u'A'))));
    // 25 rounds, alternated: the routines alone, the first click of a fresh window (it reads the
    // letter files it draws) and a click of a window that has read them.
    for (int code : {heaviest40, heaviest}) {
        std::vector<double> routines, first, later;
        DictionaryWordCache kept(folder);
        (void)ClickMs(code, kept);
        for (int i = 0; i < 25; ++i) {
            routines.push_back(SecondsPerPassword(code, kClick) * kClick * 1000.0);
            DictionaryWordCache fresh(folder);
            first.push_back(ClickMs(code, fresh));
            later.push_back(ClickMs(code, kept));
        }
        const bench::Spread r = bench::SpreadOf(routines), f = bench::SpreadOf(first), l = bench::SpreadOf(later);
        std::printf("class code %d at length %d: %.0f passwords/s; one click of %d passwords (min/median/max ms):\n"
                    "  routines alone          %6.2f %6.2f %6.2f\n"
                    "  first click of a window %6.2f %6.2f %6.2f  (reads the letter files it draws)\n"
                    "  later clicks            %6.2f %6.2f %6.2f  goal: median under %.0f ms: %s; "
                    "under one 60 Hz frame (%.2f ms): %s\n",
                    code, GeneratorTables::FindClassCode(code)->maxLength, kClick / r.median * 1000.0, kClick,
                    r.min, r.median, r.max, f.min, f.median, f.max, l.min, l.median, l.max, kClickGoalMs,
                    l.median < kClickGoalMs ? "met" : "NOT met", kFrameMs, l.max < kFrameMs ? "met" : "NOT met");
    }
    return 0;
}
