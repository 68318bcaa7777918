// Password generation at the largest length of each class code: the heaviest code in passwords
// per second, and one click of the generate button (40 passwords) against one 60 Hz frame.
// Draws come from the system CSPRNG, as in the program.

#include "crypto/randomsource.h"
#include "generator/generationroutines.h"
#include "generator/generatortables.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kClick = 40;
constexpr double kFrameMs = 1000.0 / 60.0;

// Seconds per password of a class code at its largest length.
double SecondsPerPassword(int code, int passwords)
{
    GenerationRoutines g(RandomSource::Default());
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
    GenerationRoutines g(RandomSource::Default());
    g.Spn_Max = GeneratorTables::FindClassCode(code)->maxLength;
    for (auto _ : st)
        benchmark::DoNotOptimize(g.GeneratePassword(code));
    st.counters["passwords/s"] = benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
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

    // A click: the median of 25 clicks of 40 passwords.
    const auto click = [](int code) {
        std::vector<double> ms;
        for (int i = 0; i < 25; ++i)
            ms.push_back(SecondsPerPassword(code, kClick) * kClick * 1000.0);
        std::sort(ms.begin(), ms.end());
        return ms[ms.size() / 2];
    };
    for (int code : {heaviest40, heaviest}) {
        const double ms = click(code);
        std::printf("class code %d at length %d: %.0f passwords/s; one click of %d passwords: %.2f ms; "
                    "goal: under one 60 Hz frame (%.2f ms): %s\n",
                    code, GeneratorTables::FindClassCode(code)->maxLength, kClick / ms * 1000.0, kClick, ms, kFrameMs,
                    ms < kFrameMs ? "met" : "NOT met");
    }
    return 0;
}
